/*
 * Drives the two filter dialogs through their named child controls. frmFilter serves report 999
 * and frmAvailFilter serves 1125. The tests cover control defaults and enabling rules, the
 * condition set that OK writes into dict(), scheme save, delete and load, look-up buttons and
 * keys. FilterFixture supplies a profile store, a look-up double and a debug level. The store
 * keeps schemes keyed by report id and name, logs each call in calls, and has failSave and
 * failList switches. ScopedScriptedPrompts records message boxes and input prompts and answers
 * them from queues. ScopedScriptedWindows runs a queued callback while a dialog is modal. Most
 * tests call setRptID before Load.
 */
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <memory>

#include "filter/FilterFixture.h"
#include "filter/frmAvailFilter.h"
#include "filter/frmFilter.h"
#include "suite/prompt/PromptService.h"
#include "suite/prompt/WindowRunner.h"

using namespace tsq;
using tsq::test::FilterFixture;

namespace {

// Finds a control by object name and records a non-fatal failure that names any missing control,
// then returns the pointer, null or not.
template <typename T>
T* child(QWidget& dialog, const QString& name) {
  T* widget = dialog.findChild<T*>(name);
  if (!widget) ADD_FAILURE() << "no control " << name.toStdString();
  return widget;
}

QCheckBox* check(QWidget& d, const QString& name) { return child<QCheckBox>(d, name); }
// The condition text boxes are named txtItem0, txtItem1 and so on, in the dialog's order.
QLineEdit* text(QWidget& d, int i) {
  return child<QLineEdit>(d, QStringLiteral("txtItem%1").arg(i));
}

// Report 999 gets frmFilter and any other id gets frmAvailFilter. The id is set before Load so the
// scheme list belongs to that report.
std::unique_ptr<FilterDialog> make(int rptId) {
  std::unique_ptr<FilterDialog> dialog;
  if (rptId == 999)
    dialog = std::make_unique<frmFilter>();
  else
    dialog = std::make_unique<frmAvailFilter>();
  dialog->setRptID(rptId);
  dialog->Load();
  return dialog;
}

void clickOK(QWidget& d) { child<QPushButton>(d, "cmdOK")->click(); }

// A key press and release as the user makes it, delivered to the widget.
void keyClick(QWidget* target, int key, const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &release);
}

// Qt key codes for letters are the upper-case codes, so 'a' is sent as Qt::Key_A with "a" as its
// text. The apostrophe gets its own key constant.
void keyClicks(QWidget* target, const QString& text) {
  for (QChar c : text)
    keyClick(target, c == QChar(0x27) ? int(Qt::Key_Apostrophe) : int(c.toUpper().unicode()), c);
}

}  // namespace

// A fresh installation: every control at its default, both dialogs.
TEST(FilterDialog, FreshInstallationShowsTheDefaults) {
  FilterFixture fx;
  struct Expect {
    const char* name;
    bool checked;
    bool enabled;
  };
  const std::vector<Expect> stock = {
      {"chkInstantStock", true, true},    {"chkExpandByBatchNo", true, true},
      {"chkExpandByAuxProp", true, true}, {"chkExpandByStock", true, true},
      {"chkShowForbidden", false, true},  {"chkShowNextlevelOnly", false, true},
      {"chkShowZeroStock", false, false}, {"chkNextChoose", false, true}};
  const std::vector<Expect> avail = {
      {"chkInstantStock", true, true},   {"chkExpandByAuxProp", true, true},
      {"chkIncGQ", false, true},         {"chkShowForbidden", false, true},
      {"chkShowZeroStock", false, true}, {"chkNextChoose", false, true}};
  // Each tuple holds the report id, the check boxes expected and the count of text boxes: 9 for
  // stock, 5 for available.
  for (auto [rptId, expects, texts] : {std::tuple{999, stock, 9}, std::tuple{1125, avail, 5}}) {
    SCOPED_TRACE(rptId);
    auto d = make(rptId);
    EXPECT_EQ(d->windowTitle(), "过滤");
    EXPECT_EQ(child<QTabWidget>(*d, "mstFilter")->tabText(0), "条件");
    EXPECT_EQ(child<QPushButton>(*d, "cmdOK")->text(), "确定(&O)");
    EXPECT_EQ(child<QPushButton>(*d, "cmdCacel")->text(), "取消(&C)");
    EXPECT_EQ(child<QLabel>(*d, "lblProject")->text(), "方案：");
    for (const Expect& e : expects) {
      SCOPED_TRACE(e.name);
      EXPECT_EQ(check(*d, e.name)->isChecked(), e.checked);
      EXPECT_EQ(check(*d, e.name)->isEnabled(), e.enabled);
    }
    auto* date = child<QDateEdit>(*d, "DtpDate");
    EXPECT_FALSE(date->isEnabled());
    EXPECT_EQ(date->date(), QDate::currentDate());
    for (int i = 0; i < texts; ++i) EXPECT_TRUE(text(*d, i)->text().isEmpty()) << i;
    // No box exists past the last index, so the counts are exact.
    EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("txtItem%1").arg(texts)), nullptr);
    EXPECT_EQ(d->ProjectKeys(), QStringList{"默认方案"});
    EXPECT_EQ(d->CurrentPlan(), "默认方案");
    EXPECT_EQ(d->ProjectView(), 0);
    EXPECT_EQ(child<QListWidget>(*d, "lvwProject")->viewMode(), QListView::IconMode);
  }
  // The stock type and perform style combos are checked only on frmFilter.
  frmFilter stockDialog;
  stockDialog.Load();
  auto* type = child<QComboBox>(stockDialog, "cmbStockType");
  auto* style = child<QComboBox>(stockDialog, "cmbPerformStyle");
  EXPECT_EQ(type->currentIndex(), 0);
  EXPECT_EQ(style->currentIndex(), 0);
  QStringList types, styles;
  for (int i = 0; i < type->count(); ++i) types << type->itemText(i);
  for (int i = 0; i < style->count(); ++i) styles << style->itemText(i);
  EXPECT_EQ(types, (QStringList{"全部", "实仓", "虚仓"}));
  EXPECT_EQ(styles, (QStringList{"按仓库分类查询", "按物料分类查询"}));
}

