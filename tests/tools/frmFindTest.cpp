#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "browse/BrowseFixture.h"
#include "entry/LoginContext.h"
#include "suite/lookup/Lookup.h"
#include "suite/prompt/PromptService.h"
#include "tools/frmFind.h"

namespace tsq {
namespace {

// Records each look-up and answers with one pick (or throws, or picks nothing).
class RecordingLookups : public LookupProvider, public GLView {
 public:
  void RefreshRights() override {}
  std::shared_ptr<GLView> View() override {
    return std::shared_ptr<GLView>(this, [](GLView*) {});
  }
  std::shared_ptr<BaseList> NewBaseList() override { return nullptr; }
  LookupAnswerPtr ItemLookUp(int classId, const QString& search, const QString& filter,
                             const Dictionary& options) override {
    calls << QStringLiteral("Item %1 [%2] [%3] %4")
                 .arg(classId)
                 .arg(search, filter)
                 .arg(options.Value("GetDataType").toInt());
    EXPECT_EQ(options.Keys(), QStringList({"GetDataType"}));
    return Answer();
  }
  LookupAnswerPtr UnitLookup(int, const QString&) override { return Answer("Unit"); }
  LookupAnswerPtr SubMesLookup(int classId, const QString&) override {
    return Answer(QStringLiteral("SubMes %1").arg(classId));
  }
  LookupAnswerPtr CurrencyLookup(const QString&) override { return Answer("Currency"); }
  LookupAnswerPtr SettTypeLookup(const QString&) override { return Answer("SettType"); }
  LookupAnswerPtr AccountLookup(const QString&) override { return Answer("Account"); }

  LookupAnswerPtr Answer(const QString& call = QString()) {
    if (!call.isEmpty()) calls << call;
    if (fail) throw std::runtime_error("no such table here");
    auto answer = std::make_shared<LookupAnswer>();
    if (pick) answer->ReturnObject = BaseDataPick{7, "1.01.001", "  螺丝 M3 ", "M3-S"};
    return answer;
  }
  QStringList calls;
  bool fail = false;
  bool pick = true;
};

SearchFieldTable Fields() {
  SearchFieldTable table = SearchFieldsFor(1);
  return table;
}

struct DialogFixture : ::testing::Test {
  DialogFixture() {
    SetLookups(std::shared_ptr<LookupProvider>(&lookups, [](LookupProvider*) {}));
  }
  ~DialogFixture() override {
    SetLookups(nullptr);
    SetShortNumberFlag(0);
  }
  void Open(int mode) {
    dialog.SetActionMode(mode);
    dialog.SetFieldTable(&table);
    dialog.Load();
    dialog.show();
    QApplication::processEvents();
  }
  QPushButton* Button(const char* name) { return dialog.findChild<QPushButton*>(name); }
  void Type(int row, int col, const QString& text) { dialog.Grid()->item(row, col)->setText(text); }

