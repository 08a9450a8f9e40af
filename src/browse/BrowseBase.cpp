#include "browse/BrowseBase.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

#include "base/Format.h"
#include "base/Variant.h"
#include "browse/ColumnFit.h"
#include "browse/ExportSequence.h"
#include "browse/GridPrintSource.h"
#include "browse/HelpWindow.h"
#include "browse/LedgerGrid.h"
#include "browse/PrintCommands.h"
#include "browse/PrintTexts.h"
#include "browse/SearchCommands.h"
#include "browse/StockRecalculation.h"
#include "browse/TreeNodeActivation.h"
#include "browse/TreeWidgetSink.h"
#include "browse/ViewDialogs.h"
#include "detail/BaseDetail.h"
#include "entry/LoginContext.h"
#include "entry/OpLog.h"
#include "entry/Texts.h"
#include "query/ConditionSet.h"
#include "query/DataRights.h"
#include "query/ReportRequest.h"
#include "query/TreeSink.h"
#include "query/tvwBuilder.h"
#include "suite/SettingsStore.h"
#include "suite/prompt/PromptService.h"
#include "suite/prompt/WindowRunner.h"
#include "tools/frmFind.h"

namespace tsq {

qint16 BrowseBase::ItemCountPrice = 0;
qint16 BrowseBase::SecUnit = 0;

namespace {

const QString kApp = QStringLiteral("TarnStockQuery");
const QString kHelpFile = QStringLiteral("TarnV11.chm");
const QString kErrorPrefix = QStringLiteral("查询数据库时出错。原因:");

FilterDialogRunner& FilterRunner() {
  static FilterDialogRunner runner;
  return runner;
}

QString BoolText(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }

bool ReadBool(const QVariant& value, bool fallback) {
  try {
    return IsEmptyOrNull(value) ? fallback : ToBoolean(value);
  } catch (const std::exception&) {
    return fallback;
  }
}

}  // namespace

void SetFilterDialogRunner(FilterDialogRunner runner) { FilterRunner() = std::move(runner); }

BrowseBase::BrowseBase(QWidget* parent)
    : QMainWindow(parent), detail_(std::make_unique<BaseDetail>()) {
  setObjectName(QStringLiteral("BrowseBase"));
  BuildUi();
  BuildCommands();
}

BrowseBase::~BrowseBase() {
  Unload();
  // The grid asks this window for its lines; it must not outlive the provider it reaches.
  if (ldgBase_) ldgBase_->SetSource(nullptr);
}

void BrowseBase::SetFilter(const Dictionary& conditions) {
  filter_ = conditions;
  rebuildPending_ = true;
}

// ---------------------------------------------------------------------------------------------
// Widgets

void BrowseBase::BuildUi() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(2, 2, 2, 2);
  splitter_ = new QSplitter(Qt::Horizontal, central);
  splitter_->setObjectName(QStringLiteral("picSplitter"));
  // The pane edge moves on release; while dragging, a bar follows the pointer.
  splitter_->setOpaqueResize(false);
  splitter_->setChildrenCollapsible(false);
  splitter_->setHandleWidth(5);

  auto* left = new QWidget(splitter_);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->setSpacing(2);
  titleClass_ = new QLabel(left);
  titleClass_->setObjectName(QStringLiteral("SSPTitleClass"));
  titleClass_->setFrameShape(QFrame::Panel);
  titleClass_->setFrameShadow(QFrame::Sunken);
  titleClass_->setMinimumHeight(22);
  tvwBase_ = new QTreeWidget(left);
  tvwBase_->setObjectName(QStringLiteral("tvwBase"));
  tvwBase_->setHeaderHidden(true);
  leftLayout->addWidget(titleClass_);
  leftLayout->addWidget(tvwBase_);

  auto* right = new QWidget(splitter_);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->setSpacing(2);
  titleItem_ = new QLabel(right);
  titleItem_->setObjectName(QStringLiteral("SSPTitleItem"));
  titleItem_->setFrameShape(QFrame::Panel);
  titleItem_->setFrameShadow(QFrame::Sunken);
  titleItem_->setMinimumHeight(22);
  ldgBase_ = new LedgerGrid(right);
  rightLayout->addWidget(titleItem_);
  rightLayout->addWidget(ldgBase_);

  splitter_->addWidget(left);
  splitter_->addWidget(right);
  splitter_->handle(1)->installEventFilter(this);
  splitter_->setStretchFactor(0, 0);
  splitter_->setStretchFactor(1, 1);
  layout->addWidget(splitter_);
  setCentralWidget(central);

  auto* bar = new QStatusBar(this);
  bar->setObjectName(QStringLiteral("sbStatusBar"));
  status_ = new QLabel(bar);
  status_->setObjectName(QStringLiteral("Status"));
  info_ = new QLabel(bar);
  info_->setObjectName(QStringLiteral("Info"));
  passtime_ = new QLabel(bar);
  passtime_->setObjectName(QStringLiteral("Passtime"));
  bar->addWidget(status_, 1);
  bar->addWidget(info_, 2);
  bar->addPermanentWidget(passtime_);
  setStatusBar(bar);

  timer1_ = new QTimer(this);
  timer1_->setObjectName(QStringLiteral("Timer1"));
  timer1_->setSingleShot(true);
  connect(timer1_, &QTimer::timeout, this, [this] { close(); });

