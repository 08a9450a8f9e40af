/*
 * Builds the modal filter dialog: a condition tab filled through the build helpers, a scheme list
 * with save, delete, clear and view tools, and OK and Cancel. Controls in bindings_ are written to
 * and read from a scheme store that the filter environment supplies, keyed by report id and scheme
 * name. Load runs once and is called by ShowModal and ShowFinish. OK writes the conditions and
 * saves the default scheme when it is current. An event filter on the dialog and its children
 * turns Enter into moving focus and Escape into cancel, refuses apostrophes, and opens lookups on
 * F7 or F8.
 */
#include "filter/FilterDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "base/SqlQuote.h"
#include "base/Variant.h"
#include "filter/FilterEnvironment.h"
#include "filter/FilterTexts.h"
#include "filter/Pickers.h"
#include "suite/prompt/PromptService.h"
#include "suite/prompt/WindowRunner.h"

namespace tsq {

namespace {

const QString kTitle = QStringLiteral("Halden提示");

// Empty when the environment gives no props source; every store call passes this text.
QString props() {
  const auto& env = CurrentFilterEnvironment();
  return env.propsString ? env.propsString() : QString();
}

// Throws when the environment has no store factory or the factory answers null.
ProfileStorePtr store() {
  const auto& env = CurrentFilterEnvironment();
  if (!env.profile) throw std::runtime_error("no scheme store is configured");
  ProfileStorePtr profile = env.profile();
  if (!profile) throw std::runtime_error("the scheme store could not be created");
  return profile;
}

// Tries each format first on the text cut to the format's length plus two and trimmed, then on the
// whole text; the first valid date wins. Qt's ISO parse is the last try, and unreadable text gives
// an invalid date.
QDate parseDate(const QString& text) {
  const QString t = text.trimmed();
  for (const char* format : {"yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", "yyyy/M/d", "yyyy-M-d"}) {
    QDate date = QDate::fromString(t.left(QString(format).size() + 2).trimmed(), format);
    if (!date.isValid()) date = QDate::fromString(t, format);
    if (date.isValid()) return date;
  }
  return QDateTime::fromString(t, Qt::ISODate).date();
}

// The controls' handlers end here: a failure is shown, never thrown into Qt.
template <typename F>
void guarded(F&& action) {
  try {
    action();
  } catch (const std::exception& error) {
    ShowPrompt(QString::fromUtf8(error.what()), kTitle, kOkOnly, PromptIcon::Warning);
  }
}

}  // namespace

// Builds the fixed parts: the condition tab page, the scheme toolbar and list, the direct-entry
// box and the two buttons. Condition controls go onto page_ through the helpers below, and
// finishLayout arranges everything.
FilterDialog::FilterDialog(const QString& objectName, QWidget* parent) : QDialog(parent) {
  setObjectName(objectName);
  setWindowTitle(Txt("过滤"));
  setModal(true);

  mstFilter_ = new QTabWidget(this);
  mstFilter_->setObjectName("mstFilter");
  page_ = new QWidget(mstFilter_);
  mstFilter_->addTab(page_, Txt("条件"));

  lblProject_ = new QLabel(Txt("方案："), this);
  lblProject_->setObjectName("lblProject");
  tlbProject_ = new QToolBar(this);
  tlbProject_->setObjectName("tlbProject");
  tlbProject_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  tlbProject_->setIconSize(QSize(16, 16));
  struct Tool {
    const char* key;
    const char* text;
    QStyle::StandardPixmap icon;
  };
  for (const Tool& tool : {Tool{"tlbSave", "保存", QStyle::SP_DialogSaveButton},
                           Tool{"tlbDel", "删除", QStyle::SP_TrashIcon},
                           Tool{"tlbClear", "清除", QStyle::SP_DialogResetButton}}) {
    QAction* action = tlbProject_->addAction(style()->standardIcon(tool.icon), Txt(tool.text));
    action->setObjectName(tool.key);
    action->setToolTip(Txt(tool.text));
    const QString key = tool.key;
    connect(action, &QAction::triggered, this, [this, key] { ToolClick(key); });
  }
  viewButton_ = new QToolButton(tlbProject_);
  QAction* viewAction =
      new QAction(style()->standardIcon(QStyle::SP_FileDialogListView), Txt("查看"), viewButton_);
  viewAction->setObjectName("tlbView");
  viewAction->setToolTip(Txt("查看"));
  viewButton_->setDefaultAction(viewAction);
  viewButton_->setObjectName("tlbViewButton");
  viewButton_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // Clicking the button's face cycles the view through ToolClick; its menu picks a view directly.
  viewButton_->setPopupMode(QToolButton::MenuButtonPopup);
  QMenu* viewMenu = new QMenu(viewButton_);
  viewMenu->setObjectName("tlbViewMenu");
  const char* views[] = {"大图标(&G)", "小图标(&M)", "列表(&L)", "详细资料(&D)"};
  for (int i = 0; i < 4; ++i) {
    QAction* item = viewMenu->addAction(Txt(views[i]));
    item->setObjectName(QStringLiteral("tlbViewMenu%1").arg(i + 1));
    // Menu items pass 1 to 4, which ViewMenuClick turns back into views 0 to 3.
    connect(item, &QAction::triggered, this, [this, i] { ViewMenuClick(i + 1); });
  }
  viewButton_->setMenu(viewMenu);
  connect(viewAction, &QAction::triggered, this, [this] { ToolClick("tlbView"); });
  tlbProject_->addWidget(viewButton_);

  lvwHeader_ = new QLabel(Txt("方案"), this);
  lvwHeader_->setObjectName("lvwProjectHeader");
  lvwHeader_->setFrameShape(QFrame::StyledPanel);
  lvwHeader_->hide();
  lvwProject_ = new QListWidget(this);
  lvwProject_->setObjectName("lvwProject");
  lvwProject_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvwProject_->setSelectionMode(QAbstractItemView::SingleSelection);
  lvwProject_->setMovement(QListView::Static);
  lvwProject_->setResizeMode(QListView::Adjust);
  connect(lvwProject_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { guarded([&] { loadPlan(item->text()); }); });

  chkNextChoose_ = new QCheckBox(Txt("下次直接以该方案进入"), this);
  chkNextChoose_->setObjectName("chkNextChoose");
  cmdOK_ = new QPushButton(Txt("确定(&O)"), this);
  cmdOK_->setObjectName("cmdOK");
  cmdCacel_ = new QPushButton(Txt("取消(&C)"), this);
  cmdCacel_->setObjectName("cmdCacel");
  // Enter moves on between controls, so no button may take it as "default".
  for (QPushButton* button : {cmdOK_, cmdCacel_}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  connect(cmdOK_, &QPushButton::clicked, this, [this] { guarded([this] { onOK(); }); });
  connect(cmdCacel_, &QPushButton::clicked, this, [this] { onCancel(); });
}

// Grows txtItem_ with nulls until index fits, so indices may be sparse; adding the same index
// again replaces the stored pointer.
QLineEdit* FilterDialog::addTextBox(int index) {
  auto* box = new QLineEdit(page_);
  box->setObjectName(QStringLiteral("txtItem%1").arg(index));
  // No text box holds an apostrophe; pasted ones are refused like typed ones.
  box->setValidator(new QRegularExpressionValidator(QRegularExpression("[^']*"), box));
  box->setMinimumWidth(110);
  while (txtItem_.size() <= index) txtItem_.append(nullptr);
  txtItem_[index] = box;
  return box;
}

// Stored at the same index as its text box, which is how F7 and F8 in a box find the button.
// NoFocus keeps the Enter focus walk from stopping on it.
QToolButton* FilterDialog::addLookupButton(int index) {
  auto* button = new QToolButton(page_);
  button->setObjectName(QStringLiteral("cmdItem%1").arg(index));
  button->setText("...");
  button->setFocusPolicy(Qt::NoFocus);
  while (cmdItem_.size() <= index) cmdItem_.append(nullptr);
  cmdItem_[index] = button;
  connect(button, &QToolButton::clicked, this, [this, index] { guarded([&] { lookup(index); }); });
  return button;
}

QCheckBox* FilterDialog::makeCheck(QWidget* parent, const char* name, const char* caption) {
  auto* box = new QCheckBox(Txt(caption), parent);
  box->setObjectName(name);
  return box;
}

QLabel* FilterDialog::makeLabel(QWidget* parent, const QString& caption) {
  return new QLabel(Txt(caption), parent);
}

QGroupBox* FilterDialog::buildPeriodBox(const char* instantCaption) {
  auto* fraPeriod = new QGroupBox(page_);
  fraPeriod->setObjectName("fraPeriod");
  chkInstantStock_ = makeCheck(fraPeriod, "chkInstantStock", instantCaption);
  DtpDate_ = new QDateEdit(QDate::currentDate(), fraPeriod);
  DtpDate_->setObjectName("DtpDate");
  DtpDate_->setCalendarPopup(true);
  DtpDate_->setDisplayFormat("yyyy-MM-dd");
  DtpDate_->setMinimumWidth(120);
  auto* periodRow = new QHBoxLayout(fraPeriod);
  periodRow->addWidget(chkInstantStock_);
  periodRow->addSpacing(24);
  periodRow->addWidget(makeLabel(fraPeriod, "截止日期:"));
  periodRow->addWidget(DtpDate_);
  periodRow->addStretch(1);
  return fraPeriod;
}

// Uses indices from and from + 1. For example, from = 4 puts txtItem4 and cmdItem4 in columns 1-2
// and txtItem5 and cmdItem5 in columns 4-5.
void FilterDialog::addRangeRow(QGridLayout* grid, QWidget* box, int row, const char* caption,
                               int from) {
  grid->addWidget(makeLabel(box, caption), row, 0);
  grid->addWidget(addTextBox(from), row, 1);
  grid->addWidget(addLookupButton(from), row, 2);
  grid->addWidget(makeLabel(box, "至: "), row, 3);
  grid->addWidget(addTextBox(from + 1), row, 4);
  grid->addWidget(addLookupButton(from + 1), row, 5);
}

// Adds one grid row per entry, starting at firstRow. The lookup button is added only when
// hasLookup is set, leaving column 2 empty otherwise.
void FilterDialog::addContainRows(QGridLayout* grid, QWidget* box, int firstRow,
                                  std::initializer_list<ContainRow> rows) {
  int row = firstRow;
  for (const ContainRow& c : rows) {
    grid->addWidget(makeLabel(box, c.caption), row, 0);
    grid->addWidget(addTextBox(c.index), row, 1);
    if (c.hasLookup) grid->addWidget(addLookupButton(c.index), row, 2);
    grid->addWidget(makeLabel(box, "(包含)"), row, 3);
    ++row;
  }
}

int FilterDialog::flag(const QCheckBox* box) { return box->isChecked() ? 1 : 0; }

void FilterDialog::writePeriodConditions() {
  // The date is written as yyyy-MM-dd even when instant stock is ticked and the date box is
  // disabled.
  dict_.SetValue("Date", DtpDate_->date().toString("yyyy-MM-dd"));
  dict_.SetValue("InstantStock", flag(chkInstantStock_));
}

void FilterDialog::writeConfirmation() {
  dict_.SetValue("OK", true);
  dict_.SetValue("chkNextChoose", flag(chkNextChoose_));
}

void FilterDialog::connectInstantStock() {
  // clicked fires only for user clicks, not for setChecked, so a loaded scheme relies on
  // applyRules for the same enabling. Unticking also resets the date to today.
  connect(chkInstantStock_, &QCheckBox::clicked, this, [this](bool ticked) {
    DtpDate_->setEnabled(!ticked);
    if (!ticked) DtpDate_->setDate(QDate::currentDate());
  });
}

void FilterDialog::finishLayout() {
  // The direct-entry box is saved and loaded with the scheme like the conditions.
  bindings_.append({"chkNextChoose", chkNextChoose_, 0});

  auto* schemePane = new QVBoxLayout;
  schemePane->addWidget(lblProject_);
  schemePane->addWidget(tlbProject_);
  schemePane->addWidget(lvwHeader_);
  schemePane->addWidget(lvwProject_, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(chkNextChoose_);
  buttons->addStretch(1);
  buttons->addWidget(cmdOK_);
  buttons->addWidget(cmdCacel_);

  auto* grid = new QGridLayout(this);
  grid->addWidget(mstFilter_, 0, 0);
  grid->addLayout(schemePane, 0, 1);
  grid->addLayout(buttons, 1, 0, 1, 2);
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(1, 1);
  lvwProject_->setMinimumWidth(190);

  // The dialog sees every key before the focused control.
  installEventFilter(this);
  // Only widgets existing at this point get the filter, so finishLayout must come after every
  // condition control is built.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

// A blank model text gives no condition. Otherwise the untrimmed, escaped text is matched anywhere
// in FModel, so "A1" gives FModel Like '%A1%'.
QString FilterDialog::modelFilter(const QString& modelText) {
  if (modelText.trimmed().isEmpty()) return QString();
  return " FModel Like '%" + SqlEscape(modelText) + "%' ";
}

void FilterDialog::Load() {
  if (loaded_) return;
  loaded_ = true;
  try {
    SetFormFont(this);
  } catch (const std::exception& error) {
    // The dialog works in the platform's font as well.
    qWarning("form font not applied: %s", error.what());
  }
  // Starting with OK false makes a cancelled or closed dialog answer false from ShowModal.
  dict_ = Dictionary();
  dict_.SetValue("OK", false);
  // A store failure in fillProjectList leaves Load here; the first scheme load below is guarded.
  fillLists();
  fillProjectList();
  viewNumber_ = 0;
  applyView(0);
  QListWidgetItem* selected = lvwProject_->currentItem();
  // Loads the scheme marked current by fillProjectList, or the default when nothing is current.
  guarded([&] { loadPlan(selected ? selected->text() : kDefaultPlan); });
}

bool FilterDialog::ShowModal() {
  Load();
  Windows().RunModal(*this);
  return ToBoolean(dict_.Value("OK"));
}

// Confirms a named scheme without showing the dialog; failures here are not guarded and reach the
// caller.
void FilterDialog::ShowFinish(const QString& name) {
  Load();
  loadPlan(name);
  onOK();
}

// Returns keys, not texts: the default scheme's key is its own name, and every other key is "P"
// plus the name.
QStringList FilterDialog::ProjectKeys() const {
  QStringList keys;
  for (int i = 0; i < lvwProject_->count(); ++i)
    keys << lvwProject_->item(i)->data(Qt::UserRole).toString();
  return keys;
}

// The default scheme always comes first and stays current unless a stored scheme has status 1;
// with several such, the last one wins. A stored scheme whose trimmed name equals the default is
// skipped, so the default appears once.
void FilterDialog::fillProjectList() {
  std::vector<PlanInfo> plans = store()->GetPlanList(props(), rptId_);
  const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
  lvwProject_->clear();
  auto add = [&](const QString& text, const QString& key) {
    auto* item = new QListWidgetItem(icon, text, lvwProject_);
    item->setData(Qt::UserRole, key);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
  };
  QListWidgetItem* selected = add(kDefaultPlan, kDefaultPlan);
  for (const PlanInfo& plan : plans) {
    if (plan.plan.trimmed() == kDefaultPlan) continue;
    QListWidgetItem* item = add(plan.plan, "P" + plan.plan);
    if (plan.status == 1) selected = item;
  }
  lvwProject_->setCurrentItem(selected);
}

void FilterDialog::selectKey(const QString& key) {
  for (int i = 0; i < lvwProject_->count(); ++i)
    if (lvwProject_->item(i)->data(Qt::UserRole).toString() == key) lvwProject_->setCurrentRow(i);
}

void FilterDialog::loadPlan(const QString& name) {
  // An empty list gets a default entry first, so a current item exists.
  if (lvwProject_->count() == 0) {
    auto* item =
        new QListWidgetItem(style()->standardIcon(QStyle::SP_FileIcon), kDefaultPlan, lvwProject_);
    item->setData(Qt::UserRole, kDefaultPlan);
    lvwProject_->setCurrentItem(item);
  }
  std::vector<PlanValue> values;
  bool read = true;
  try {
    // The name is escaped before the store sees it, matching how savePlan stores it.
    values = store()->GetPlanValue(props(), rptId_, SqlEscape(name));
  } catch (const std::exception& error) {
    // Loading goes on past a failing store: the controls keep what they show.
    qWarning("scheme %s could not be read: %s", qPrintable(name), error.what());
    read = false;
  }
  // currentPlan_ is set even when reading failed, so OK still saves the default after a failed
  // load of it.
  currentPlan_ = name;
  if (read) {
    for (const Binding& binding : bindings_) {
      QVariant stored;
      // With duplicate keys the last value wins. A NULL value counts as present and empty, while
      // an absent key leaves stored invalid.
      for (const PlanValue& value : values)
        if (value.key == binding.key)
          stored = IsNull(value.value) ? QVariant(QString()) : value.value;
      setValue(binding, stored);
    }
  }
  applyRules();
}

// Gives the text saved for a control: "1" or "0" for a check box, the index for a list, yyyy-MM-dd
// for a date, and the escaped text for a line edit. Any other control saves an empty value.
QString FilterDialog::valueText(const Binding& binding) const {
  if (auto* check = qobject_cast<QCheckBox*>(binding.control))
    return check->isChecked() ? "1" : "0";
  if (auto* list = qobject_cast<QComboBox*>(binding.control))
    return QString::number(list->currentIndex());
  if (auto* date = qobject_cast<QDateEdit*>(binding.control))
    return date->date().toString("yyyy-MM-dd");
  if (auto* text = qobject_cast<QLineEdit*>(binding.control)) return SqlEscape(text->text());
  return QString();
}

// A key the scheme does not hold, or a value that does not read as the control's kind,
// gives the control's default.
void FilterDialog::setValue(const Binding& binding, const QVariant& stored) {
  // For example, a stored "5" for a three-entry list falls to the binding's default index. An
  // empty stored text for a check box does too, since it does not read as a number. A date with no
  // readable value becomes today.
  const bool present = stored.isValid();
  const QString text = present ? ToText(stored) : QString();
  bool ok = false;
  int number = text.trimmed().toInt(&ok);
  if (auto* check = qobject_cast<QCheckBox*>(binding.control)) {
    check->setChecked((present && ok) ? number != 0 : binding.defaultValue.toInt() != 0);
  } else if (auto* list = qobject_cast<QComboBox*>(binding.control)) {
    list->setCurrentIndex((present && ok && number >= 0 && number < list->count())
                              ? number
                              : binding.defaultValue.toInt());
  } else if (auto* date = qobject_cast<QDateEdit*>(binding.control)) {
    QDate value = present ? parseDate(text) : QDate();
    date->setDate(value.isValid() ? value : QDate::currentDate());
  } else if (auto* box = qobject_cast<QLineEdit*>(binding.control)) {
    box->setText(present ? SqlUnescape(text) : binding.defaultValue.toString());
  }
}

// Gives values set by code the same enabling that the instant-stock click gives.
void FilterDialog::applyRules() { DtpDate_->setEnabled(!chkInstantStock_->isChecked()); }

void FilterDialog::savePlan(const QString& name) {
  // Without a store, the save is dropped with only a log line.
  ProfileStorePtr profile;
  try {
    profile = store();
  } catch (const std::exception& error) {
    qWarning("scheme %s not saved: %s", qPrintable(name), error.what());
    return;
  }
  try {
    // The direct-entry marks are updated before the rows are written; a failure here is logged and
    // the save goes on.
    profile->UpdateNextChooseValue(props(), rptId_);
  } catch (const std::exception& error) {
    qWarning("direct-entry marks not brought up to date: %s", error.what());
  }
  QList<Dictionary> rows;
  // Writes one row per binding: report id, escaped scheme name, key and value text.
  for (const Binding& binding : bindings_) {
    Dictionary row;
    row.SetValue("RptID", rptId_);
    row.SetValue("Plan", SqlEscape(name));
    row.SetValue("Key", binding.key);
    row.SetValue("Value", valueText(binding));
    rows.append(row);
  }
  try {
    profile->SaveProfile(props(), rows);
  } catch (const std::exception& error) {
    // The store keeps the earlier version whole; the dialog goes on without a message.
    qWarning("scheme %s not saved: %s", qPrintable(name), error.what());
  }
}

// With the default selected, the user types a name; with another scheme selected, Yes overwrites
// it and No asks for a new name. A cancelled or blank answer saves nothing. An empty list saves
// the default, and typing the default's name saves over the default.
void FilterDialog::saveWithPrompt() {
  QString name;
  if (lvwProject_->count() > 0) {
    QListWidgetItem* selected = lvwProject_->currentItem();
    if (!selected) return;
    PromptRequest ask;
    ask.kind = PromptRequest::Kind::Text;
    ask.text = Txt("请输入方案名：");
    if (selected->text() == kDefaultPlan) {
      ask.title = Txt("保存方案");
      if (!Prompts().AskText(ask, name)) name.clear();
    } else {
      int answer =
          ShowPrompt(Txt("是否覆盖原方案？"), Txt(kTitle), kYesNo, PromptIcon::Information);
      if (answer == kAnswerYes) {
        name = selected->text();
      } else {
        ask.title = Txt("另存为");
        if (!Prompts().AskText(ask, name)) name.clear();
      }
    }
  } else {
    name = kDefaultPlan;
  }
  name = name.trimmed();
  if (name.isEmpty()) return;
  currentPlan_ = name;
  savePlan(name);
  try {
    fillProjectList();
  } catch (const std::exception& error) {
    qWarning("scheme list not refilled: %s", error.what());
  }
  // Reselects the saved scheme by its key, which is "P" plus the name unless it is the default.
  selectKey(name == kDefaultPlan ? kDefaultPlan : "P" + name);
}

void FilterDialog::deletePlan() {
  if (lvwProject_->count() == 0) return;
  QListWidgetItem* selected = lvwProject_->currentItem();
  if (!selected) return;
  const QString name = selected->text();
  if (name == kDefaultPlan) {
    ShowPrompt(Txt("不能删除默认方案！"), Txt(kTitle), kOkOnly, PromptIcon::Information);
    return;
  }
  if (ShowPrompt(Txt("是否要删除方案[") + name + Txt("]？"), Txt(kTitle), kYesNo,
                 PromptIcon::Information) != kAnswerYes)
    return;
  // A failing delete is only logged; the list is still refilled and reloaded.
  try {
    store()->DelPlan(props(), rptId_, SqlEscape(name));
  } catch (const std::exception& error) {
    qWarning("scheme %s not deleted: %s", qPrintable(name), error.what());
  }
  try {
    fillProjectList();
  } catch (const std::exception& error) {
    qWarning("scheme list not refilled: %s", error.what());
  }
  // After a delete, the first row (the default scheme) becomes current and its values are loaded.
  if (lvwProject_->count() > 0) lvwProject_->setCurrentRow(0);
  QListWidgetItem* current = lvwProject_->currentItem();
  loadPlan(current ? current->text() : kDefaultPlan);
}

// Clears only text boxes; check boxes, lists and the date keep their values.
void FilterDialog::clearTexts() {
  for (QLineEdit* box : txtItem_)
    if (box) box->clear();
}

// Views 0 to 3 are: large icons on a 90 by 64 grid, small icons left to right, a wrapped
// top-to-bottom list, and an unwrapped list under a header label.
void FilterDialog::applyView(int view) {
  const bool large = view == 0;
  lvwProject_->setViewMode(large ? QListView::IconMode : QListView::ListMode);
  lvwProject_->setIconSize(large ? QSize(32, 32) : QSize(16, 16));
  lvwProject_->setFlow(view == 0 || view == 1 ? QListView::LeftToRight : QListView::TopToBottom);
  lvwProject_->setWrapping(view != 3);
  lvwProject_->setGridSize(large ? QSize(90, 64) : QSize());
  lvwProject_->setWordWrap(large);
  lvwProject_->setMovement(QListView::Static);
  lvwHeader_->setVisible(view == 3);
}

void FilterDialog::ToolClick(const QString& key) {
  const QString upper = key.toUpper();
  guarded([&] {
    if (upper == "TLBSAVE") {
      saveWithPrompt();
    } else if (upper == "TLBDEL") {
      deletePlan();
    } else if (upper == "TLBCLEAR") {
      clearTexts();
    } else if (upper == "TLBVIEW") {
      viewNumber_ = viewNumber_ >= 3 ? 0 : viewNumber_ + 1;
      applyView(viewNumber_);
    }
  });
}

void FilterDialog::ViewMenuClick(int item) {
  if (item < 1 || item > 4) return;
  viewNumber_ = item - 1;
  applyView(viewNumber_);
}

void FilterDialog::onOK() {
  // Set before anything else, so a debug check arriving during OK does nothing.
  confirming_ = true;
  const auto& env = CurrentFilterEnvironment();
  QDate start = env.startDate ? env.startDate() : QDate();
  // A date before the module's start date is moved up to it, with a message, before the conditions
  // are written.
  if (start.isValid() && DtpDate_->date() < start) {
    ShowPrompt(Txt("日期不能小于启用日期!系统将自动调整成启用日期。"), Txt("Halden提示："), kOkOnly,
               PromptIcon::Information);
    DtpDate_->setDate(start);
  }
  writeConditions();
  // OK saves only the default scheme, and only while it is current; a named scheme is not
  // rewritten here.
  if (currentPlan_.trimmed() == kDefaultPlan) savePlan(kDefaultPlan);
  accept();
}

void FilterDialog::onCancel() { reject(); }

void FilterDialog::checkDebugSwitch() {
  // Runs only while the dialog is visible and not confirming. Debug level 1 confirms at once, and
  // a level that cannot be read counts as 0.
  if (confirming_ || !isVisible()) return;
  const auto& env = CurrentFilterEnvironment();
  long level = 0;
  try {
    level = env.debugLevel ? env.debugLevel() : 0;
  } catch (const std::exception&) {
    level = 0;
  }
  if (level == 1) guarded([this] { onOK(); });
}

void FilterDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Deferred to the event loop so the check runs after the dialog has finished showing.
  QTimer::singleShot(0, this, [this] { checkDebugSwitch(); });
}

void FilterDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) checkDebugSwitch();
}

bool FilterDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    focusNextChild();
    return true;
  }
  if (key->key() == Qt::Key_Escape) {
    onCancel();
    return true;
  }
  // A typed apostrophe is swallowed in any watched control, not only in the validated text boxes.
  if (key->text() == "'") return true;
  // F7 or F8 in a text box clicks the lookup button with the same index; a box without one still
  // takes the key.
  if (key->key() == Qt::Key_F7 || key->key() == Qt::Key_F8) {
    for (int i = 0; i < txtItem_.size(); ++i)
      if (txtItem_[i] && watched == txtItem_[i]) {
        if (i < cmdItem_.size() && cmdItem_[i]) cmdItem_[i]->click();
        return true;
      }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace tsq

namespace tsq {

// Opens the base-data picker for classId, starting from the box's text and the given filter. No
// answer or no returned object leaves the text as it is; otherwise takeName picks the name over
// the number. txtItem_[index] must exist.
void FilterDialog::pickInto(int index, int classId, const QString& filter, bool takeName) {
  LookupAnswerPtr answer = PickBaseData(classId, txtItem_[index]->text(), filter, 1);
  if (!answer || !answer->ReturnObject) return;
  txtItem_[index]->setText(takeName ? answer->ReturnObject->Name : answer->ReturnObject->Number);
}

}  // namespace tsq