  test::ScopedViewStores stores;
  ScopedScriptedPrompts prompts;
  RecordingLookups lookups;
  SearchFieldTable table = Fields();
  frmFind dialog;
};

TEST_F(DialogFixture, CaptionsBeforeAndAfterTheMode) {
  auto* tabs = dialog.findChild<QTabWidget*>("SSTab");
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(dialog.windowTitle(), "搜索/排序/过滤...");
  EXPECT_EQ(tabs->tabText(0), "搜索(&S)");
  EXPECT_EQ(tabs->tabText(1), "选项(&O)");
  EXPECT_EQ(dialog.Grid()->horizontalHeaderItem(0)->text(), "搜索目标");
  EXPECT_EQ(dialog.Grid()->horizontalHeaderItem(1)->text(), "搜索字符");
  struct Case {
    int mode;
    const char* title;
    const char* tab;
    QStringList headings;
    bool options;
  };
  const Case cases[] = {
      {0, "搜索-当前显示数据", "搜索(&S)", {"搜索目标", "搜索内容"}, true},
      {1, "排序-当前显示数据", "排序(&S)", {"排序目标", "排序方式"}, false},
      {2, "过滤-当前显示数据", "过滤(&F)", {"过滤目标", "过滤条件", "过滤内容"}, true},
      {3, "查找-当前显示数据", "查找(&F)", {"查找目标", "查找条件", "查找内容"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Open(c.mode);
    EXPECT_EQ(dialog.windowTitle(), c.title);
    EXPECT_EQ(tabs->tabText(0), c.tab);
    EXPECT_EQ(tabs->isTabVisible(1), c.options);
    QStringList headings;
    for (int col = 0; col < dialog.Grid()->columnCount(); ++col)
      headings << dialog.Grid()->horizontalHeaderItem(col)->text();
    EXPECT_EQ(headings, c.headings);
    ASSERT_EQ(dialog.Grid()->rowCount(), 15);
    EXPECT_EQ(dialog.Grid()->item(11, 0)->text(), "生产/采购日期");
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("optMatch")->isChecked());
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("optUL_No")->isChecked());
    if (c.mode == 1 || c.mode == 3) {
      ASSERT_NE(dialog.ChoiceBox(0), nullptr);
      EXPECT_FALSE(dialog.ChoiceBox(0)->isEditable());
      EXPECT_EQ(dialog.ChoiceBox(0)->count(), c.mode == 1 ? 3 : 7);
      EXPECT_EQ(dialog.ChoiceBox(0)->itemText(c.mode == 1 ? 2 : 6),
                c.mode == 1 ? "降序" : "不包含");
    }
    dialog.reject();
  }
}

TEST_F(DialogFixture, SearchOkRaisesFindNowAndStaysOpen) {
  Open(frmFind::kSearch);
  QSignalSpy found(&dialog, &frmFind::FindNow);
  Type(0, 1, "  1.01 ");
  Type(4, 1, "b-0");
  dialog.findChild<QRadioButton*>("optBlur")->setChecked(true);
  dialog.findChild<QRadioButton*>("optUL_Yes")->setChecked(true);
  Button("cmdOK")->click();
  ASSERT_EQ(found.count(), 1);
  EXPECT_EQ(found[0][0].toInt(), 1);
  EXPECT_EQ(found[0][1].toInt(), 1);
  EXPECT_EQ(found[0][2].toString(), "1.01b-0");
  EXPECT_EQ(table[0].SearchText, "1.01");
  EXPECT_EQ(table[4].SearchText, "b-0");
  EXPECT_TRUE(dialog.isVisible());
  // Exact and case-blind give 0 and 0.
  dialog.findChild<QRadioButton*>("optMatch")->setChecked(true);
  dialog.findChild<QRadioButton*>("optUL_No")->setChecked(true);
  Button("cmdOK")->click();
  EXPECT_EQ(found[1][0].toInt(), 0);
  EXPECT_EQ(found[1][1].toInt(), 0);
  // Only blanks: told so, nothing raised, the blanks stored.
  Type(0, 1, "   ");
  Type(4, 1, "");
  prompts->Clear();
  Button("cmdOK")->click();
  EXPECT_EQ(found.count(), 2);
  EXPECT_EQ(prompts->Texts(), QStringList({"请输入要搜索的字符!"}));
  EXPECT_EQ(table[0].SearchText, "");
  EXPECT_TRUE(dialog.isVisible());
}

TEST_F(DialogFixture, SortTextFollowsTheTableOrder) {
  Open(frmFind::kSort);
  QSignalSpy sorted(&dialog, &frmFind::SortNow);
  dialog.ChoiceBox(2)->setCurrentIndex(1);  // 规格型号 升序
  dialog.ChoiceBox(0)->setCurrentIndex(2);  // 物料代码 降序
  dialog.ChoiceBox(5)->setCurrentIndex(0);  // 仓库代码 (无)
  Button("cmdOK")->click();
  ASSERT_EQ(sorted.count(), 1);
  EXPECT_EQ(sorted[0][0].toString(), "FMaterialNumber DESC,FMaterialModel ASC");
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.isVisible()) << "sort mode closes itself";
  EXPECT_EQ(table[0].SortChoice, 2);
  EXPECT_EQ(table[1].SortChoice, -1) << "a row left blank";
  EXPECT_EQ(table[2].SortChoice, 1);
  EXPECT_EQ(table[5].SortChoice, 0);
  // Reopened: the previous choices; "(无)" and blank rows show blank.
  Open(frmFind::kSort);
  EXPECT_EQ(dialog.ChoiceBox(0)->currentText(), "降序");
  EXPECT_EQ(dialog.ChoiceBox(2)->currentText(), "升序");
  EXPECT_EQ(dialog.ChoiceBox(5)->currentText(), "");
  EXPECT_EQ(dialog.ChoiceBox(1)->currentText(), "");
  // Nothing chosen: told so, stays open, choices stored.
  for (int row = 0; row < 15; ++row) dialog.ChoiceBox(row)->setCurrentIndex(row == 3 ? 0 : -1);
  prompts->Clear();
  Button("cmdOK")->click();
  EXPECT_EQ(sorted.count(), 1);
  EXPECT_EQ(prompts->Texts(), QStringList({"请选择要排序的列!"}));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(table[0].SortChoice, -1);
  EXPECT_EQ(table[3].SortChoice, 0);
}

TEST_F(DialogFixture, FilterOkStoresConditionsAndRaisesFilterNow) {
  Open(frmFind::kFilter);
  QSignalSpy filtered(&dialog, &frmFind::FilterNow);
  dialog.ChoiceBox(1)->setCurrentIndex(5);
  Type(1, 2, " 螺丝 ");
  Type(3, 2, "stray");  // a value with no condition is kept for the window to refuse
  dialog.findChild<QRadioButton*>("optUL_Yes")->setChecked(true);
  Button("cmdOK")->click();
  ASSERT_EQ(filtered.count(), 1);
  EXPECT_EQ(filtered[0][0].toInt(), 1);
  EXPECT_EQ(table[1].FilterCondition, 5);
  EXPECT_EQ(table[1].FilterValue, "螺丝");
  EXPECT_EQ(table[3].FilterCondition, 0);
  EXPECT_EQ(table[3].FilterValue, "stray");
  EXPECT_TRUE(dialog.isVisible());
  dialog.SetResultText("符合条件的记录：1 条（共 2 条）。");
  EXPECT_EQ(dialog.ResultText(), "符合条件的记录：1 条（共 2 条）。");
}

TEST_F(DialogFixture, CellEditorsFollowTheColumnType) {
  Open(frmFind::kSearch);
  QTableWidget* grid = dialog.Grid();
  auto edit = [&](int row) {
    grid->setCurrentCell(row, 1);
    grid->editItem(grid->item(row, 1));
    QApplication::processEvents();
    return QApplication::focusWidget();
  };
  auto* text = qobject_cast<QLineEdit*>(edit(1));  // 物料名称
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->maxLength(), 200);
  // Quotes typed anywhere are swallowed.
  QTest::keyClicks(text, "a\"b'c");
  EXPECT_EQ(text->text(), "abc");
  auto* number = qobject_cast<QLineEdit*>(edit(8));  // 基本单位数量
  ASSERT_NE(number, nullptr);
  EXPECT_TRUE(number->alignment() & Qt::AlignRight);
  QTest::keyClicks(number, "12x.5");
  EXPECT_EQ(number->text(), "12.5") << "what is no number never gets in";
  auto* whole = qobject_cast<QLineEdit*>(edit(12));  // 保质期
  ASSERT_NE(whole, nullptr);
  EXPECT_NE(qobject_cast<const QIntValidator*>(whole->validator()), nullptr);
  auto* date = qobject_cast<QDateEdit*>(edit(11));  // 生产/采购日期
  ASSERT_NE(date, nullptr);
  EXPECT_EQ(date->displayFormat(), "yyyy-MM-dd");
  date->setDate(QDate(2024, 3, 5));
  grid->setCurrentCell(0, 1);  // leaving the cell commits it
  QApplication::processEvents();
  EXPECT_EQ(grid->item(11, 1)->text(), "2024-03-05");
}

