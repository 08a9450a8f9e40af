#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "base/Variant.h"
#include "browse/BrowseBase.h"
#include "browse/BrowseFixture.h"
#include "browse/LedgerGrid.h"
#include "browse/SearchCommands.h"
#include "browse/TreeWidgetSink.h"
#include "common/DemoDatabase.h"
#include "common/LoginFixture.h"
#include "detail/BaseDetail.h"
#include "query/ConditionSet.h"
#include "suite/prompt/WindowRunner.h"
#include "tools/frmFind.h"

namespace tsq {
namespace {

using test::ScopedLogin;
using test::ScopedViewStores;

Dictionary Conditions(std::initializer_list<const char*> assignments) {
  Dictionary d = DefaultStockConditions(QDate(2026, 6, 15));
  for (const char* a : assignments) ApplyConditionAssignment(d, QString::fromUtf8(a));
  return d;
}

const QVariant kNull = QVariant::fromValue(nullptr);

// Rows made up so that every awkward case is known: NULLs and blanks, numbers that are
// prefixes of others, tiny and huge quantities, mixed case, quotes and wildcards in texts,
// and a material with a subtotal row.
RecordsetPtr AwkwardResult() {
  std::vector<FieldInfo> fields{
      {"FItemID", FieldType::Integer},    {"FMaterialNumber", FieldType::Text},
      {"FMaterialName", FieldType::Text}, {"FMaterialModel", FieldType::Text},
      {"FBatchNo", FieldType::Text},      {"FStockName", FieldType::Text},
      {"FBUQty", FieldType::Number},      {"FCUUQty", FieldType::Number},
      {"FKFDate", FieldType::Date},       {"FKFPeriod", FieldType::Integer},
      {"FNote", FieldType::Text},         {"FQtyDecimal", FieldType::Integer}};
  const QDateTime march5(QDate(2024, 3, 5), QTime(0, 0));
  const QDateTime march15(QDate(2024, 3, 15), QTime(0, 0));
  std::vector<QVariant> v{
      // 1: the first of three screws
      1,
      "1.01",
      "螺丝 M3",
      "M3",
      "B-01",
      "A仓",
      5.0,
      0.5,
      march5,
      180,
      kNull,
      2,
      // 2: a tiny quantity, lower-case batch
      1,
      "1.01",
      "螺丝 M3",
      "M3",
      "b-02",
      "B仓",
      0.000001,
      0.0000001,
      march15,
      0,
      " ",
      2,
      // 3: the screws' subtotal
      1,
      "1.01小计",
      "",
      "",
      "",
      "",
      5.000001,
      0.5000001,
      kNull,
      0,
      "",
      2,
      // 4: a number that starts like 1.01, quotes and wildcards in its name, huge quantity
      2,
      "1.011",
      "O'Neil 50%[A]*",
      " ",
      "",
      "a仓",
      1e9,
      1e8,
      kNull,
      kNull,
      "note",
      0,
      // 5: the third screw, no model, negative quantity
      3,
      "1.02",
      "螺丝垫片",
      kNull,
      "ABC",
      "A仓",
      -3.0,
      -0.3,
      march5,
      30,
      "Abc",
      1,
      // 6: no name at all
      4,
      "2.01",
      kNull,
      "abc",
      "abc",
      "C仓",
      12.5,
      1.25,
      kNull,
      365,
      "50",
      1,
  };
  return std::make_shared<Recordset>(fields, v, "made up");
}

struct SearchFixture : ::testing::Test {
  SearchFixture() : login(test::DemoDatabasePath(), 1) {}
  std::unique_ptr<BrowseBase> Open(const Dictionary& conditions, int queryType = 1) {
    auto w = std::make_unique<BrowseBase>();
    w->SetQueryType(queryType);
    w->SetFilter(conditions);
    w->Load();
    return w;
  }
  // A window on the made-up rows, the query not ordering them (no expansion).
  std::unique_ptr<BrowseBase> OpenAwkward() {
    auto w = Open(Conditions({"ExpandByBatchNo=0", "ExpandByAuxProp=0", "ExpandByStock=0"}));
    EXPECT_TRUE(w->Detail().TakeJournalData(QString(), AwkwardResult()));
    w->Search().RowsReloaded();
    w->Detail().sumdata();
    w->Grid().Redraw();
    return w;
  }
  SearchField& Field(BrowseBase& w, const char* name) {
    for (SearchField& f : w.Search().Table())
      if (f.FieldName == QLatin1String(name)) return f;
    ADD_FAILURE() << "no field " << name;
    static SearchField none;
    return none;
  }
  void ClearEntries(BrowseBase& w) {
    for (SearchField& f : w.Search().Table()) {
      f.SearchText.clear();
      f.FilterCondition = 0;
      f.FilterValue.clear();
    }
  }
  QStringList ShownNumbers(BrowseBase& w) {
    QStringList numbers;
    for (int line = 2; line < w.Grid().Rows(); ++line) numbers << w.Grid().TextMatrix(line, 1);
    return numbers;
  }
  QString Title(BrowseBase& w) { return w.findChild<QLabel*>("SSPTitleItem")->text(); }
  ScopedViewStores stores;
  ScopedScriptedWindows windows;
  ScopedLogin login;
};

// Three screws (records 1, 2 and 5; the subtotal's name is blank): three Finds select them in
// record order, the fourth asks whether to search again, the fifth starts over.
TEST_F(SearchFixture, FindWalksTheMatchesAndAsksAtTheEnd) {
  auto w = OpenAwkward();
  w->show();
  std::vector<int> lines;
  QStringList titles;
  windows->Queue([&](QWidget& window) {
    auto& dialog = static_cast<frmFind&>(window);
    EXPECT_EQ(dialog.windowTitle(), "搜索-当前显示数据");
    dialog.Grid()->item(1, 1)->setText("螺丝");  // 物料名称
    dialog.findChild<QRadioButton*>("optBlur")->setChecked(true);
    auto* ok = dialog.findChild<QPushButton*>("cmdOK");
    for (int i = 0; i < 5; ++i) {
      login.prompts()->Clear();
      ok->click();
      lines.push_back(w->Grid().Row());
      titles << (login.prompts()->Requests().empty() ? QString()
                                                     : login.prompts()->Requests()[0].title);
      EXPECT_TRUE(dialog.isVisible()) << "search mode stays open";
    }
    dialog.findChild<QPushButton*>("cmdCancel")->click();
  });
  w->BarList_Click("Find");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], 2);
  EXPECT_EQ(lines[1], 3);
  EXPECT_EQ(lines[2], 6);
  EXPECT_EQ(titles[3], "Halden提示：") << "the fourth Find asks";
  EXPECT_EQ(lines[4], 2) << "the fifth starts again at the first match";
  EXPECT_EQ(Field(*w, "FMaterialName").SearchText, "螺丝");
  EXPECT_EQ(w->Detail().Result()->AbsolutePosition(), 1);
}