  sink_ = std::make_unique<TreeWidgetSink>(*tvwBase_);
  printSource_ = std::make_unique<LedgerGridPrintSource>(*ldgBase_);
  print_ = std::make_unique<PrintCommands>(
      *printSource_, this, [this](PrintSettings& settings) { SetPrintTexts(settings); });
  activation_ =
      new TreeNodeActivation(*tvwBase_, [this](QTreeWidgetItem* node) { NodeClick(node); });
  connect(ldgBase_, &LedgerGrid::SelChanged, this, [this](int line) { ShowSelectionInfo(line); });
  connect(ldgBase_, &LedgerGrid::EnterPressed, this, [this] {
    if (returnData_) Return();
  });
  connect(ldgBase_, &LedgerGrid::RowDoubleClicked, this, [this](int) {
    if (returnData_) Return();
  });
  SearchCommands::Hooks hooks;
  hooks.queryOrders = [this] { return QueryOrdersRows(); };
  hooks.querySort = [this] { return sortText_; };
  hooks.rerun = [this](const QString& sortText) { return RerunWithSort(sortText); };
  hooks.rowsChanged = [this] { UpdateCurrentTitle(); };
  search_ = std::make_unique<SearchCommands>(*detail_, *ldgBase_, std::move(hooks));
  connect(ldgBase_, &LedgerGrid::HeaderDoubleClicked, this, [this](int col) {
    try {
      search_->HeaderSort(col);
    } catch (const std::exception& e) {
      ShowError(QString::fromUtf8(e.what()));
    }
  });
  resize(960, 600);
}

QAction* BrowseBase::AddTool(const QString& key, const QString& caption, const QString& tooltip) {
  auto* action = new QAction(caption, this);
  action->setObjectName(key);
  action->setProperty("toolKey", key);
  if (!tooltip.isEmpty()) action->setToolTip(tooltip);
  connect(action, &QAction::triggered, this, [this, key] { BarList_Click(key); });
  tools_[key] = action;
  return action;
}

QAction* BrowseBase::AddMenuEntry(QMenu* menu, const QString& name, const QString& caption,
                                  const QString& key) {
  auto* action = menu->addAction(caption);
  action->setObjectName(name);
  action->setProperty("toolKey", key);
  connect(action, &QAction::triggered, this, [this, key] { BarList_Click(key); });
  menuEntries_[name] = action;
  return action;
}

void BrowseBase::BuildCommands() {
  bandTool_ = addToolBar(Txt(QStringLiteral("工具栏")));
  bandTool_->setObjectName(QStringLiteral("BandTool"));
  bandTool_->setMovable(false);
  bandTool_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  struct ToolSpec {
    const char* key;
    const char* caption;
    const char* tooltip;
    bool onBar;
  };
  const ToolSpec specs[] = {
      {"iExport", "引出", "引出报表", true},
      {"Print", "打印", "打印", true},
      {"printset", "打印设置", "打印设置", false},
      {"PrintView", "预览", "打印预览", true},
      {"Find", "搜索", "搜索", true},
      {"Sort", "排序", "排序", true},
      {"FilterInAll", "查找", "查找", true},
      {"Filter", "过滤", "过滤", true},
      {"Refresh", "刷新", "刷新", true},
      {"UpdateStock", "校对", "校对即时库存", true},
      {"Decimal", "精度", "精度", true},
      {"mnuSumDecSet", "汇总行精度设置", "", false},
      {"iHideCol", "显示/隐藏列", "显示/隐藏列", true},
      {"mnuRestorewidth", "恢复预设列宽", "", false},
      {"mnuReturnQty", "返回绝对值数量", "", false},
      {"mnuHideZero", "数量列位零不显示", "", false},
      {"mnuFont", "表格字体", "", false},
      {"mnuHelpContent", "帮助目录", "", false},
      {"Return", "返回", "返回选中的物料", true},
      {"Exit", "退出", "退出基本资料系统", true},
  };
  for (const ToolSpec& spec : specs) {
    QAction* tool = AddTool(QString::fromLatin1(spec.key), Txt(QString::fromUtf8(spec.caption)),
                            Txt(QString::fromUtf8(spec.tooltip)));
    if (spec.onBar) bandTool_->addAction(tool);
  }
  tools_["mnuReturnQty"]->setCheckable(true);
  tools_["mnuHideZero"]->setCheckable(true);

  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("BarList"));
  auto menu = [this, bar](const char* name, const char* caption) {
    QMenu* m = bar->addMenu(Txt(QString::fromUtf8(caption)));
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
  };
  QMenu* file = menu("mnuFile", "文件(&F)");
  AddMenuEntry(file, "mnuFileOut", Txt("引出(&O)..."), "iExport");
  AddMenuEntry(file, "mnuFilePrint", Txt("打印(&P)"), "Print");
  AddMenuEntry(file, "mnuFilePrintSetup", Txt("打印设置(&S)..."), "printset");
  AddMenuEntry(file, "mnuFilePreview", Txt("打印预览(&L)"), "PrintView");
  file->addSeparator();
  AddMenuEntry(file, "mnuFileClose", Txt("退出(&X)"), "Exit");
  QMenu* view = menu("mnuView", "查看(&V)");
  AddMenuEntry(view, "mnuView_Find", Txt("搜索(&F)..."), "Find");
  AddMenuEntry(view, "mnuView_Sort", Txt("排序(&S)..."), "Sort");
  AddMenuEntry(view, "mnuView_Filter", Txt("过滤(&L)"), "Filter");
  AddMenuEntry(view, "mnuViewRefresh", Txt("刷新(&R)"), "Refresh");
  view->addSeparator();
  AddMenuEntry(view, "mnuVHide", Txt("显示/隐藏列(&H)"), "iHideCol");
  AddMenuEntry(view, "mnuRestoreColWith", Txt("恢复预设列宽"), "mnuRestorewidth");
  view->addSeparator();
  AddMenuEntry(view, "mnuReturnNegNum", Txt("返回绝对值数量"), "mnuReturnQty")->setCheckable(true);
  AddMenuEntry(view, "mnuUnShowZero", Txt("数量列位零不显示"), "mnuHideZero")->setCheckable(true);
  QMenu* style = menu("mnuStyle", "格式(&O)");
  AddMenuEntry(style, "mnuiDecimal", Txt("汇总行精度设置"), "mnuSumDecSet");
  AddMenuEntry(style, "mnuSFont", Txt("表格字体(&F)..."), "mnuFont");
  QMenu* help = menu("mnuHelp", "帮助(&H)");
  AddMenuEntry(help, "mnuHelpContents", Txt("帮助手册(&C)"), "mnuHelpContent");
  AddMenuEntry(help, "mnuHelpSearchForHelpOn", Txt("搜索帮助主题(&S)..."), QString())
      ->setVisible(false);

  const bool filterWired = static_cast<bool>(FilterRunner());
  tools_["Filter"]->setEnabled(filterWired);
  menuEntries_["mnuView_Filter"]->setEnabled(filterWired);
  tools_["Return"]->setVisible(false);
}