TEST_F(DialogFixture, F7OpensTheLookupOfTheRowsClass) {
  struct Case {
    const char* name;
    int lookupClass;
    int display;
    int shortNumbers;
    QString call;
    QString written;
  };
  const Case cases[] = {
      {"material number", 4, 1, 0, "Item 4 [] [] 1", "1.01.001"},
      {"short number", 4, 1, 1, "Item 4 [] [] 1", "M3-S"},
      {"name, trimmed", 5, 2, 0, "Item 5 [] [] 1", "螺丝 M3"},
      {"other display writes nothing", 4, 0, 0, "Item 4 [] [] 1", "before"},
      {"class 1000", 1000, 1, 0, "Item 1000 [] [] 1", "1.01.001"},
      {"auxiliary data", 25, 2, 0, "SubMes 25", "螺丝 M3"},
      {"currency", 12, 1, 0, "Currency", "1.01.001"},
      {"account", 13, 1, 0, "Account", "1.01.001"},
      {"settlement type", 130, 1, 0, "SettType", "1.01.001"},
      {"no look-up", 0, 1, 0, "", "before"},
      {"unknown class", 11, 1, 0, "", "before"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lookups.calls.clear();
    SetShortNumberFlag(static_cast<qint16>(c.shortNumbers));
    table[2].LookupClass = c.lookupClass;
    table[2].LookupDisplay = c.display;
    table[2].SearchText = "before";
    Open(frmFind::kSearch);
    dialog.Grid()->setCurrentCell(2, 1);
    dialog.Grid()->setFocus();
    QTest::keyClick(dialog.Grid(), Qt::Key_F7);
    EXPECT_EQ(lookups.calls, c.call.isEmpty() ? QStringList() : QStringList({c.call}));
    EXPECT_EQ(dialog.Grid()->item(2, 1)->text(), c.written);
    dialog.reject();
  }
}

TEST_F(DialogFixture, F7WorksOnTheValueColumnOnly) {
  Open(frmFind::kFind);
  dialog.Grid()->setCurrentCell(0, 1);  // the condition column
  dialog.Grid()->setFocus();
  QTest::keyClick(dialog.Grid(), Qt::Key_F7);
  EXPECT_TRUE(lookups.calls.isEmpty());
  dialog.Grid()->setCurrentCell(0, 2);
  QTest::keyClick(dialog.Grid(), Qt::Key_F7);
  EXPECT_EQ(lookups.calls.size(), 1);
  EXPECT_EQ(dialog.Grid()->item(0, 2)->text(), "1.01.001");
}

TEST_F(DialogFixture, LookupWithoutItsTableSaysSo) {
  lookups.fail = true;
  Open(frmFind::kSearch);
  dialog.Grid()->setCurrentCell(0, 1);
  dialog.Grid()->setFocus();
  QTest::keyClick(dialog.Grid(), Qt::Key_F7);
  ASSERT_EQ(prompts->Texts().size(), 1);
  EXPECT_TRUE(prompts->Texts()[0].startsWith("基础资料很有可能没有授权"));
  EXPECT_TRUE(prompts->Texts()[0].contains("no such table here"));
  EXPECT_EQ(dialog.Grid()->item(0, 1)->text(), "");
}

TEST_F(DialogFixture, PositionIsKeptInTheSettingsStore) {
  stores.settings->SaveSetting("TarnStockQuery", "FindForm_X", 40);
  stores.settings->SaveSetting("TarnStockQuery", "FindForm_Y", 30);
  stores.settings->SaveSetting("TarnStockQuery", "FindForm_Width", 600);
  stores.settings->SaveSetting("TarnStockQuery", "FindForm_Height", 500);
  Open(frmFind::kSearch);
  EXPECT_EQ(dialog.size(), QSize(600, 500));
  dialog.resize(640, 520);
  Button("cmdCancel")->click();
  EXPECT_EQ(stores.settings->Get("FindForm_Width").toInt(), 640);
  EXPECT_EQ(stores.settings->Get("FindForm_Height").toInt(), 520);
  EXPECT_TRUE(stores.settings->Get("FindForm_X").isValid());
  EXPECT_TRUE(stores.settings->Get("FindForm_Y").isValid());
}

// Typed quotes are swallowed, pasted ones stay: the window matches them literally.
TEST_F(DialogFixture, PastedQuotesAndWildcardsReachTheTable) {
  Open(frmFind::kSearch);
  QTableWidget* grid = dialog.Grid();
  grid->setCurrentCell(1, 1);
  grid->editItem(grid->item(1, 1));
  QApplication::processEvents();
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  QApplication::clipboard()->setText("O'Neil \"50%\" [A]*");
  editor->paste();
  Button("cmdOK")->click();
  EXPECT_EQ(table[1].SearchText, "O'Neil \"50%\" [A]*");
}

TEST_F(DialogFixture, CancelWritesNothingIntoTheTable) {
  Open(frmFind::kSearch);
  Type(0, 1, "1.01");
  Button("cmdCancel")->click();
  EXPECT_EQ(table[0].SearchText, "");
  EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace tsq
