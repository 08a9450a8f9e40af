// Texts whole on the screen: a column keeps a width the user set and fits its texts otherwise,
// whatever font or layout came since; 自动列宽 and a double click on a heading border fit again.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QHeaderView>
#include <QTest>

#include "browse/BrowseBase.h"
#include "browse/BrowseFixture.h"
#include "browse/ColumnDrag.h"
#include "browse/LedgerGrid.h"
#include "common/DemoDatabase.h"
#include "common/LoginFixture.h"
#include "print/HeadingBreak.h"
#include "query/ConditionSet.h"

namespace tsq {
namespace {

std::unique_ptr<BrowseBase> Open(const char* assignment = nullptr) {
  Dictionary conditions = DefaultStockConditions(QDate(2026, 6, 15));
  ApplyConditionAssignment(conditions, "ExpandByBatchNo=1");
  if (assignment) ApplyConditionAssignment(conditions, assignment);
  auto w = std::make_unique<BrowseBase>();
  w->SetQueryType(1);
  w->SetFilter(conditions);
  w->Load();
  w->show();
  return w;
}

// The columns whose shown lines (the first screenful and the bold total) are cut, measured
// here in the grid's own font.
QStringList CutColumns(BrowseBase& w) {
  LedgerGrid& grid = w.Grid();
  const QFontMetrics regular(grid.GridFont());
  QFont boldFont = grid.GridFont();
  boldFont.setBold(true);
  const QFontMetrics bold(boldFont);
  QStringList cut;
  for (int col = 1; col <= grid.Cols(); ++col) {
    if (grid.isColumnHidden(col - 1)) continue;
    const int room = grid.columnWidth(col - 1) - 6;
    for (int line = 2; line <= std::min(grid.Rows(), 40); ++line)
      if (regular.horizontalAdvance(grid.TextMatrix(line, col)) > room)
        cut << QStringLiteral("%1: %2").arg(col).arg(grid.TextMatrix(line, col));
    const QString total = grid.TextMatrix(grid.Rows(), col);
    if (bold.horizontalAdvance(total) > room)
      cut << QStringLiteral("%1 total: %2").arg(col).arg(total);
    // A heading may take its two lines, broken between words only.
    if (WidestHeadingWord(QFontMetricsF(grid.horizontalHeader()->font()), grid.TextMatrix(1, col)) >
        room)
      cut << QStringLiteral("%1 heading: %2").arg(col).arg(grid.TextMatrix(1, col));
  }
  return cut;
}

TEST(ColumnWidths, OnlyTheUsersWidthsAreKeptTheOthersFitEveryTime) {
  test::ScopedViewStores stores;
  test::ScopedLogin login(test::DemoDatabasePath(), 1);
  {
    auto w = Open();
    EXPECT_TRUE(CutColumns(*w).isEmpty()) << CutColumns(*w).join("\n").toStdString();
    test::DragColumnBorder(w->Grid(), 7, 2000);
    w->close();
  }
  const QVariant dragged = stores.settings->Get("7SupplyCol");
  EXPECT_NEAR(dragged.toInt(), 2000, 15);
  for (int col : {1, 2, 5, 9})
    EXPECT_FALSE(stores.settings->Get(QStringLiteral("%1SupplyCol").arg(col)).isValid()) << col;

  // A larger font later: the fitted columns follow it, the dragged one stays.
  stores.settings->SaveSetting("TarnStockQuery", "CFontSize", 14);
  stores.settings->SaveSetting("TarnStockQuery", "CFontBold", "True");
  {
    auto w = Open();
    EXPECT_EQ(w->Grid().ColWidth(7), dragged.toInt());
    QStringList cut = CutColumns(*w);
    cut.removeIf([](const QString& c) { return c.startsWith("7"); });
    EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();

    // A double click on a border fits that column and forgets its width.
    QHeaderView* header = w->Grid().horizontalHeader();
    const int border = header->sectionViewportPosition(6) + header->sectionSize(6) - 1;
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {},
                       QPoint(border, header->height() / 2));
    EXPECT_NE(w->Grid().ColWidth(7), dragged.toInt());
    EXPECT_FALSE(stores.settings->Get("7SupplyCol").isValid());

    // 恢复预设列宽 sets every column to the preset width, kept as the user's.
    w->BarList_Click("mnuRestorewidth");
    EXPECT_EQ(w->Grid().ColWidth(1), 1200);
    w->close();
  }
  EXPECT_EQ(stores.settings->Get("1SupplyCol").toInt(), 1200);
  {
    auto w = Open();
    EXPECT_EQ(w->Grid().ColWidth(1), 1200);
    // 自动列宽 fits every column again and forgets every stored width.
    w->BarList_Click("mnuAutoWidth");
    EXPECT_TRUE(CutColumns(*w).isEmpty()) << CutColumns(*w).join("\n").toStdString();
    for (int col = 1; col <= w->Grid().Cols(); ++col)
      EXPECT_FALSE(stores.settings->Get(QStringLiteral("%1SupplyCol").arg(col)).isValid()) << col;
    w->close();
  }
  for (int col = 1; col <= 15; ++col)
    EXPECT_FALSE(stores.settings->Get(QStringLiteral("%1SupplyCol").arg(col)).isValid()) << col;
}

}  // namespace
}  // namespace tsq
