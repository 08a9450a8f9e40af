// Feeds a filter text to the record set: parsing and applying it to a few awkward rows
// (NULLs, blanks, dates, texts that read as numbers or dates). Any input must end in a
// filtered view or a DbError; the view afterwards must be consistent.
#include <QDateTime>
#include <cstdint>
#include <cstdlib>

#include "db/DbError.h"
#include "db/Recordset.h"

namespace {

std::shared_ptr<tsq::Recordset> rows() {
  using tsq::FieldType;
  std::vector<tsq::FieldInfo> fields{{"FNumber", FieldType::Text},
                                     {"FQty", FieldType::Number},
                                     {"FID", FieldType::Integer},
                                     {"FDate", FieldType::Date},
                                     {"备注", FieldType::Text}};
  const QVariant null = QVariant::fromValue(nullptr);
  std::vector<QVariant> v{
      "1.01.001",
      12.5,
      1,
      QDateTime(QDate(2024, 1, 5), QTime()),
      QStringLiteral("红色"),
      "1.01",
      -0.0001,
      2,
      null,
      "",
      null,
      1e300,
      qlonglong(9007199254740993LL),
      QDateTime(QDate(1900, 1, 1), QTime()),
      "2024-01-05",
      "  ",
      0,
      -2147483648LL,
      QDateTime(QDate(9999, 12, 31), QTime(23, 59)),
      "12",
      "O'Brien%",
      null,
      null,
      null,
      null,
  };
  return std::make_shared<tsq::Recordset>(std::move(fields), std::move(v), QString());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::shared_ptr<tsq::Recordset> base = rows();
  const QString filter = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  std::shared_ptr<tsq::Recordset> rs = base->Clone();
  try {
    rs->SetFilter(filter);
  } catch (const tsq::DbError&) {
    return 0;
  }
  if (rs->RecordCount() < 0 || rs->RecordCount() > 5) std::abort();
  for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
    for (int c = 0; c < rs->FieldCount(); ++c) rs->Value(c);
  return 0;
}