// "显示零库存物料" is open only for the stock view with nothing expanded by stock, no
// next-level view and all stock types; leaving that state clears it.
TEST(FilterDialog, ZeroStockRule) {
  FilterFixture fx;
  frmFilter d;
  d.Load();
  auto* zero = check(d, "chkShowZeroStock");
  auto* byStock = check(d, "chkExpandByStock");
  auto* nextLevel = check(d, "chkShowNextlevelOnly");
  auto* type = child<QComboBox>(d, "cmbStockType");
  auto* style = child<QComboBox>(d, "cmbPerformStyle");

  // ExpandByStock starts checked, which keeps the zero-stock box disabled until it is cleared.
  byStock->click();  // clear it: the rule now allows the box
  ASSERT_TRUE(zero->isEnabled());
  struct Step {
    const char* what;
    std::function<void()> leave, back;
  };
  const std::vector<Step> steps = {
      {"实仓", [&] { type->setCurrentIndex(1); }, [&] { type->setCurrentIndex(0); }},
      {"虚仓", [&] { type->setCurrentIndex(2); }, [&] { type->setCurrentIndex(0); }},
      {"by material", [&] { style->setCurrentIndex(1); }, [&] { style->setCurrentIndex(0); }},
      {"expand by stock", [&] { byStock->click(); }, [&] { byStock->click(); }},
      {"next level only", [&] { nextLevel->click(); }, [&] { nextLevel->click(); }},
  };
  // Each step checks the box, then leaves the allowed state, which disables and clears it. Coming
  // back re-enables the box but does not restore its check.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    zero->setChecked(true);
    step.leave();
    EXPECT_FALSE(zero->isEnabled());
    EXPECT_FALSE(zero->isChecked());
    step.back();
    EXPECT_TRUE(zero->isEnabled());
    EXPECT_FALSE(zero->isChecked());
  }
  // The rule also runs after a scheme is loaded.
  fx.profile->schemes[{999, "Z"}] = {{{"ExpandByStock", "1"}, {"ShowZeroStock", "1"}}, 0};
  d.ShowFinish("Z");
  EXPECT_EQ(d.dict().Value("ShowZeroStock"), QVariant(0));
}

TEST(FilterDialog, InstantStockRule) {
  FilterFixture fx;
  for (int rptId : {999, 1125}) {
    auto d = make(rptId);
    auto* instant = check(*d, "chkInstantStock");
    auto* date = child<QDateEdit>(*d, "DtpDate");
    // InstantStock starts checked, so this click clears it and enables the date picker; the next
    // click checks it again and disables the picker.
    instant->click();
    EXPECT_TRUE(date->isEnabled());
    date->setDate(QDate(2021, 3, 4));
    instant->click();
    EXPECT_FALSE(date->isEnabled());
    instant->click();  // clearing again sets the picker to today
    // The date is today again, not the 2021-03-04 set above.
    EXPECT_EQ(date->date(), QDate::currentDate());
    if (rptId == 1125) {  // the available dialog leaves the zero box alone
      check(*d, "chkShowZeroStock")->click();
      EXPECT_TRUE(check(*d, "chkShowZeroStock")->isChecked());
    }
  }
}