QAction* BrowseBase::Tool(const QString& key) const {
  const auto it = tools_.find(key);
  return it == tools_.end() ? nullptr : it->second;
}

QAction* BrowseBase::MenuEntry(const QString& name) const {
  const auto it = menuEntries_.find(name);
  return it == menuEntries_.end() ? nullptr : it->second;
}

void BrowseBase::SetToggle(const QString& key, bool on) {
  // The tool and its menu entry show the same check, whichever was clicked.
  if (QAction* tool = Tool(key)) tool->setChecked(on);
  for (auto& [name, entry] : menuEntries_)
    if (entry->property("toolKey").toString() == key) entry->setChecked(on);
}

bool BrowseBase::HideZero() const { return detail_->HideZero(); }

// ---------------------------------------------------------------------------------------------
// Load and unload

AppConnectionPtr BrowseBase::Connection() const {
  if (connection_) return connection_;
  return HasConnection() ? tsq::Connection() : nullptr;
}

void BrowseBase::Load() {
  if (loaded_) return;
  loaded_ = true;
  // 1. Captions.
  setWindowTitle(
      Txt(queryType_ == 1 ? QStringLiteral("即时库存查询") : QStringLiteral("可用库存查询")));
  tools_["UpdateStock"]->setVisible(queryType_ == 1);
  // The filter dialogs may have installed themselves after this window was made.
  const bool filterWired = static_cast<bool>(FilterRunner());
  tools_["Filter"]->setEnabled(filterWired);
  menuEntries_["mnuView_Filter"]->setEnabled(filterWired);
  // 2-3. The search dialog and this window's own table of searchable fields.
  frmF_ = new frmFind(this);
  connect(frmF_, &frmFind::FindNow, this,
          [this](int fuzzy, int caseSensitive, const QString& text) {
            frmF_FindNow(fuzzy, caseSensitive, text);
          });
  connect(frmF_, &frmFind::SortNow, this, [this](const QString& text) { frmF_SortNow(text); });
  connect(frmF_, &frmFind::FilterNow, this,
          [this](int caseSensitive) { frmF_FilterNow(caseSensitive); });
  search_->ResetTable(queryType_);
  // 4. Font, provider, builder, view settings.
  AppConnectionPtr connection = Connection();
  detail_->SetConnection(connection);
  detail_->SetFormatKey(queryType_, QStringLiteral("BrowseBase"));
  ReadViewSettings();
  ldgBase_->SetGridFont(gridFont_);
  ldgBase_->SetSource(this);
  detail_->SetGrid(ldgBase_);
  detail_->dict = filter_;
  detail_->SetQueryType(queryType_);
  if (!environment_ && connection) environment_ = std::make_shared<LoginQueryEnvironment>();
  if (connection && environment_) {
    builder_ = std::make_unique<tvwBuilder>(connection, environment_);
    builder_->tvwGroup(sink_.get());
    builder_->IsBatchExpanded = ConditionInt(filter_, QStringLiteral("ExpandByBatchNo")) == 1;
  }
  // 5. Return mode.
  ldgBase_->SetOption(LedgerGrid::kOptionMultiSelect, returnData_);
  tools_["Return"]->setVisible(returnData_);
  // 6. Process-wide values of category "IC".
  if (connection) {
    ItemCountPrice = ToIntegerOr(GetSystemProfileValue("ItemCountPrice", "IC"), 0);
    SetShortNumberFlag(ToIntegerOr(GetSystemProfileValue("UseShortNumber", "IC"), 0));
    SecUnit = ToIntegerOr(GetSystemProfileValue("SecUnit", "IC"), 0);
  }
  // 7.
  firstPreviewPending_ = true;
  // 8.
  if (!builder_) {
    status_->setText(Txt(QStringLiteral("没有打开的数据库连接")));
    ShowError(Txt(QStringLiteral("没有打开的数据库连接，无法查询。")));
    return;
  }
  Rebuild();
  rebuildPending_ = false;
}