TEST_F(SearchFixture, FindMatchesValuesByTheirColumnsType) {
  struct Case {
    const char* name;
    const char* field;
    const char* value;
    int fuzzy;
    int caseSensitive;
    std::vector<int> positions;  // record positions found, in order
  };
  const Case cases[] = {
      // Dates compare whole in both modes: 2024-03-05 is not found in 2024-03-15.
      {"date fuzzy", "FKFDate", "2024-03-05", 1, 0, {1, 5}},
      {"date typed with slashes", "FKFDate", "2024/3/15", 0, 0, {2}},
      // A number in fuzzy mode is the number, not a pattern.
      {"number fuzzy", "FBUQty", "5", 1, 0, {1}},
      {"number with commas", "FBUQty", "1,000,000,000", 0, 0, {4}},
      {"tiny number", "FBUQty", "0.000001", 0, 0, {2}},
      {"whole number", "FKFPeriod", "180", 1, 0, {1}},
      // Exact text: the whole text, blanks around it ignored, case by the option.
      {"exact number text", "FMaterialNumber", "1.01", 0, 0, {1, 2}},
      {"fuzzy number text", "FMaterialNumber", "1.01", 1, 0, {1, 2, 3, 4}},
      {"case off", "FBatchNo", "abc", 0, 0, {5, 6}},
      {"case on", "FBatchNo", "abc", 0, 1, {6}},
      {"fuzzy case on", "FBatchNo", "B-0", 1, 1, {1}},
      // Pasted values match themselves: no wildcard, no quote breaks anything.
      {"percent", "FMaterialName", "50%", 1, 0, {4}},
      {"percent alone", "FMaterialName", "%", 1, 0, {4}},
      {"star", "FMaterialName", "*", 1, 0, {4}},
      {"brackets", "FMaterialName", "[A]", 1, 0, {4}},
      {"apostrophe exact", "FMaterialName", "O'Neil 50%[A]*", 0, 0, {4}},
      {"underscore", "FMaterialName", "_", 1, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = OpenAwkward();
    ClearEntries(*w);
    Field(*w, c.field).SearchText = QString::fromUtf8(c.value);
    std::vector<int> found;
    for (size_t i = 0; i <= c.positions.size(); ++i) {
      login.prompts()->Clear();
      w->frmF_FindNow(c.fuzzy, c.caseSensitive, QString::fromUtf8(c.value));
      if (!login.prompts()->Requests().empty()) break;
      found.push_back(w->Detail().Result()->AbsolutePosition());
      EXPECT_EQ(w->Grid().Row(), found.back() + 1);
    }
    EXPECT_EQ(found, c.positions);
    ASSERT_EQ(login.prompts()->Requests().size(), 1u) << "the walk ends with the question";
    EXPECT_EQ(login.prompts()->Requests()[0].buttons, kYesNo);
  }
}

TEST_F(SearchFixture, ValuesThatAreNoNumberOrDateSayWhich) {
  auto w = OpenAwkward();
  ClearEntries(*w);
  Field(*w, "FKFDate").SearchText = "2024-03";  // part of a date is no date
  login.prompts()->Clear();
  w->frmF_FindNow(1, 0, "2024-03");
  ASSERT_EQ(login.prompts()->Texts().size(), 1);
  EXPECT_TRUE(login.prompts()->Texts()[0].contains("生产/采购日期"))
      << login.prompts()->Texts()[0].toStdString();
  EXPECT_TRUE(login.prompts()->Texts()[0].contains("不是日期"));
  EXPECT_EQ(w->Grid().Rows(), 8) << "the rows stay";
}

TEST_F(SearchFixture, CommandsRefuseWhenThereIsNothingToActOn) {
  // Search: no record in the result.
  {
    auto w = Open(Conditions({}));
    ASSERT_TRUE(w->Detail().TakeJournalData(QString(), std::make_shared<Recordset>()));
    login.prompts()->Clear();
    w->BarList_Click("Find");
    ASSERT_EQ(login.prompts()->Requests().size(), 1u);
    EXPECT_EQ(login.prompts()->Requests()[0].text, "当前没有数据");
    EXPECT_EQ(login.prompts()->Requests()[0].title, "Halden提示:");
    EXPECT_EQ(login.prompts()->Requests()[0].icon, PromptIcon::Information);
  }
  // Sort: next level only, and the selected node has children.
  {
    auto w = Open(Conditions({"ShowNextlevelOnly=1"}));
    QTreeWidgetItem* root = w->Tree().topLevelItem(0);
    ASSERT_NE(root, nullptr);
    ASSERT_GT(root->childCount(), 0);
    w->Tree().setCurrentItem(root);
    login.prompts()->Clear();
    w->MenuEntry("mnuView_Sort")->trigger();
    ASSERT_EQ(login.prompts()->Requests().size(), 1u);
    EXPECT_EQ(login.prompts()->Requests()[0].text, "当前没有数据");
    EXPECT_EQ(login.prompts()->Requests()[0].title, "Halden提示：");
  }
  EXPECT_EQ(windows->ModalCount(), 0) << "the dialog was never opened";
}

// No expansion: the rows are sorted where they are and the totals stay right.
TEST_F(SearchFixture, SortWithoutExpansionSortsInMemory) {
  auto w = Open(Conditions({"ExpandByBatchNo=0", "ExpandByAuxProp=0", "ExpandByStock=0"}));
  RecordsetPtr before = w->Detail().Result();
  ASSERT_TRUE(before);
  ASSERT_GT(before->RecordCount(), 3);
  const double total = w->Detail().Totals().at(0);
  w->frmF_SortNow("FBUQty DESC");
  EXPECT_EQ(w->Detail().Result(), before) << "no query ran";
  EXPECT_EQ(w->SortText(), "") << "the queries keep their own order";
  RecordsetPtr rs = w->Detail().Result();
  const int qty = rs->FieldIndex("FBUQty");
  for (int r = 1; r < rs->RecordCount(); ++r)
    EXPECT_GE(ToDouble(rs->ValueAt(r - 1, qty)), ToDouble(rs->ValueAt(r, qty))) << r;
  EXPECT_DOUBLE_EQ(w->Detail().Totals().at(0), total);
}

// With an expansion the query itself orders the rows; a user order leaves out subtotals.
TEST_F(SearchFixture, SortWithExpansionRunsTheQueryAgain) {
  auto w = Open(Conditions({"ExpandByBatchNo=1", "ShowForbidden=1"}));
  ASSERT_GT(w->Detail().SubtotalCount(), 0);
  const double total = w->Detail().Totals().at(0);
  const int records = w->RecordTotal();
  RecordsetPtr before = w->Detail().Result();
  w->frmF_SortNow("FBUQty DESC,FMaterialNumber ASC");
  EXPECT_NE(w->Detail().Result(), before) << "the query ran again";
  EXPECT_EQ(w->SortText(), "FBUQty DESC,FMaterialNumber ASC");
  EXPECT_EQ(w->Detail().SubtotalCount(), 0) << "a user order leaves out subtotal rows";
  EXPECT_EQ(w->RecordTotal(), records);
  EXPECT_NEAR(w->Detail().Totals().at(0), total, 1e-6);
  RecordsetPtr rs = w->Detail().Result();
  const int qty = rs->FieldIndex("FBUQty");
  const int number = rs->FieldIndex("FMaterialNumber");
  for (int r = 1; r < rs->RecordCount(); ++r) {
    const double a = ToDouble(rs->ValueAt(r - 1, qty));
    const double b = ToDouble(rs->ValueAt(r, qty));
    EXPECT_GE(a, b) << r;
    if (a == b) {
      EXPECT_LE(ToText(rs->ValueAt(r - 1, number)), ToText(rs->ValueAt(r, number)));
    }
  }
  EXPECT_EQ(w->Tree().currentItem(), w->Tree().topLevelItem(0)) << "the node stays selected";
}

TEST_F(SearchFixture, SortRerunsTheNodeTheUserIsOn) {
  auto w = Open(Conditions({"ExpandByStock=1"}));
  QTreeWidgetItem* stock = nullptr;
  QTreeWidgetItemIterator it(&w->Tree());
  for (; *it; ++it)
    if (TreeWidgetSink::Key(*it) == "gb20") stock = *it;
  ASSERT_NE(stock, nullptr);
  w->Tree().setCurrentItem(stock);
  w->NodeClick(stock);
  const int records = w->RecordTotal();
  w->frmF_SortNow("FMaterialNumber DESC");
  EXPECT_EQ(w->Tree().currentItem(), stock);
  EXPECT_EQ(w->RecordTotal(), records);
  EXPECT_TRUE(Title(*w).startsWith("[" + stock->text(0) + "]")) << Title(*w).toStdString();
}

TEST_F(SearchFixture, HeadingDoubleClickTogglesTheDirection) {
  for (bool expanded : {false, true}) {
    SCOPED_TRACE(expanded);
    auto w =
        Open(expanded ? Conditions({"ExpandByStock=1"})
                      : Conditions({"ExpandByBatchNo=0", "ExpandByAuxProp=0", "ExpandByStock=0"}));
    w->show();
    QHeaderView* header = w->Grid().horizontalHeader();
    const int x = header->sectionViewportPosition(8) + header->sectionSize(8) / 2;
    auto currentSort = [&] { return expanded ? w->SortText() : w->Detail().Result()->Sort(); };
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    EXPECT_EQ(currentSort(), "FBUQty ASC");
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    EXPECT_EQ(currentSort(), "FBUQty DESC");
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    EXPECT_EQ(currentSort(), "FBUQty ASC");
    w->close();
  }
}

TEST_F(SearchFixture, RejectedSortLeavesTheRows) {
  auto w = OpenAwkward();
  const QStringList before = ShownNumbers(*w);
  login.prompts()->Clear();
  emit w->Grid().HeaderDoubleClicked(6);  // 仓库代码: the made-up rows have no stock number
  EXPECT_EQ(ShownNumbers(*w), before);
  ASSERT_EQ(login.prompts()->Texts().size(), 1);
  EXPECT_TRUE(login.prompts()->Texts()[0].contains("FStockNumber"))
      << login.prompts()->Texts()[0].toStdString();
}

TEST_F(SearchFixture, FilterKeepsTheRowsThatMeetEveryCondition) {
  struct Case {
    const char* name;
    std::vector<std::tuple<const char*, int, const char*>> conditions;
    int caseSensitive;
    QStringList numbers;  // shown lines' first column, subtotal lines included
  };
  const Case cases[] = {
      {"equal, prefix is no match",
       {{"FMaterialNumber", 1, "1.01"}},
       0,
       {"1.01", "1.01", "1.01小计"}},
      {"not equal keeps NULL names",
       {{"FMaterialName", 2, "螺丝 M3"}},
       0,
       {"1.011", "1.02", "2.01"}},
      {"less", {{"FBUQty", 3, "1"}}, 0, {"1.01", "1.01小计", "1.02"}},
      {"greater, huge", {{"FBUQty", 4, "12.5"}}, 0, {"1.011"}},
      {"contains", {{"FStockName", 5, "a仓"}}, 0, {"1.01", "1.01小计", "1.011", "1.02"}},
      {"contains, case on", {{"FStockName", 5, "a仓"}}, 1, {"1.011"}},
      {"not contains keeps blanks",
       {{"FNote", 6, "abc"}},
       0,
       {"1.01", "1.01", "1.01小计", "1.011", "2.01"}},
      {"equal blank finds blanks", {{"FBatchNo", 1, ""}}, 0, {"1.011"}},
      {"date greater", {{"FKFDate", 4, "2024-03-05"}}, 0, {"1.01", "1.01小计"}},
      {"two conditions, AND",
       {{"FStockName", 5, "仓"}, {"FKFPeriod", 3, "100"}},
       0,
       {"1.01", "1.01小计", "1.02"}},
      {"pasted quotes and wildcards", {{"FMaterialName", 5, "'Neil 50%[A]*"}}, 0, {"1.011"}},
      {"a bare wildcard widens nothing", {{"FMaterialName", 5, "%"}}, 0, {"1.011"}},
      {"nothing matches", {{"FNote", 1, "none"}}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = OpenAwkward();
    ClearEntries(*w);
    for (const auto& [field, condition, value] : c.conditions) {
      Field(*w, field).FilterCondition = condition;
      Field(*w, field).FilterValue = QString::fromUtf8(value);
    }
    login.prompts()->Clear();
    w->frmF_FilterNow(c.caseSensitive);
    EXPECT_TRUE(login.prompts()->Texts().isEmpty())
        << login.prompts()->Texts().join("|").toStdString();
    EXPECT_EQ(ShownNumbers(*w), c.numbers);
    // The totals and the title count only what is shown, straight from the kept rows.
    RecordsetPtr rs = w->Detail().Result();
    double sum = 0;
    int details = 0;
    for (int r = 0; r < rs->RecordCount(); ++r)
      if (!BaseDetail::IsSubtotalNumber(rs->ValueAt(r, rs->FieldIndex("FMaterialNumber")))) {
        sum += ToDouble(rs->ValueAt(r, rs->FieldIndex("FBUQty")));
        ++details;
      }
    EXPECT_EQ(w->RecordTotal(), details);
    EXPECT_TRUE(Title(*w).endsWith(QStringLiteral("共计：%1条记录").arg(details)))
        << Title(*w).toStdString();
    if (details > 0) {
      EXPECT_DOUBLE_EQ(w->Detail().Totals().at(0), sum);
    }
  }
}

TEST_F(SearchFixture, SubtotalsFollowTheirMaterialWithTheKeptSums) {
  auto w = OpenAwkward();
  ClearEntries(*w);
  Field(*w, "FStockName").FilterCondition = 1;  // 等于
  Field(*w, "FStockName").FilterValue = "A仓";
  w->frmF_FilterNow(0);
  EXPECT_EQ(ShownNumbers(*w), QStringList({"1.01", "1.01小计", "1.011", "1.02"}));
  RecordsetPtr rs = w->Detail().Result();
  rs->SetAbsolutePosition(2);
  EXPECT_DOUBLE_EQ(ToDouble(rs->Value("FBUQty")), 5.0) << "the screws' subtotal is of A仓 only";
  EXPECT_EQ(w->Detail().SubtotalCount(), 1);
  EXPECT_EQ(w->RecordTotal(), 3);
}

TEST_F(SearchFixture, ClearingTheConditionsOrRefreshingBringsEveryRowBack) {
  auto w = Open(Conditions({"ShowForbidden=1"}));
  const int all = w->RecordTotal();
  const double total = w->Detail().Totals().at(0);
  ASSERT_GT(all, 2);
  for (const char* how : {"empty conditions", "refresh"}) {
    SCOPED_TRACE(how);
    ClearEntries(*w);
    Field(*w, "FMaterialNumber").FilterCondition = 5;
    Field(*w, "FMaterialNumber").FilterValue = "1.01";
    w->frmF_FilterNow(0);
    ASSERT_TRUE(w->Search().Filtered());
    EXPECT_LT(w->RecordTotal(), all);
    if (QLatin1String(how) == "refresh") {
      w->BarList_Click("Refresh");
    } else {
      ClearEntries(*w);
      w->frmF_FilterNow(0);
    }
    EXPECT_FALSE(w->Search().Filtered());
    EXPECT_EQ(w->RecordTotal(), all);
    EXPECT_NEAR(w->Detail().Totals().at(0), total, 1e-6);
  }
}

// The 查找 tool through the real dialog: conditions per column, the count in the dialog,
// and the conditions shown again on reopening.
TEST_F(SearchFixture, FindToolFiltersThroughTheDialog) {
  auto w = OpenAwkward();
  w->show();
  QString said;
  windows->Queue([&](QWidget& window) {
    auto& dialog = static_cast<frmFind&>(window);
    EXPECT_EQ(dialog.windowTitle(), "查找-当前显示数据");
    dialog.ChoiceBox(0)->setCurrentIndex(5);  // 物料代码 包含
    dialog.Grid()->item(0, 2)->setText("1.01");
    dialog.ChoiceBox(8)->setCurrentIndex(4);  // 基本单位数量 大于
    dialog.Grid()->item(8, 2)->setText("1");
    dialog.findChild<QPushButton*>("cmdOK")->click();
    said = dialog.ResultText();
    dialog.findChild<QPushButton*>("cmdCancel")->click();
  });
  w->BarList_Click("FilterInAll");
  EXPECT_EQ(said, "符合条件的记录：2 条（共 5 条）。");
  EXPECT_EQ(ShownNumbers(*w), QStringList({"1.01", "1.01小计", "1.011"}));
  windows->Queue([&](QWidget& window) {
    auto& dialog = static_cast<frmFind&>(window);
    EXPECT_EQ(dialog.ChoiceBox(0)->currentText(), "包含");
    EXPECT_EQ(dialog.Grid()->item(0, 2)->text(), "1.01");
    EXPECT_EQ(dialog.ChoiceBox(1)->currentIndex(), -1) << "untouched rows show blank";
    dialog.findChild<QPushButton*>("cmdCancel")->click();
  });
  w->BarList_Click("FilterInAll");
  EXPECT_EQ(windows->ModalCount(), 2);
}

// Sorting a filtered result keeps the filter; clearing it keeps the order.
TEST_F(SearchFixture, SortAndFilterKeepEachOther) {
  auto w = OpenAwkward();
  ClearEntries(*w);
  Field(*w, "FStockName").FilterCondition = 5;
  Field(*w, "FStockName").FilterValue = "仓";
  Field(*w, "FBUQty").FilterCondition = 4;
  Field(*w, "FBUQty").FilterValue = "0";
  w->frmF_FilterNow(0);
  EXPECT_EQ(ShownNumbers(*w), QStringList({"1.01", "1.01", "1.01小计", "1.011", "2.01"}));
  w->frmF_SortNow("FBUQty DESC");
  EXPECT_EQ(ShownNumbers(*w), QStringList({"1.011", "2.01", "1.01小计", "1.01", "1.01"}));
  EXPECT_TRUE(w->Search().Filtered());
  ClearEntries(*w);
  w->frmF_FilterNow(0);
  EXPECT_EQ(ShownNumbers(*w), QStringList({"1.011", "2.01", "1.01小计", "1.01", "1.01", "1.02"}));
}

TEST_F(SearchFixture, FilterConditionsThatCannotApplySayWhy) {
  struct Case {
    const char* field;
    int condition;
    const char* value;
    const char* says;
  };
  const Case cases[] = {
      {"FBUQty", 4, "lots", "不是数字"},
      {"FMaterialName", 0, "螺丝", "选择条件"},
      {"FMaterialName", 5, "", "请输入"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    auto w = OpenAwkward();
    ClearEntries(*w);
    Field(*w, c.field).FilterCondition = c.condition;
    Field(*w, c.field).FilterValue = QString::fromUtf8(c.value);
    login.prompts()->Clear();
    w->frmF_FilterNow(0);
    ASSERT_EQ(login.prompts()->Texts().size(), 1);
    EXPECT_TRUE(login.prompts()->Texts()[0].contains(QString::fromUtf8(c.says)))
        << login.prompts()->Texts()[0].toStdString();
    EXPECT_EQ(w->Grid().Rows(), 8) << "the rows stay";
    EXPECT_FALSE(w->Search().Filtered());
  }
}

TEST_F(SearchFixture, EachWindowSearchesItsOwnFields) {
  auto stock = Open(Conditions({}));
  auto avail = Open(DefaultAvailConditions(QDate(2026, 6, 15)), 2);
  EXPECT_EQ(stock->Search().Table().size(), 15u);
  EXPECT_EQ(avail->Search().Table().size(), 14u);
  EXPECT_EQ(stock->Search().Table()[8].FieldName, "FBUQty");
  EXPECT_EQ(avail->Search().Table()[8].FieldName, "FBUAvailQty");
  EXPECT_EQ(stock->Search().Table()[3].Caption, "辅助属性名称");
  EXPECT_EQ(avail->Search().Table()[3].Caption, "辅助属性");
}

TEST_F(SearchFixture, GridFontComesFromTheChooserAndIsKept) {
  {
    auto w = Open(Conditions({}));
    QFont chosen(QStringLiteral("DejaVu Sans"));
    chosen.setPointSizeF(12);
    chosen.setBold(true);
    login.prompts()->QueueFont(chosen);
    w->MenuEntry("mnuSFont")->trigger();
    ASSERT_EQ(login.prompts()->Requests().back().kind, PromptRequest::Kind::Font);
    EXPECT_EQ(w->GridFont().pointSizeF(), 12.0);
    EXPECT_TRUE(w->GridFont().bold());
    EXPECT_EQ(w->Grid().font().pointSizeF(), 12.0);
    // Cancelled: nothing changes.
    w->BarList_Click("mnuFont");
    EXPECT_EQ(w->GridFont().pointSizeF(), 12.0);
    w->close();
  }
  EXPECT_EQ(stores.settings->Get("CFontName").toString(), "DejaVu Sans");
  EXPECT_EQ(stores.settings->Get("CFontSize").toDouble(), 12.0);
  EXPECT_EQ(ToBoolean(stores.settings->Get("CFontBold")), true);
  EXPECT_EQ(ToBoolean(stores.settings->Get("CFontItalic")), false);
  auto again = Open(Conditions({}));
  EXPECT_EQ(again->GridFont().family(), "DejaVu Sans");
  EXPECT_TRUE(again->GridFont().bold());
}

TEST_F(SearchFixture, TotalsAndSubtotalCodesAreNotCutAtFirstOpen) {
  auto w = Open(Conditions({"ShowForbidden=1"}));
  const QFontMetrics bold([&] {
    QFont f = w->Grid().font();
    f.setBold(true);
    return f;
  }());
  const int totals = w->Grid().Rows();
  for (int col = 1; col <= w->Grid().Cols(); ++col) {
    const QString text = w->Grid().TextMatrix(totals, col);
    EXPECT_GE(w->Grid().ColWidth(col), w->Grid().PixelsToTwips(bold.horizontalAdvance(text)))
        << col << " " << text.toStdString();
  }
  // A stored width still wins.
  stores.settings->SaveSetting("TarnStockQuery", "1SupplyCol", 720);
  auto stored = Open(Conditions({"ShowForbidden=1"}));
  EXPECT_EQ(stored->Grid().ColWidth(1), 720);
}

}  // namespace
}  // namespace tsq
