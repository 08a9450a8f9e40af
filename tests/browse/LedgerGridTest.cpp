#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include "browse/LedgerGrid.h"
#include "browse/LedgerModel.h"
#include "browse/LedgerRowSource.h"

namespace tsq {
namespace {

// Lines made up from their number: "L<line>C<col>|..." with a tinted background on every
// tenth line, and a record of which lines were asked for.
class NumberedSource : public LedgerRowSource {
 public:
  explicit NumberedSource(int cols) : cols_(cols) {}
  QString LedgerRowText(int line, qint32& colour) override {
    asked.insert(line);
    QString text;
    for (int c = 1; c <= cols_; ++c)
      text +=
          (line == 1 ? QStringLiteral("H%1").arg(c) : QStringLiteral("L%1C%2").arg(line).arg(c)) +
          QLatin1Char('|');
    if (line % 10 == 0) colour = 0xE3FFED;
    return text;
  }
  QString LedgerToolTip(int line) override { return QStringLiteral("tip %1").arg(line); }
  QString LedgerFormatValue(const QVariant& value) override {
    return QStringLiteral("fmt:") + value.toString();
  }
  QSet<int> asked;

 private:
  int cols_;
};

struct GridFixture : ::testing::Test {
  GridFixture() : source(4) {
    grid.SetSource(&source);
    grid.SetCols(4);
    grid.resize(500, 300);
  }
  void Show() {
    grid.show();
    QApplication::processEvents();
  }
  NumberedSource source;
  LedgerGrid grid;
};

TEST_F(GridFixture, ModelKeepsItsContractThroughResizesAndRefetches) {
  QAbstractItemModelTester tester(&grid.Model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  grid.SetRows(12);
  grid.SetCols(6);
  grid.Redraw();
  grid.SetRows(1);
  grid.SetCols(0);
  grid.SetRows(3);
  grid.SetCols(2);
  EXPECT_EQ(grid.Model().rowCount(), 2);
  EXPECT_EQ(grid.Model().columnCount(), 2);
}

TEST_F(GridFixture, SplitsLinesIntoCellsWithHeadingAboveAndTheSourceColour) {
  grid.SetRows(12);
  LedgerModel& model = grid.Model();
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "H1");
  EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), "H4");
  // Model row 0 is grid line 2.
  EXPECT_EQ(model.data(model.index(0, 0)).toString(), "L2C1");
  EXPECT_EQ(model.data(model.index(8, 3)).toString(), "L10C4");
  EXPECT_EQ(model.data(model.index(8, 0), Qt::BackgroundRole).value<QColor>(),
            QColor(237, 255, 227));
  EXPECT_EQ(model.data(model.index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
  EXPECT_EQ(grid.TextMatrix(1, 2), "H2");
  EXPECT_EQ(grid.TextMatrix(11, 3), "L11C3");
  EXPECT_EQ(grid.TextMatrix(13, 1), "");
  EXPECT_EQ(model.data(model.index(3, 1), Qt::ToolTipRole).toString(), "tip 5");
  EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(), "tip 1");
  EXPECT_EQ(grid.FormatValue(3), "fmt:3");
}

TEST(LedgerModelColours, GridEncodingKeepsBlueInTheHighByte) {
  EXPECT_EQ(LedgerModel::FromGridColour(0x98F8F8), QColor(248, 248, 152));
  EXPECT_EQ(LedgerModel::FromGridColour(0xE3FFED), QColor(237, 255, 227));
  EXPECT_EQ(LedgerModel::FromGridColour(0xFFFFFF), QColor(Qt::white));
}

TEST(LedgerModelCells, ALineWithoutItsLastBarStillShowsTheLastCell) {
  struct Source : LedgerRowSource {
    QString LedgerRowText(int line, qint32&) override {
      return line == 1 ? QStringLiteral("a|b|c|") : QStringLiteral("||x||y");
    }
  } source;
  LedgerModel model;
  model.SetSource(&source);
  model.SetCols(5);
  model.SetLines(2);
  EXPECT_EQ(model.LineCells(1), QStringList({"a", "b", "c"}));
  EXPECT_EQ(model.LineCells(2), QStringList({"", "", "x", "", "y"}));
}

TEST_F(GridFixture, AsksOnlyForTheLinesItDraws) {
  grid.SetRows(100001);
  source.asked.clear();
  Show();
  EXPECT_TRUE(source.asked.contains(2));
  EXPECT_LT(source.asked.size(), 60);
  source.asked.clear();
  grid.scrollToBottom();
  QApplication::processEvents();
  grid.viewport()->repaint();
  EXPECT_TRUE(source.asked.contains(100001));
  EXPECT_FALSE(source.asked.contains(50000));
  EXPECT_LT(source.asked.size(), 60);
}

TEST_F(GridFixture, RedrawFetchesLinesAgain) {
  grid.SetRows(5);
  EXPECT_EQ(grid.TextMatrix(3, 1), "L3C1");
  source.asked.clear();
  EXPECT_EQ(grid.TextMatrix(3, 1), "L3C1");
  EXPECT_FALSE(source.asked.contains(3)) << "a drawn line is kept until the next redraw";
  grid.Redraw();
  EXPECT_TRUE(source.asked.contains(1)) << "the heading is fetched at once";
  EXPECT_EQ(grid.TextMatrix(3, 1), "L3C1");
  EXPECT_TRUE(source.asked.contains(3));
}

TEST_F(GridFixture, WidthsAreTwipsAtTheScreenResolution) {
  ASSERT_EQ(grid.logicalDpiX(), 96);
  EXPECT_EQ(grid.ColWidth(1), 1200) << "new columns get the reset width";
  EXPECT_EQ(grid.horizontalHeader()->sectionSize(0), 80);
  grid.SetColWidth(2, 1800);
  EXPECT_EQ(grid.horizontalHeader()->sectionSize(1), 120);
  EXPECT_EQ(grid.ColWidth(2), 1800);
  grid.SetCols(5);
  EXPECT_EQ(grid.ColWidth(2), 1800) << "widening the grid keeps the widths it had";
  EXPECT_EQ(grid.ColWidth(5), 1200);
}

TEST_F(GridFixture, SwitchHidesAColumnAndSurvivesNewRows) {
  grid.SetRows(4);
  grid.SetColSwitch(2, true);
  EXPECT_TRUE(grid.ColSwitch(2));
  EXPECT_TRUE(grid.isColumnHidden(1));
  grid.SetRows(7);
  EXPECT_TRUE(grid.isColumnHidden(1));
  grid.SetColSwitch(2, false);
  EXPECT_FALSE(grid.isColumnHidden(1));
  EXPECT_FALSE(grid.ColSwitch(9)) << "a column the grid does not have is not hidden";
}

TEST_F(GridFixture, SelectionFollowsTheReturnModeOption) {
  grid.SetRows(10);
  Show();
  struct Case {
    bool multi;
    QList<int> expected;
  };
  for (const Case& c : {Case{false, {3}}, Case{true, {6, 3, 4}}}) {
    SCOPED_TRACE(c.multi);
    grid.SetOption(LedgerGrid::kOptionMultiSelect, c.multi);
    grid.clearSelection();
    auto click = [&](int line, Qt::KeyboardModifiers mods) {
      const QRect cell = grid.visualRect(grid.Model().index(line - 2, 0));
      QTest::mouseClick(grid.viewport(), Qt::LeftButton, mods, cell.center());
    };
    click(6, Qt::NoModifier);
    click(3, Qt::ControlModifier);
    click(4, Qt::ControlModifier);
    if (!c.multi) click(3, Qt::NoModifier);
    EXPECT_EQ(grid.SelectedRows(), c.expected);
  }
  grid.SetRows(10);
  EXPECT_TRUE(grid.SelectedRows().isEmpty()) << "new rows clear the selection";
}

TEST_F(GridFixture, CurrentRowAndItsSignal) {
  grid.SetRows(30);
  EXPECT_EQ(grid.Row(), 0);
  Show();
  QSignalSpy changed(&grid, &LedgerGrid::SelChanged);
  grid.SetRow(25);
  EXPECT_EQ(grid.Row(), 25);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toInt(), 25);
  grid.SetRow(31);
  EXPECT_EQ(grid.Row(), 25) << "a line past the end is refused";
}

TEST_F(GridFixture, DoubleClicksAndEnterAreReported) {
  grid.SetRows(10);
  Show();
  QSignalSpy header(&grid, &LedgerGrid::HeaderDoubleClicked);
  QSignalSpy row(&grid, &LedgerGrid::RowDoubleClicked);
  QSignalSpy enter(&grid, &LedgerGrid::EnterPressed);
  QHeaderView* heading = grid.horizontalHeader();
  const QPoint third(heading->sectionViewportPosition(2) + 10, heading->height() / 2);
  QTest::mouseDClick(heading->viewport(), Qt::LeftButton, {}, third);
  const QRect cell = grid.visualRect(grid.Model().index(3, 1));
  QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
  QTest::keyClick(&grid, Qt::Key_Return);
  ASSERT_EQ(header.count(), 1);
  EXPECT_EQ(header.at(0).at(0).toInt(), 3);
  ASSERT_EQ(row.count(), 1);
  EXPECT_EQ(row.at(0).at(0).toInt(), 5);
  EXPECT_EQ(enter.count(), 1);
}

}  // namespace
}  // namespace tsq