void BrowseBase::ReadViewSettings() {
  SettingsStore& settings = Settings();
  auto get = [&settings](const char* key, const QVariant& fallback) {
    try {
      return settings.GetSetting(kApp, QString::fromLatin1(key), fallback);
    } catch (const std::exception&) {
      return fallback;
    }
  };
  returnAbs_ = ReadBool(get("ISReturnNegNum", QStringLiteral("False")), false);
  SetToggle(QStringLiteral("mnuReturnQty"), returnAbs_);
  viewBy_.ShowViewBy = ReadBool(get("ShowViewBy", QVariant()), false);
  QString fontName = QStringLiteral("宋体");
  try {
    if (DictionaryPtr props = GetFontProps()) {
      const QVariant name = props->GetValue(QStringLiteral("Font.Name"), fontName);
      if (!IsEmptyOrNull(name)) fontName = ToText(name);
    }
  } catch (const std::exception&) {
  }
  viewBy_.FontName = ToText(get("CFontName", fontName));
  if (viewBy_.FontName.trimmed().isEmpty()) viewBy_.FontName = fontName;
  viewBy_.FontSize = static_cast<float>(ToDoubleOr(get("CFontSize", 9), 9));
  if (viewBy_.FontSize <= 0) viewBy_.FontSize = 9;
  viewBy_.FontBold = ReadBool(get("CFontBold", false), false);
  viewBy_.FontItalic = ReadBool(get("CFontItalic", false), false);
  storedTreeKey_ = ToText(get("tvwKey", QVariant()));
  const bool hideZero = ReadBool(get("UnShowZero", 1), true);
  SetToggle(QStringLiteral("mnuHideZero"), hideZero);
  detail_->SetHideZero(hideZero);
  detail_->SetQtyDecimal(PrecisionSetting(get("QtyDecimal", -1)));
  detail_->SetPriceDecimal(PrecisionSetting(get("PriceDecimal", -1)));
  gridFont_ = QFont(viewBy_.FontName);
  gridFont_.setPointSizeF(viewBy_.FontSize);
  gridFont_.setBold(viewBy_.FontBold);
  gridFont_.setItalic(viewBy_.FontItalic);
}

void BrowseBase::WriteViewSettings() {
  SettingsStore& settings = Settings();
  auto put = [&settings](const char* key, const QVariant& value) {
    try {
      settings.SaveSetting(kApp, QString::fromLatin1(key), value);
    } catch (const std::exception&) {
      // A store that cannot be written keeps what it had; the window still closes.
    }
  };
  put("ISReturnNegNum", BoolText(MenuEntry("mnuReturnNegNum")->isChecked()));
  put("CFontName", gridFont_.family());
  put("CFontSize", gridFont_.pointSizeF());
  put("CFontBold", BoolText(gridFont_.bold()));
  put("CFontItalic", BoolText(gridFont_.italic()));
  put("UnShowZero", BoolText(detail_->HideZero()));
  put("QtyDecimal", detail_->QtyDecimal());
  put("PriceDecimal", detail_->PriceDecimal());
}

QString BrowseBase::WidthSuffix() const {
  const QVariant perform = filter_.Value(QStringLiteral("PerformStyle"));
  return ReadBool(perform, false) ? QStringLiteral("ICItemCol") : QStringLiteral("SupplyCol");
}

void BrowseBase::SaveColumnWidths() {
  const QString suffix = WidthSuffix();
  for (int col = 1; col <= ldgBase_->Cols(); ++col) {
    try {
      Settings().SaveSetting(kApp, QString::number(col) + suffix, ldgBase_->ColWidth(col));
    } catch (const std::exception&) {
    }
  }
}

void BrowseBase::RestoreColumnWidths() {
  const QString suffix = WidthSuffix();
  for (int col = 1; col <= ldgBase_->Cols(); ++col) {
    // A column the user never sized fits its heading and the first lines (the totals line
    // included), so nothing is cut on first open; a stored width wins.
    QVariant stored;
    try {
      stored = Settings().GetSetting(kApp, QString::number(col) + suffix, QVariant());
    } catch (const std::exception&) {
    }
    const int twips = IsEmptyOrNull(stored) || !stored.isValid()
                          ? FittingColumnTwips(*ldgBase_, col)
                          : ToLongOr(stored, 1200);
    // A hidden column reads as width 0 when it was saved; it keeps a usable width for when
    // the user shows it again.
    ldgBase_->SetColWidth(col, twips > 0 ? twips : 1200);
  }
}

void BrowseBase::ResetColumnWidths() {
  for (int col = 1; col <= ldgBase_->Cols(); ++col) ldgBase_->SetColWidth(col, 1200);
}

void BrowseBase::Unload() {
  if (unloaded_ || !loaded_) return;
  unloaded_ = true;
  timer1_->stop();
  WriteViewSettings();
  SaveColumnWidths();
  if (help_) help_->close();
  emit Unloaded();
}

void BrowseBase::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // A host in test mode opens and closes the window: it closes itself on its first tick.
  if (IsTestMode()) timer1_->start(1);
}

void BrowseBase::closeEvent(QCloseEvent* event) {
  Unload();
  QMainWindow::closeEvent(event);
}

void BrowseBase::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // Both panes keep the limit from the window's edges, whatever the window's width.
  const int limit = ldgBase_->TwipsToPixels(kSplitterLimitTwips);
  splitter_->widget(0)->setMinimumWidth(limit);
  splitter_->widget(1)->setMinimumWidth(limit);
}

bool BrowseBase::eventFilter(QObject* watched, QEvent* event) {
  if (watched == splitter_->handle(1)) {
    if (event->type() == QEvent::MouseButtonPress) splitterDragging_ = true;
    if (event->type() == QEvent::MouseButtonRelease) splitterDragging_ = false;
  }
  return QMainWindow::eventFilter(watched, event);
}

int BrowseBase::TreePaneTwips() const {
  return ldgBase_->PixelsToTwips(splitter_->sizes().value(0));
}