// OK writes every key with the type the query builders read, in the dialog's order.
TEST(FilterDialog, OkWritesTheConditionSet) {
  FilterFixture fx;
  {
    frmFilter d;
    d.Load();
    // t0 to t8 fill the boxes in order, so BItem is t0, EStock is t5, Model is t6, IncludeNumber
    // is t7 and IncludeName is t8.
    for (int i = 0; i < 9; ++i) text(d, i)->setText(QStringLiteral("t%1").arg(i));
    child<QComboBox>(d, "cmbStockType")->setCurrentIndex(2);
    clickOK(d);
    const Dictionary& c = d.dict();
    // Keys() is compared as a list, so the order of the written keys is tested along with the key
    // names.
    EXPECT_EQ(c.Keys(), (QStringList{"OK",
                                     "Date",
                                     "InstantStock",
                                     "BItem",
                                     "EItem",
                                     "BBatchNo",
                                     "EBatchNo",
                                     "BStock",
                                     "EStock",
                                     "Model",
                                     "IncludeNumber",
                                     "IncludeName",
                                     "StockType",
                                     "PerformStyle",
                                     "ExpandByBatchNo",
                                     "ExpandByAuxProp",
                                     "ExpandByStock",
                                     "ShowForbidden",
                                     "ShowNextlevelOnly",
                                     "ShowZeroStock",
                                     "chkNextChoose",
                                     "QueryType"}));
    EXPECT_EQ(c.Value("OK"), QVariant(true));
    EXPECT_EQ(c.Value("Date"), QVariant(QDate::currentDate().toString("yyyy-MM-dd")));
    EXPECT_EQ(c.Value("InstantStock"), QVariant(1));
    EXPECT_EQ(c.Value("BItem"), QVariant("t0"));
    EXPECT_EQ(c.Value("EStock"), QVariant("t5"));
    EXPECT_EQ(c.Value("Model"), QVariant("t6"));
    EXPECT_EQ(c.Value("IncludeNumber"), QVariant("t7"));
    EXPECT_EQ(c.Value("IncludeName"), QVariant("t8"));
    EXPECT_EQ(c.Value("StockType"), QVariant(2));
    // The value is 0 because ExpandByStock is still checked and stock type 2 is selected, and
    // either one blocks the box.
    EXPECT_EQ(c.Value("ShowZeroStock"), QVariant(0));
    // QueryType is 1 from the stock dialog and 2 from the available dialog.
    EXPECT_EQ(c.Value("QueryType"), QVariant(1));
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  {
    frmAvailFilter d;
    d.Load();
    // On this dialog the boxes map as a0 BItem, a1 EItem, a2 IncludeNumber, a3 IncludeName and a4
    // Model.
    for (int i = 0; i < 5; ++i) text(d, i)->setText(QStringLiteral("a%1").arg(i));
    check(d, "chkIncGQ")->click();
    clickOK(d);
    const Dictionary& c = d.dict();
    EXPECT_EQ(c.Keys(),
              (QStringList{"OK", "Date", "InstantStock", "BItem", "EItem", "IncludeNumber",
                           "IncludeName", "Model", "IncludeGQ", "ExpandByAuxProp", "ShowForbidden",
                           "ShowZeroStock", "chkNextChoose", "StockType", "PerformStyle",
                           "ShowNextlevelOnly", "QueryType"}));
    EXPECT_EQ(c.Value("IncludeNumber"), QVariant("a2"));
    EXPECT_EQ(c.Value("IncludeName"), QVariant("a3"));
    EXPECT_EQ(c.Value("Model"), QVariant("a4"));
    EXPECT_EQ(c.Value("IncludeGQ"), QVariant(1));
    // The test sets no control for these keys, yet they come out as StockType 0, PerformStyle 1
    // and ShowNextlevelOnly as a bool false.
    EXPECT_EQ(c.Value("StockType"), QVariant(0));
    EXPECT_EQ(c.Value("PerformStyle"), QVariant(1));
    EXPECT_EQ(c.Value("ShowNextlevelOnly"), QVariant(false));
    EXPECT_EQ(c.Value("QueryType"), QVariant(2));
  }
}

TEST(FilterDialog, OkSavesTheDefaultSchemeOnly) {
  FilterFixture fx;
  fx.profile->schemes[{999, "Named"}] = {{{"BItem", "N1"}}, 0};
  {
    frmFilter d;
    d.setRptID(999);
    d.Load();
    text(d, 0)->setText("A01");
    clickOK(d);
    EXPECT_EQ(fx.profile->value(999, "默认方案", "BItem"), "A01");
    EXPECT_EQ(fx.profile->value(999, "默认方案", "chkNextChoose"), "0");
    // Saving under the default scheme writes 20 values, fewer than the 22 keys in the condition
    // set.
    EXPECT_EQ(fx.profile->schemes.at({999, "默认方案"}).values.size(), 20u);
  }
  {
    frmFilter d;
    d.setRptID(999);
    d.Load();
    EXPECT_EQ(text(d, 0)->text(), "A01");  // the default scheme comes back
    // The scheme loads on itemClicked, which the test emits as a mouse click would.
    child<QListWidget>(d, "lvwProject")->setCurrentRow(1);
    emit child<QListWidget>(d, "lvwProject")
        ->itemClicked(child<QListWidget>(d, "lvwProject")->item(1));
    EXPECT_EQ(d.CurrentPlan(), "Named");
    EXPECT_EQ(text(d, 0)->text(), "N1");
    text(d, 0)->setText("changed");
    fx.profile->calls.clear();
    // With a named scheme current, OK makes no SaveProfile call. The store keeps N1, while dict()
    // carries the typed text.
    clickOK(d);
    EXPECT_FALSE(fx.profile->calls.join(",").contains("SaveProfile"));
    EXPECT_EQ(fx.profile->value(999, "Named", "BItem"), "N1");
    EXPECT_EQ(d.dict().Value("BItem"), QVariant("changed"));
  }
}

TEST(FilterDialog, DateBeforeTheStartDateIsCorrectedOnce) {
  // The fixture's start date is 2024-05-01; a date one day earlier must be moved up to it.
  FilterFixture fx(QDate(2024, 5, 1));
  for (int rptId : {999, 1125}) {
    // A new prompt recorder for each dialog, so the request count starts at zero.
    ScopedScriptedPrompts prompts;
    auto d = make(rptId);
    check(*d, "chkInstantStock")->click();
    child<QDateEdit>(*d, "DtpDate")->setDate(QDate(2024, 4, 30));
    clickOK(*d);
    // Exactly one information prompt is shown. The date in dict() becomes the start date and OK
    // stays true.
    ASSERT_EQ(prompts->Requests().size(), 1u);
    EXPECT_EQ(prompts->Requests()[0].text, "日期不能小于启用日期!系统将自动调整成启用日期。");
    EXPECT_EQ(prompts->Requests()[0].title, "Halden提示：");
    EXPECT_EQ(prompts->Requests()[0].icon, PromptIcon::Information);
    EXPECT_EQ(d->dict().Value("Date"), QVariant("2024-05-01"));
    EXPECT_EQ(d->dict().Value("OK"), QVariant(true));
  }
  ScopedScriptedPrompts prompts;
  auto d = make(999);
  check(*d, "chkInstantStock")->click();
  child<QDateEdit>(*d, "DtpDate")->setDate(QDate(2024, 5, 1));  // the start date itself is fine
  clickOK(*d);
  EXPECT_TRUE(prompts->Requests().empty());
  EXPECT_EQ(d->dict().Value("Date"), QVariant("2024-05-01"));
}

TEST(FilterDialog, CancelAndEscLeaveOkFalseAndSaveNothing) {
  FilterFixture fx;
  for (bool useEsc : {false, true}) {
    ScopedScriptedWindows windows;
    frmFilter d;
    d.setRptID(999);
    // The callback runs while ShowModal shows the dialog; it types X and then leaves by Cancel or
    // by Escape.
    windows->Queue([&](QWidget& w) {
      text(w, 0)->setText("X");
      if (useEsc)
        keyClick(text(w, 0), Qt::Key_Escape);
      else
        child<QPushButton>(w, "cmdCacel")->click();
    });
    EXPECT_FALSE(d.ShowModal());
    // Leaving this way writes only OK as false, and the default scheme is never stored.
    EXPECT_EQ(d.dict().Keys(), QStringList{"OK"});
    EXPECT_EQ(d.dict().Value("OK"), QVariant(false));
    EXPECT_EQ(fx.profile->schemes.count({999, "默认方案"}), 0u);
  }
}

// The tool bar's save: the prompts it shows and the name it saves under.
TEST(FilterDialog, SaveWithPrompt) {
  struct Case {
    const char* what;
    int selectRow;  // 0 default scheme, 1 the stored "Old"
    std::vector<int> answers;
    std::vector<QString> names;  // null = cancelled
    QStringList prompts;         // texts and titles of the requests
    QString saved;               // "" = nothing saved
  };
  // A name of spaces only counts as no name and saves nothing. Answering No on a stored scheme
  // asks for a save-as name, and reusing the old name is allowed.
  const std::vector<Case> cases = {
      {"new name from the default scheme", 0, {}, {"月末"}, {"请输入方案名：|保存方案"}, "月末"},
      {"blank name", 0, {}, {"   "}, {"请输入方案名：|保存方案"}, ""},
      {"cancelled", 0, {}, {QString()}, {"请输入方案名：|保存方案"}, ""},
      {"overwrite", 1, {kAnswerYes}, {}, {"是否覆盖原方案？|Halden提示"}, "Old"},
      {"save as",
       1,
       {kAnswerNo},
       {"New"},
       {"是否覆盖原方案？|Halden提示", "请输入方案名：|另存为"},
       "New"},
      {"save as the same name",
       1,
       {kAnswerNo},
       {"Old"},
       {"是否覆盖原方案？|Halden提示", "请输入方案名：|另存为"},
       "Old"},
      {"name with apostrophe", 0, {}, {"O'Brien"}, {"请输入方案名：|保存方案"}, "O'Brien"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FilterFixture fx;
    // Each case starts from a fresh store holding "Old", which is listed as row 1, after the
    // default scheme.
    fx.profile->schemes[{999, "Old"}] = {{{"BItem", "old"}}, 0};
    ScopedScriptedPrompts prompts;
    // Answers and texts are used in queue order: first the overwrite question, then the name
    // prompt.
    for (int a : c.answers) prompts->QueueAnswer(a);
    for (const QString& n : c.names) prompts->QueueText(n);
    frmFilter d;
    d.setRptID(999);
    d.Load();
    child<QListWidget>(d, "lvwProject")->setCurrentRow(c.selectRow);
    text(d, 0)->setText("typed");
    fx.profile->calls.clear();
    d.ToolClick("tlbSave");
    QStringList asked;
    for (const auto& r : prompts->Requests()) asked << r.text + "|" + r.title;
    EXPECT_EQ(asked, c.prompts);
    if (c.saved.isEmpty()) {
      EXPECT_FALSE(fx.profile->calls.join(",").contains("SaveProfile"));
      continue;
    }
    // The name reaches the store through SqlEscape, and UpdateNextChooseValue is the call just
    // before SaveProfile.
    EXPECT_TRUE(fx.profile->calls.contains("SaveProfile:" + SqlEscape(c.saved)))
        << fx.profile->calls.join(",").toStdString();
    EXPECT_EQ(fx.profile->calls.indexOf("UpdateNextChooseValue") + 1,
              fx.profile->calls.indexOf("SaveProfile:" + SqlEscape(c.saved)));
    EXPECT_EQ(fx.profile->value(999, c.saved, "BItem"), "typed");
    EXPECT_EQ(d.CurrentPlan(), c.saved);
    auto* list = child<QListWidget>(d, "lvwProject");
    ASSERT_NE(list->currentItem(), nullptr);
    // List items carry "P" plus the scheme name. The key occurs once, so saving under a name
    // already listed adds no second item.
    EXPECT_EQ(list->currentItem()->data(Qt::UserRole).toString(), "P" + c.saved);
    EXPECT_EQ(d.ProjectKeys().count("P" + c.saved), 1);
  }
}

TEST(FilterDialog, DeleteScheme) {
  FilterFixture fx;
  fx.profile->schemes[{999, "A'1"}] = {{{"BItem", "a"}}, 0};
  fx.profile->schemes[{999, "B"}] = {{{"BItem", "b"}}, 0};
  ScopedScriptedPrompts prompts;
  frmFilter d;
  d.setRptID(999);
  d.Load();
  auto* list = child<QListWidget>(d, "lvwProject");

  list->setCurrentRow(0);
  // The tool name matches whatever its letter case. Row 0 is the default scheme, which is refused
  // with a message and nothing deleted.
  d.ToolClick("TLBDEL");
  ASSERT_EQ(prompts->Texts(), QStringList{"不能删除默认方案！"});
  EXPECT_EQ(d.ProjectKeys().size(), 3);

  prompts->Clear();
  list->setCurrentRow(1);
  // Answering No keeps all three schemes. Answering Yes sends DelPlan with the apostrophe doubled,
  // drops the item and selects the default row.
  prompts->QueueAnswer(kAnswerNo);
  d.ToolClick("tlbDel");
  EXPECT_EQ(prompts->Texts(), QStringList{"是否要删除方案[A'1]？"});
  EXPECT_EQ(d.ProjectKeys().size(), 3);

  prompts->Clear();
  list->setCurrentRow(1);
  prompts->QueueAnswer(kAnswerYes);
  d.ToolClick("tlbDel");
  EXPECT_TRUE(fx.profile->calls.contains("DelPlan:A''1"));
  EXPECT_EQ(d.ProjectKeys(), (QStringList{"默认方案", "PB"}));
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_EQ(d.CurrentPlan(), "默认方案");
}

TEST(FilterDialog, ApostropheNamesReachTheStoreDoubledAndLoadBack) {
  FilterFixture fx;
  // The stored value holds a doubled apostrophe. The box shows it single and the name is queried
  // doubled, so values are un-doubled on load.
  fx.profile->schemes[{999, "it's"}] = {{{"BItem", "x''y"}}, 0};
  frmFilter d;
  d.setRptID(999);
  d.Load();
  EXPECT_EQ(d.ProjectKeys(), (QStringList{"默认方案", "Pit's"}));
  auto* list = child<QListWidget>(d, "lvwProject");
  emit list->itemClicked(list->item(1));
  EXPECT_TRUE(fx.profile->calls.contains("GetPlanValue:it''s"));
  EXPECT_EQ(d.CurrentPlan(), "it's");
  EXPECT_EQ(text(d, 0)->text(), "x'y");
}

TEST(FilterDialog, ViewButtonAndMenu) {
  FilterFixture fx;
  frmFilter d;
  d.Load();
  auto* list = child<QListWidget>(d, "lvwProject");
  // From view 0, each trigger moves one step round 0, 1, 2, 3, 0; after five triggers the view is
  // 1, a 16 by 16 list.
  const std::vector<int> expected = {1, 2, 3, 0, 1};
  for (int view : expected) {
    d.findChild<QAction*>("tlbView")->trigger();
    EXPECT_EQ(d.ProjectView(), view);
  }
  EXPECT_EQ(list->viewMode(), QListView::ListMode);
  EXPECT_EQ(list->iconSize(), QSize(16, 16));
  // The fourth menu item picks view 3 at once and shows the header label; going back to view 0
  // hides it and restores IconMode.
  d.findChild<QAction*>("tlbViewMenu4")->trigger();
  EXPECT_EQ(d.ProjectView(), 3);
  EXPECT_FALSE(d.findChild<QLabel*>("lvwProjectHeader")->isHidden());
  d.findChild<QAction*>("tlbView")->trigger();  // from 3 back to 0
  EXPECT_EQ(d.ProjectView(), 0);
  EXPECT_EQ(list->viewMode(), QListView::IconMode);
  EXPECT_TRUE(d.findChild<QLabel*>("lvwProjectHeader")->isHidden());
}

TEST(FilterDialog, ClearEmptiesTextBoxesOnly) {
  FilterFixture fx;
  for (int rptId : {999, 1125}) {
    auto d = make(rptId);
    const int boxes = rptId == 999 ? 9 : 5;
    for (int i = 0; i < boxes; ++i) text(*d, i)->setText("v");
    check(*d, "chkInstantStock")->click();
    child<QDateEdit>(*d, "DtpDate")->setDate(QDate(2022, 2, 2));
    // Clear empties every text box and clears InstantStock, but keeps the date that was set.
    d->findChild<QAction*>("tlbClear")->trigger();
    for (int i = 0; i < boxes; ++i) EXPECT_TRUE(text(*d, i)->text().isEmpty());
    EXPECT_FALSE(check(*d, "chkInstantStock")->isChecked());
    EXPECT_EQ(child<QDateEdit>(*d, "DtpDate")->date(), QDate(2022, 2, 2));
  }
}

// A scheme marked for direct entry is selected when the dialog loads, and ShowFinish runs
// it without showing the dialog.
TEST(FilterDialog, DirectEntryScheme) {
  FilterFixture fx;
  // The trailing 1 marks the direct-entry scheme, which Load selects ahead of Other.
  fx.profile->schemes[{1125, "Direct"}] = {
      {{"BItem", "D1"}, {"IncludeGQ", "1"}, {"chkNextChoose", "1"}}, 1};
  fx.profile->schemes[{1125, "Other"}] = {{{"BItem", "O1"}}, 0};
  {
    frmAvailFilter d;
    d.setRptID(1125);
    d.Load();
    EXPECT_EQ(d.CurrentPlan(), "Direct");
    EXPECT_EQ(text(d, 0)->text(), "D1");
    EXPECT_TRUE(check(d, "chkNextChoose")->isChecked());
  }
  ScopedScriptedWindows windows;
  frmAvailFilter d;
  d.setRptID(1125);
  // FindChooseValue returns the direct scheme's name, and ShowFinish fills dict() from it without
  // any modal run.
  d.ShowFinish(fx.profile->FindChooseValue("", 1125));
  EXPECT_EQ(windows->ModalCount(), 0);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.dict().Value("OK"), QVariant(true));
  EXPECT_EQ(d.dict().Value("BItem"), QVariant("D1"));
  EXPECT_EQ(d.dict().Value("IncludeGQ"), QVariant(1));
  EXPECT_EQ(d.dict().Value("chkNextChoose"), QVariant(1));
}

// A store that fails in the middle of a save: the dialog goes on, shows nothing and closes.
TEST(FilterDialog, FailingStoreDoesNotStopTheDialog) {
  FilterFixture fx;
  fx.profile->schemes[{999, "默认方案"}] = {{{"BItem", "before"}}, 0};
  ScopedScriptedPrompts prompts;
  frmFilter d;
  d.Load();
  text(d, 0)->setText("after");
  // With saving failing, OK still accepts with no prompt, and the stored value stays "before".
  fx.profile->failSave = true;
  clickOK(d);
  EXPECT_TRUE(prompts->Requests().empty());
  EXPECT_EQ(d.dict().Value("OK"), QVariant(true));
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(fx.profile->value(999, "默认方案", "BItem"), "before");

  // The prompted save goes on to refill the list even when the list itself fails.
  prompts->QueueText("X");
  fx.profile->failList = true;
  d.ToolClick("tlbSave");
  EXPECT_EQ(d.CurrentPlan(), "X");
}

TEST(FilterDialog, ListFailureOnLoadReachesTheCaller) {
  FilterFixture fx;
  // A list failure during Load is not caught; it reaches the test as std::runtime_error.
  fx.profile->failList = true;
  frmFilter d;
  EXPECT_THROW(d.Load(), std::runtime_error);
}

TEST(FilterDialog, BatchLookupFilterTexts) {
  struct Case {
    const char* from;
    const char* to;
    const char* filter;
  };
  // A From code gives a ">=" test and a To code gives a "<=" test, joined by AND when both are
  // given; two empty codes give an empty filter. Apostrophes are doubled, and the spacing must
  // match exactly.
  const std::vector<Case> cases = {
      {"", "", ""},
      {"", "B9", " FItemID In (Select FItemID From t_ICItem Where  FNumber<='B9')"},
      {"A1", "", " FItemID In (Select FItemID From t_ICItem Where   FNumber >='A1')"},
      {"A1", "B9",
       " FItemID In (Select FItemID From t_ICItem Where   FNumber >='A1' AND FNumber<='B9')"},
      {"A'1", "", " FItemID In (Select FItemID From t_ICItem Where   FNumber >='A''1')"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BatchLookupFilter(c.from, c.to), QString(c.filter)) << c.from << "|" << c.to;
}

// Which look-up each button opens, with which texts, and where the pick goes.
TEST(FilterDialog, LookupButtons) {
  struct Case {
    int rptId;
    int index;
    int classId;
    const char* filter;
    const char* result;  // what lands in the box
  };
  // Each case holds the report, box index, look-up class, filter and resulting text. The item
  // boxes filter by the model box text with its apostrophe doubled. The last box of each dialog
  // receives the name, while the others receive the number.
  const std::vector<Case> cases = {
      {999, 0, 4, " FModel Like '%M''1%' ", "N-1"},
      {999, 1, 4, " FModel Like '%M''1%' ", "N-1"},
      {999, 4, 5, "", "N-1"},
      {999, 5, 5, "", "N-1"},
      {999, 7, 4, "", "N-1"},
      {999, 8, 4, "", "Name 1"},
      {1125, 0, 4, " FModel Like '%M''1%' ", "N-1"},
      {1125, 2, 4, "", "N-1"},
      {1125, 3, 4, "", "Name 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rptId << "/" << c.index);
    FilterFixture fx;
    fx.lookups->answer = BaseDataPick{1, "N-1", "Name 1", "N1"};
    auto d = make(c.rptId);
    // The model box is txtItem6 on the stock dialog and txtItem4 on the available one.
    text(*d, c.rptId == 999 ? 6 : 4)->setText("M'1");
    text(*d, c.index)->setText("se");
    // This lookup only records a failure if the button for this box is missing.
    child<QWidget>(*d, QStringLiteral("cmdItem%1").arg(c.index));
    d->findChild<QToolButton*>(QStringLiteral("cmdItem%1").arg(c.index))->click();
    ASSERT_EQ(fx.lookups->calls.size(), 1u);
    const auto& call = fx.lookups->calls[0];
    EXPECT_EQ(call.classId, c.classId);
    EXPECT_EQ(call.search, "se");
    EXPECT_EQ(call.filter, QString(c.filter));
    EXPECT_EQ(call.options.Value("BeShortNumber"), QVariant(false));
    EXPECT_EQ(call.options.Value("GetDataType"), QVariant(1));
    EXPECT_EQ(call.options.Value("Search"), QVariant("se"));
    // The Refresh option is passed only when a filter is, and the look-up is refreshed once either
    // way.
    EXPECT_EQ(call.options.Contains("Refresh"), QString(c.filter).size() > 0);
    EXPECT_EQ(fx.lookups->refreshes, 1);
    EXPECT_EQ(text(*d, c.index)->text(), QString(c.result));

    // With no answer the look-up picks nothing, and the box keeps its text.
    fx.lookups->answer.reset();  // nothing picked: the box keeps its text
    text(*d, c.index)->setText("keep");
    d->findChild<QToolButton*>(QStringLiteral("cmdItem%1").arg(c.index))->click();
    EXPECT_EQ(text(*d, c.index)->text(), "keep");
  }
  // No look-up on the model boxes.
  FilterFixture fx;
  frmFilter d;
  EXPECT_EQ(d.findChild<QToolButton*>("cmdItem6"), nullptr);
  frmAvailFilter a;
  EXPECT_EQ(a.findChild<QToolButton*>("cmdItem4"), nullptr);
}

TEST(FilterDialog, Keys) {
  FilterFixture fx;
  fx.lookups->answer = BaseDataPick{1, "K-1", "Key", ""};
  frmFilter d;
  d.Load();
  d.show();
  QApplication::processEvents();
  auto* box = text(d, 0);
  box->setFocus();
  // A typed apostrophe is dropped, so "ab'c" becomes "abc".
  keyClicks(box, "ab'c");
  EXPECT_EQ(box->text(), "abc");
  // Return moves focus off the box instead of accepting: result stays 0 and the dialog stays
  // visible.
  keyClick(box, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), d.focusWidget());
  EXPECT_NE(d.focusWidget(), box);
  EXPECT_EQ(d.result(), 0);
  EXPECT_TRUE(d.isVisible());

  // F7 and F8 both open the class 5 look-up on box 4 and put the picked number there.
  for (Qt::Key key : {Qt::Key_F7, Qt::Key_F8}) {
    fx.lookups->calls.clear();
    keyClick(text(d, 4), key);
    ASSERT_EQ(fx.lookups->calls.size(), 1u);
    EXPECT_EQ(fx.lookups->calls[0].classId, 5);
    EXPECT_EQ(text(d, 4)->text(), "K-1");
  }
  fx.lookups->calls.clear();
  keyClick(text(d, 6), Qt::Key_F7);  // the model box has no look-up
  EXPECT_TRUE(fx.lookups->calls.empty());

  // Escape from any box closes the dialog with OK false.
  keyClick(text(d, 1), Qt::Key_Escape);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.dict().Value("OK"), QVariant(false));
}

TEST(FilterDialog, DebugSwitchConfirmsAtOnce) {
  FilterFixture fx;
  // At debug level 1, ShowModal returns true with QueryType 1 while the callback only processes
  // events; at level 0 the same run returns false.
  fx.debugLevel = 1;
  ScopedScriptedWindows windows;
  frmFilter d;
  d.setRptID(999);
  windows->Queue([](QWidget&) { QApplication::processEvents(); });
  EXPECT_TRUE(d.ShowModal());
  EXPECT_EQ(d.dict().Value("QueryType"), QVariant(1));
  fx.debugLevel = 0;
  frmFilter other;
  other.setRptID(999);
  windows->Queue([](QWidget&) { QApplication::processEvents(); });
  EXPECT_FALSE(other.ShowModal());
}
