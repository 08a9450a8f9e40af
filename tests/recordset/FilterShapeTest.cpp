// Filters shaped to hurt: deep parentheses and very long chains.
#include <gtest/gtest.h>

#include <QStringList>

#include "db/DbError.h"
#include "db/Recordset.h"

namespace tsq {
namespace {

std::shared_ptr<Recordset> codes() {
  std::vector<QVariant> values;
  for (int i = 0; i < 50; ++i) {
    values.push_back(i);
    values.push_back(QStringLiteral("c%1").arg(i));
  }
  return std::make_shared<Recordset>(
      std::vector<FieldInfo>{{"n", FieldType::Integer}, {"code", FieldType::Text}},
      std::move(values), QString());
}

TEST(FilterShape, LongChainsFilterAsWrittenAndDeepParenthesesAreRefused) {
  auto rs = codes();
  // 20,000 alternatives: every even number below 40 matches, the rest of the list is noise.
  QStringList ors;
  for (int i = 0; i < 20000; ++i) ors << QStringLiteral("n = %1").arg(i < 20 ? i * 2 : 1000 + i);
  rs->SetFilter(ors.join(" OR "));
  EXPECT_EQ(rs->RecordCount(), 20);
  QStringList ands;
  for (int i = 0; i < 20000; ++i) ands << QStringLiteral("n <> %1").arg(i % 2 ? 1000 + i : 49);
  rs->SetFilter(ands.join(" AND "));
  EXPECT_EQ(rs->RecordCount(), 49);
  // AND binds tighter than OR in a long mixed chain too.
  rs->SetFilter("n = 1 OR n = 2 AND code = 'c3' OR " + ors.mid(100).join(" OR "));
  EXPECT_EQ(rs->RecordCount(), 1);

  rs->SetFilter("((((n = 3))))");
  EXPECT_EQ(rs->RecordCount(), 1);
  try {
    rs->SetFilter(QString("(").repeated(100000) + "n = 1" + QString(")").repeated(100000));
    FAIL() << "accepted";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.message().contains("nest more than")) << e.message().toStdString();
  }
  // The previous filter stays.
  EXPECT_EQ(rs->RecordCount(), 1);
}

}  // namespace
}  // namespace tsq