void BrowseBase::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && returnData_) {
    Return();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_F1) {
    ShowHelp();
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Commands

void BrowseBase::BarList_Click(const QString& key) {
  try {
    if (key == QLatin1String("Exit")) {
      close();
    } else if (key == QLatin1String("Refresh")) {
      Refresh();
    } else if (key == QLatin1String("Filter")) {
      FilterAgain();
    } else if (key == QLatin1String("Return")) {
      Return();
    } else if (key == QLatin1String("mnuHideZero")) {
      const bool on = !detail_->HideZero();
      SetToggle(key, on);
      detail_->SetHideZero(on);
      ldgBase_->Redraw();
    } else if (key == QLatin1String("mnuReturnQty")) {
      returnAbs_ = !returnAbs_;
      SetToggle(key, returnAbs_);
    } else if (key == QLatin1String("mnuRestorewidth")) {
      ResetColumnWidths();
    } else if (key == QLatin1String("mnuHelpContent")) {
      ShowHelp();
    } else if (key == QLatin1String("Find")) {
      OpenFind(frmFind::kSearch);
    } else if (key == QLatin1String("Sort")) {
      OpenFind(frmFind::kSort);
    } else if (key == QLatin1String("FilterInAll")) {
      OpenFind(frmFind::kFind);
    } else if (key == QLatin1String("mnuFont")) {
      ChooseGridFont();
    } else if (key == QLatin1String("iHideCol")) {
      RunColumnDialog(*ldgBase_, *detail_, this);
    } else if (key == QLatin1String("Decimal") || key == QLatin1String("mnuSumDecSet")) {
      RunPrecisionDialog(*ldgBase_, *detail_, this);
    } else if (key == QLatin1String("UpdateStock")) {
      StockRecalculation(
          Connection(), *detail_, [this](const QString& text) { status_->setText(text); },
          [this] { Refresh(); })
          .Run();
    } else if (key == QLatin1String("iExport")) {
      ExportFromGrid(*ldgBase_, queryType_, status_);
    } else if (key == QLatin1String("Print")) {
      print_->Print();
    } else if (key == QLatin1String("PrintView")) {
      print_->Preview(firstPreviewPending_);
    } else if (key == QLatin1String("printset")) {
      print_->PageSetup();
    }
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
  }
}

void BrowseBase::SetPrintTexts(PrintSettings& settings) const {
  QTreeWidgetItem* node = tvwBase_->currentItem();
  QTreeWidgetItem* root = node;
  while (root && root->parent()) root = root->parent();
  const QDate today = environment_ ? environment_->Today() : QDate::currentDate();
  tsq::SetPrintTexts(settings, queryType_, root ? root->text(0) : QString(),
                     node ? node->text(0) : QString(), today);
}

void BrowseBase::FilterAgain() {
  if (!FilterRunner()) return;
  SaveColumnWidths();
  std::optional<Dictionary> conditions = FilterRunner()(queryType_, filter_, this);
  if (!conditions) return;
  filter_ = *conditions;
  detail_->dict = filter_;
  QApplication::processEvents();
  refreshing_ = true;
  rebuildPending_ = true;
  Rebuild();
  rebuildPending_ = false;
}

void BrowseBase::Refresh() {
  refreshing_ = true;
  if (rebuildPending_) {
    Rebuild();
    rebuildPending_ = false;
    return;
  }
  if (QTreeWidgetItem* node = tvwBase_->currentItem()) NodeClick(node);
}

void BrowseBase::OpenFind(int actionMode) {
  // Each command says "当前没有数据" under its own title when there is nothing to act on.
  if (actionMode == frmFind::kSearch) {
    // A cleared grid (a node that runs no query) has nothing to search either.
    RecordsetPtr rs = detail_->Result();
    if (!rs || rs->RecordCount() == 0 || ldgBase_->Rows() < 2) {
      ShowPrompt(Txt(QStringLiteral("当前没有数据")), Txt(QStringLiteral("Halden提示:")), kOkOnly,
                 PromptIcon::Information);
      return;
    }
  } else if (actionMode == frmFind::kSort) {
    QTreeWidgetItem* node = tvwBase_->currentItem();
    if (ConditionInt(filter_, QStringLiteral("ShowNextlevelOnly")) != 0 && node &&
        node->childCount() > 0) {
      ShowPrompt(Txt(QStringLiteral("当前没有数据")), Txt(QStringLiteral("Halden提示：")), kOkOnly,
                 PromptIcon::Information);
      return;
    }
  }
  frmF_->SetActionMode(actionMode);
  frmF_->SetFieldTable(&search_->Table());
  frmF_->Load();
  Windows().RunModal(*frmF_);
}

void BrowseBase::frmF_FindNow(int fuzzy, int caseSensitive, const QString& /*searchText*/) {
  if (!detail_->Result()) {
    frmF_->reject();
    return;
  }
  search_->FindNow(fuzzy, caseSensitive);
}

void BrowseBase::frmF_SortNow(const QString& sortText) { search_->SortNow(sortText); }

void BrowseBase::frmF_FilterNow(int caseSensitive) {
  const QString outcome = search_->FilterNow(caseSensitive);
  frmF_->SetResultText(outcome);
  status_->setText(outcome);
}

bool BrowseBase::QueryOrdersRows() const {
  for (const char* key : {"ExpandByAuxProp", "ExpandByBatchNo", "ExpandByStock"})
    if (ConditionInt(filter_, QString::fromLatin1(key)) == 1) return true;
  return false;
}

bool BrowseBase::RerunWithSort(const QString& sortText) {
  // The node the user is looking at runs again in the new order; the tree stays as it is.
  const QString previous = sortText_;
  sortText_ = sortText;
  lastQueryOk_ = false;
  if (QTreeWidgetItem* node = tvwBase_->currentItem())
    NodeClick(node);
  else
    Rebuild();
  // A query that failed in this order keeps the order it had, so the next query runs.
  if (!lastQueryOk_) sortText_ = previous;
  return lastQueryOk_;
}

void BrowseBase::UpdateCurrentTitle() {
  QTreeWidgetItem* node = tvwBase_->currentItem();
  UpdateItemTitle(node ? node->text(0) : QString(), itemTitle_);
}

void BrowseBase::ChooseGridFont() {
  PromptRequest request;
  request.kind = PromptRequest::Kind::Font;
  request.title = Txt(QStringLiteral("表格字体"));
  QFont font = gridFont_;
  if (!Prompts().AskFont(request, font)) return;
  viewBy_.FontName = font.family();
  if (font.pointSizeF() > 0) viewBy_.FontSize = static_cast<float>(font.pointSizeF());
  viewBy_.FontBold = font.bold();
  viewBy_.FontItalic = font.italic();
  gridFont_ = QFont(viewBy_.FontName);
  gridFont_.setPointSizeF(viewBy_.FontSize);
  gridFont_.setBold(viewBy_.FontBold);
  gridFont_.setItalic(viewBy_.FontItalic);
  ldgBase_->SetGridFont(gridFont_);
  ldgBase_->Redraw();
}

void BrowseBase::ShowHelp() {
  const QString topic = queryType_ == 1 ? QStringLiteral("TarnStockQuery.BrowseBase")
                                        : QStringLiteral("TarnStockQuery.BrowseBase1");
  if (help_) help_->close();
  auto* window = new HelpWindow(kHelpFile, topic, this);
  help_ = window;
  Windows().ShowModeless(*window);
}

void BrowseBase::ShowError(const QString& message) {
  ShowPrompt(message, Txt(QStringLiteral("Halden提示")), kOkOnly, PromptIcon::Warning);
}

void BrowseBase::Return() {
  returnRecordSet_ = Dictionary();
  ok_ = false;
  RecordsetPtr rs = detail_->Result();
  if (ldgBase_->Rows() < 2 || !rs) return;
  QStringList fields;
  for (int i = 0; i < rs->FieldCount(); ++i) fields << rs->Field(i).name;
  returnRecordSet_.SetValue(QStringLiteral("FieldsDesc"), fields);
  static const QStringList kAbsoluteFields{"FSecQty", "FCUUQty", "FBUQty", "FCUUQtyLock",
                                           "FBUQtyLock"};
  QVariantList rows;
  for (int line : ldgBase_->SelectedRows()) {
    // The totals line closes the grid: nothing from it on is a record.
    if (line >= ldgBase_->Rows()) break;
    const int record = line - 1;
    if (record < 1 || record > rs->RecordCount()) continue;
    rs->SetAbsolutePosition(record);
    // Subtotal rows carry the material number followed by "小计": never returned.
    if (BaseDetail::IsSubtotalNumber(rs->Value(QStringLiteral("FMaterialNumber")))) continue;
    Dictionary row;
    for (const QString& field : fields) {
      QVariant value = rs->Value(field);
      if (IsNull(value)) {
        row.SetValue(field, value);
        continue;
      }
      if (returnAbs_ && kAbsoluteFields.contains(field, Qt::CaseInsensitive))
        value = std::fabs(ToDoubleOr(value, 0));
      row.SetValue(field, ToText(value).trimmed());
    }
    rows.append(QVariant::fromValue(row));
  }
  returnRecordSet_.SetValue(QStringLiteral("Data"), rows);
  ok_ = !rows.isEmpty();
  // A picker's work is done once it returned something: the host reads the rows next.
  if (ok_) close();
}

// ---------------------------------------------------------------------------------------------
// Grid lines

QString BrowseBase::LedgerRowText(int line, qint32& colour) {
  // Asked while the grid paints: whatever goes wrong leaves the line empty.
  try {
    return line <= 1 ? detail_->TRowData(line) : detail_->DRowData(line, colour);
  } catch (const std::exception&) {
    return QString();
  }
}

QStringList BrowseBase::LedgerRowCells(int line, qint32& colour) {
  try {
    return line <= 1 ? detail_->TRowCells() : detail_->DRowCells(line, colour);
  } catch (const std::exception&) {
    return {};
  }
}

QString BrowseBase::LedgerToolTip(int line) {
  if (line <= 1)
    return Txt(QStringLiteral(
               "1.双击标题可相应排序查询结果; 2.将鼠标移动到相应的行上,就可快速地显示库存数量。")) +
           QLatin1Char('\n') + Txt(QStringLiteral("记住了吗?"));
  return ldgBase_->TextMatrix(line, 1) + QLatin1Char('|') + ldgBase_->TextMatrix(line, 2) +
         Txt(QStringLiteral("|基本库存数量:")) + ldgBase_->TextMatrix(line, 9);
}

QString BrowseBase::LedgerFormatValue(const QVariant& value) {
  return Format(value, QStringLiteral("00.00"));
}

void BrowseBase::ShowSelectionInfo(int line) {
  // The number is the first column; the quantity the base-unit stock column of the report.
  const QString qtyField =
      queryType_ == 1 ? QStringLiteral("FBUQty") : QStringLiteral("FBUStockQty");
  int qtyCol = 0;
  const auto& titles = detail_->Titles();
  for (size_t i = 0; i < titles.size(); ++i)
    if (titles[i].FieldName == qtyField) qtyCol = static_cast<int>(i) + 1;
  info_->setText(Txt(QStringLiteral("物料代码[")) + ldgBase_->TextMatrix(line, 1) +
                 Txt(QStringLiteral("]库存数量:")) + ldgBase_->TextMatrix(line, qtyCol));
}

// ---------------------------------------------------------------------------------------------
// Tree navigation

int BrowseBase::RecordTotal() const {
  const int rows = ldgBase_->Rows();
  if (rows <= 1) return 0;
  return rows - 1 - 1 - detail_->SubtotalCount();
}

QString BrowseBase::PassTimeText(double seconds) {
  if (seconds >= 1)
    return Txt(QStringLiteral("取数据时间: ")) + Format(seconds, QStringLiteral("#.00")) +
           Txt(QStringLiteral(" 秒"));
  return Txt(QStringLiteral("取数据时间: ")) + Format(seconds * 1000, QStringLiteral("#.00")) +
         Txt(QStringLiteral("毫秒"));
}

int BrowseBase::NodeIndex(QTreeWidgetItem* node) const { return sink_->IndexOf(node); }

void BrowseBase::UpdateItemTitle(const QString& nodeText, const QString& itemTitle) {
  titleItem_->setText(QStringLiteral("[") + nodeText + QStringLiteral("]  的") + itemTitle +
                      Txt(QStringLiteral("--共计：")) + QString::number(RecordTotal()) +
                      Txt(QStringLiteral("条记录")));
}

void BrowseBase::Rebuild() {
  if (!builder_) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  ldgBase_->SetRows(1);
  const int stockType = ConditionInt(filter_, QStringLiteral("StockType"));
  if (stockType >= 0 && stockType <= 2) StockTypeFilter() = StockTypeFilterFor(stockType);
  const int perform = ConditionInt(filter_, QStringLiteral("PerformStyle"));
  detail_->dict = filter_;
  detail_->ShowInfoDegree = static_cast<qint16>(perform);
  detail_->GetTitleInfo();
  for (int col = 1; col <= ldgBase_->Cols(); ++col) {
    const qint16 type = detail_->Titles()[static_cast<size_t>(col - 1)].DataType;
    ldgBase_->SetColAlignment(col, (type == TitleColumn::kNumber || type == TitleColumn::kInteger)
                                       ? (Qt::AlignRight | Qt::AlignVCenter)
                                       : (Qt::AlignLeft | Qt::AlignVCenter));
  }
  builder_->IsItemTree = perform != 0;
  // Filling the tree and choosing its first node are the window's doing, not the user's
  // moving to a node; the first node runs once, below.
  activation_->SetQuiet(true);
  const auto loud = qScopeGuard([this] { activation_->SetQuiet(false); });
  try {
    builder_->SetTreeView(filter_);
  } catch (const std::exception& e) {
    sink_->Clear();
    ShowError(Txt(kErrorPrefix) + QString::fromUtf8(e.what()));
  }
  tvwBase_->expandToDepth(0);
  QTreeWidgetItem* first = sink_->NodeAt(1);
  if (perform == 0) {
    if (first) {
      stockNodeIndex_ = 1;
      tvwBase_->setCurrentItem(first);
      NodeClick(first);
      ScrollGridHome();
    }
    currentNodeKey_ = TreeWidgetSink::Key(tvwBase_->currentItem());
    classTitle_ = Txt(QStringLiteral(" 仓库信息"));
    UpdateItemTitle(first ? first->text(0) : QString(), Txt(QStringLiteral("物料信息")));
  } else {
    if (first) {
      materialNodeIndex_ = 1;
      tvwBase_->setCurrentItem(first);
      NodeClick(first);
      ScrollGridHome();
    }
    currentNodeKey_ = TreeWidgetSink::Key(tvwBase_->currentItem());
    classTitle_ = Txt(QStringLiteral(" 物料信息"));
    if (!tvwBase_->currentItem())
      titleItem_->setText(Txt(QStringLiteral("[物料]  的仓库信息--共计：")) +
                          QString::number(RecordTotal()) + Txt(QStringLiteral("条记录")));
    else
      UpdateItemTitle(tvwBase_->currentItem()->text(0), Txt(QStringLiteral("仓库信息")));
  }
  titleClass_->setText(classTitle_);
  RestoreColumnWidths();
}

void BrowseBase::LoadMaterialChildren(QTreeWidgetItem* node) {
  const QString key = TreeWidgetSink::Key(node);
  const QString id = key.mid(2);
  bool numeric = false;
  const qlonglong parentId = id.toLongLong(&numeric);
  if (!numeric) return;
  AppConnectionPtr connection = Connection();
  if (!connection) return;
  DataRightClause rights;
  if (environment_) {
    Dictionary table;
    table.SetValue(QStringLiteral("DataTable"), QStringLiteral("t_ICItem"));
    table.SetValue(QStringLiteral("DataTableAs"), QStringLiteral("te2"));
    table.SetValue(QStringLiteral("DataField"), QStringLiteral("FItemID"));
    table.SetValue(QStringLiteral("BillTableAs"), QStringLiteral("t1"));
    table.SetValue(QStringLiteral("BillField"), QStringLiteral("FItemID"));
    const QueryEnvironmentPtr env = environment_;
    BuildDataRightCondition([env](int kind) { return env->DataRightOn(kind); },
                            env->CurrentUserId(), {table}, rights);
  }
  auto quoted = [](const QString& text) {
    QString doubled = text;
    return doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
  };
  QString sql = QStringLiteral("SELECT t1.* FROM t_ICItem t1 ");
  if (!rights.join.isEmpty()) sql += QLatin1Char(',') + rights.join;
  sql += QStringLiteral(" Where 1=1 ");
  if (ConditionInt(filter_, QStringLiteral("ShowForbidden")) == 0)
    sql += QStringLiteral(" And t1.FDeleted<>1 ");
  sql += QStringLiteral(" And t1.FParentID=") + QString::number(parentId);
  if (!rights.filter.isEmpty()) sql += QStringLiteral(" and ") + rights.filter;
  if (ConditionHasText(filter_, QStringLiteral("BItem")))
    sql += QStringLiteral(" And t1.FNumber>='") +
           quoted(ConditionText(filter_, QStringLiteral("BItem"))) + QStringLiteral("' ");
  if (ConditionHasText(filter_, QStringLiteral("EItem")))
    sql += QStringLiteral(" And t1.FNumber<='") +
           quoted(ConditionText(filter_, QStringLiteral("EItem"))) + QStringLiteral("' ");
  if (ConditionHasText(filter_, QStringLiteral("Model")))
    sql += QStringLiteral(" And t1.FModel Like '%") +
           quoted(ConditionText(filter_, QStringLiteral("Model"))) + QStringLiteral("%' ");
  sql += QStringLiteral(" Order By t1.FNumber");
  RecordsetPtr rs = connection->ExecuteWithProtect(sql);
  if (rs) {
    const int idField = rs->FieldIndex(QStringLiteral("FItemID"));
    const int shortField = rs->FieldIndex(QStringLiteral("FShortNumber"));
    const int nameField = rs->FieldIndex(QStringLiteral("FName"));
    const int modelField = rs->FieldIndex(QStringLiteral("FModel"));
    for (int row = 0; row < rs->RecordCount(); ++row) {
      auto text = [&](int field) {
        return field < 0 ? QString() : ToText(rs->ValueAt(row, field)).trimmed();
      };
      QString caption = text(shortField) + QLatin1Char('(') + text(nameField);
      const QString model = text(modelField);
      if (!model.isEmpty()) caption += QLatin1Char('/') + model;
      caption += QLatin1Char(')');
      sink_->AddNode(key, QStringLiteral("gb") + text(idField), caption, -1, QStringLiteral("1"));
    }
  }
  TreeWidgetSink::SetTag(node, QStringLiteral("1"));
}

void BrowseBase::RunNodeQuery(QTreeWidgetItem* node, const QString& key) {
  if (!builder_) return;
  // The builders take "gc0", a "gi" class key, or the bare id of a stock or material.
  const QString builderKey = BuilderNodeKey(key);
  QString sql;
  try {
    sql = queryType_ != 1 ? builder_->GetAvailSql(filter_, builderKey, sortText_, node->text(0))
                          : builder_->GetDetailSql(filter_, builderKey, sortText_);
  } catch (const std::exception& e) {
    ShowError(Txt(kErrorPrefix) + QString::fromUtf8(e.what()));
    return;
  }
  lastQueryOk_ = detail_->TakeJournalData(sql);
  search_->RowsReloaded();
}

void BrowseBase::NodeClick(QTreeWidgetItem* node) {
  if (!node) return;
  QTreeWidgetItem* root = node;
  while (root->parent()) root = root->parent();
  guard_.rootText = root->text(0);
  if (guard_.busy) return;
  const QString key = TreeWidgetSink::Key(node);
  guard_.key = key;
  guard_.busy = true;

  if (guard_.rootText == Txt(QStringLiteral("仓库"))) {
    classTitle_ = Txt(QStringLiteral(" 仓库信息"));
    itemTitle_ = Txt(QStringLiteral("物料信息"));
    stockNodeIndex_ = NodeIndex(node);
  } else if (guard_.rootText == Txt(QStringLiteral("物料"))) {
    classTitle_ = Txt(QStringLiteral(" 物料信息"));
    itemTitle_ = Txt(QStringLiteral("仓库信息"));
    const bool childMaterial = key.contains(QLatin1String("gb")) && NodeIndex(node) != 1;
    materialNodeIndex_ =
        childMaterial && node->parent() ? NodeIndex(node->parent()) : NodeIndex(node);
  }

  // The click guard keeps clicks one at a time. The window is not disabled meanwhile:
  // that would take the keyboard focus away from the tree or the grid the user is in.
  QElapsedTimer clock;
  clock.start();
  status_->setText(Txt(QStringLiteral("正在获取数据,请稍候...")));
  const qint32 log = LogStart(QStringLiteral("TarnStockQuery.BrowseBase.tvwBase_NodeClick"));
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    if (ConditionInt(filter_, QStringLiteral("PerformStyle")) != 0 &&
        TreeWidgetSink::Tag(node) == QLatin1String("0")) {
      LoadMaterialChildren(node);
      node->setExpanded(true);
    }
    bool run = false;
    if (key.contains(QLatin1String("gb"))) {
      run = true;
    } else if (key.contains(QLatin1String("gi")) || key.contains(QLatin1String("gc"))) {
      run = detail_->IsDetail(key.mid(2)) ||
            ConditionInt(filter_, QStringLiteral("ShowNextlevelOnly")) == 0;
    }
    if (run) {
      RunNodeQuery(node, key);
    } else {
      ldgBase_->SetRows(1);
      search_->RowsReloaded();
    }
  } catch (const std::exception& e) {
    ShowError(Txt(kErrorPrefix) + QString::fromUtf8(e.what()));
  }
  LogEnd(log, 0);
  detail_->sumdata();
  passtime_->setText(PassTimeText(clock.nsecsElapsed() / 1e9));
  ldgBase_->Redraw();
  UpdateItemTitle(node->text(0), itemTitle_);
  titleClass_->setText(classTitle_);
  info_->clear();
  status_->setText(Txt(QStringLiteral("就绪")));
  refreshing_ = false;
  QApplication::restoreOverrideCursor();
  guard_.busy = false;
  // Another node's rows start at their top, not where the previous node's were scrolled.
  if (key != shownKey_) ScrollGridHome();
  shownKey_ = key;
}

void BrowseBase::ScrollGridHome() {
  ldgBase_->scrollToTop();
  ldgBase_->horizontalScrollBar()->setValue(0);
}

}  // namespace tsq
