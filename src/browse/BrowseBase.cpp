/*
 * Runs the result window of a report: it builds the panes and tools, wires the tree, grid, search,
 * print and stock-card commands to a ReportRun, and turns the user's moves in the tree into node
 * queries. The constructor only builds widgets. Load runs once: it opens the report, gives the
 * grid its line source, restores the window's placement and calls Rebuild. Rebuild fills the tree
 * quietly and runs its first node through NodeClick. NodeClick runs one node at a time under
 * guard_, shows progress through BusyWork and updates the titles. Unload writes the view settings
 * and widths once, on close or destruction.
 */
#include "browse/BrowseBase.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>

#include "browse/BrowseLayout.h"
#include "browse/BusyWork.h"
#include "browse/ColumnWidths.h"
#include "browse/ExportSequence.h"
#include "browse/HelpWindow.h"
#include "browse/LedgerGrid.h"
#include "browse/LedgerGridPrintSource.h"
#include "browse/ResultLines.h"
#include "browse/SearchCommands.h"
#include "browse/StockCardCommand.h"
#include "browse/StockRecalculation.h"
#include "browse/TreeNodeActivation.h"
#include "browse/TreeWidgetSink.h"
#include "browse/WindowPlacement.h"
#include "browse/frmStockCard.h"
#include "db/BatchWatch.h"
#include "detail/BaseDetail.h"
#include "entry/LoginContext.h"
#include "entry/OpLog.h"
#include "entry/Texts.h"
#include "print/PrintCommands.h"
#include "print/PrintTexts.h"
#include "query/ConditionSet.h"
#include "report/ReportTexts.h"
#include "report/ViewSettings.h"
#include "suite/prompt/PromptService.h"
#include "suite/prompt/WindowRunner.h"
#include "tools/frmFind.h"

namespace tsq {

namespace {

// The compiled help file ShowHelp opens at the report's topic.
const QString kHelpFile = QStringLiteral("TarnV11.chm");

}  // namespace

// run_ is built in the initializer, before BuildUi, because BuildUi hands run_->Detail() to
// ResultLines and SearchCommands.
BrowseBase::BrowseBase(QWidget* parent) : QMainWindow(parent), run_(std::make_unique<ReportRun>()) {
  setObjectName(QStringLiteral("BrowseBase"));
  BuildUi();
  // BuildCommands needs ui_.grid from BuildUi, because it adds tools to the grid's context menu.
  BuildCommands();
}

BrowseBase::~BrowseBase() {
  // Unload does nothing when it already ran or when Load never ran, so a window destroyed after
  // closing writes its settings only once.
  Unload();
  // The grid asks this window for its lines; it must not outlive the provider it reaches.
  if (ui_.grid) ui_.grid->SetSource(nullptr);
}

void BrowseBase::SetFilter(const Dictionary& conditions) {
  // Only the conditions change here; the tree is rebuilt by the next Load, Refresh or FilterAgain.
  run_->SetConditions(conditions);
  rebuildPending_ = true;
}

// ---------------------------------------------------------------------------------------------
// Widgets

void BrowseBase::BuildUi() {
  ui_ = LayOutBrowsePanes(*this);
  // eventFilter watches only this handle, to track whether the user is dragging the splitter.
  ui_.splitter->handle(1)->installEventFilter(this);

  timer1_ = new QTimer(this);
  timer1_->setObjectName(QStringLiteral("Timer1"));
  timer1_->setSingleShot(true);
  // Single-shot, and started only in test mode by showEvent, so a test host sees the window open
  // and close by itself.
  connect(timer1_, &QTimer::timeout, this, [this] { close(); });

  // The filter is read through a callback, so the widths always use the conditions in force when
  // they are saved or applied, not those present at construction.
  widths_ = new ColumnWidths(*ui_.grid, [this]() -> const Dictionary& { return Filter(); });
  sink_ = std::make_unique<TreeWidgetSink>(*ui_.tree);
  // lines_ becomes the grid's source only in Load, once the report is open.
  lines_ = std::make_unique<ResultLines>(run_->Detail(), *ui_.grid);
  printSource_ = std::make_unique<LedgerGridPrintSource>(*ui_.grid);
  // Sorts and filters in memory, prints, previews and PDF files run as the window's long work.
  const LongWorkRunner longWork = [this](const LongWork& kind, const std::function<void()>& work) {
    // The one runner is shared by printing and by the search commands, so both show the same busy
    // pointer, status text and cancel.
    return BusyWork::Run(*this, *ui_.status, statusBar(), kind, work);
  };
  print_ = std::make_unique<PrintCommands>(
      *printSource_, this, [this](PrintSettings& settings) { SetPrintTexts(settings); }, longWork);
  activation_ =
      new TreeNodeActivation(*ui_.tree, [this](QTreeWidgetItem* node) { NodeClick(node); });
  connect(ui_.grid, &LedgerGrid::SelChanged, this, [this](int line) { ShowSelectionInfo(line); });
  // Enter and a double-click on a row return the picked rows only in return mode; otherwise they
  // do nothing here.
  connect(ui_.grid, &LedgerGrid::EnterPressed, this, [this] {
    if (returnData_) Return();
  });
  connect(ui_.grid, &LedgerGrid::RowDoubleClicked, this, [this](int) {
    if (returnData_) Return();
  });
  SearchCommands::Hooks hooks;
  // These hooks let SearchCommands rerun the current node in a new order (RerunWithSort) and
  // refresh the item title when the rows change.
  hooks.queryOrders = [this] { return run_->QueryOrdersRows(); };
  hooks.querySort = [this] { return run_->SortText(); };
  hooks.rerun = [this](const QString& sortText) { return RerunWithSort(sortText); };
  hooks.rowsChanged = [this] { UpdateCurrentTitle(); };
  hooks.longWork = longWork;
  search_ = std::make_unique<SearchCommands>(run_->Detail(), *ui_.grid, std::move(hooks));
  connect(ui_.grid, &LedgerGrid::HeaderDoubleClicked, this, [this](int col) {
    // A failed header sort shows a warning instead of leaving the slot with an exception.
    try {
      search_->HeaderSort(col);
    } catch (const std::exception& e) {
      ShowError(QString::fromUtf8(e.what()));
    }
  });
  // The same size RestorePlacement falls back to when nothing was stored.
  resize(960, 600);
}

bool BrowseBase::HideZero() const { return Detail().HideZero(); }

// ---------------------------------------------------------------------------------------------
// Load and unload

void BrowseBase::Load() {
  // Load runs once; a later call returns at once.
  if (loaded_) return;
  loaded_ = true;
  const int queryType = QueryType();
  setWindowTitle(ReportCaption(queryType));
  // The stock-update tool and its menu entry appear only for query type 1.
  tools_["UpdateStock"]->setVisible(queryType == 1);
  menuEntries_["mnuView_UpdateStock"]->setVisible(queryType == 1);
  // The filter dialogs may have installed themselves after this window was made.
  EnableFilterTool();
  // The search dialog and this window's own table of searchable fields.
  frmF_ = new frmFind(this);
  // The dialog is made here with this window as parent, and its three requests go to the frmF_
  // handlers.
  connect(frmF_, &frmFind::FindNow, this,
          [this](int fuzzy, int caseSensitive, const QString& text) {
            frmF_FindNow(fuzzy, caseSensitive, text);
          });
  connect(frmF_, &frmFind::SortNow, this, [this](const QString& text) { frmF_SortNow(text); });
  connect(frmF_, &frmFind::FilterNow, this,
          [this](int caseSensitive) { frmF_FilterNow(caseSensitive); });
  search_->ResetTable(queryType);
  // The report with its view settings, the grid and the tree.
  run_->Open(ui_.grid);
  // The view settings come from the opened report, so they are applied after Open; the grid's line
  // source follows.
  ApplyViewSettings();
  ui_.grid->SetSource(lines_.get());
  run_->OpenTree(sink_.get());
  // Where the user left this report's window last time.
  RestorePlacement(*this, PlacementKey(), QSize(960, 600), ui_.splitter);
  // Return mode.
  ui_.grid->SetOption(LedgerGrid::kOptionMultiSelect, returnData_);
  // In return mode the grid also allows several selected rows (set just above) for Return to pick.
  tools_["Return"]->setVisible(returnData_);
  // The first preview of this window starts from the page set-up.
  firstPreviewPending_ = true;
  // With no connection, the window shows the status text and a warning and builds no tree;
  // rebuildPending_ keeps its value.
  if (!run_->Ready()) {
    ui_.status->setText(Txt(QStringLiteral("没有打开的数据库连接")));
    ShowError(Txt(QStringLiteral("没有打开的数据库连接，无法查询。")));
    return;
  }
  Rebuild();
  rebuildPending_ = false;
}

void BrowseBase::ApplyViewSettings() {
  const ViewSettings& view = run_->View();
  SetToggle(QStringLiteral("mnuReturnQty"), view.returnAbsolute);
  SetToggle(QStringLiteral("mnuHideZero"), view.hideZero);
  // gridFont_ holds the font as the view answers it, which the grid and the font chooser start
  // from.
  gridFont_ = view.Font();
  ui_.grid->SetGridFont(gridFont_);
}

void BrowseBase::ResetColumnWidths() { widths_->Preset(); }

void BrowseBase::AutoFitColumns() { widths_->FitAll(); }

QString BrowseBase::PlacementKey() const {
  return ReportPlacementKey(QueryType(), run_->Environment());
}

void BrowseBase::Unload() {
  // loaded_ and unloaded_ together make this run once, and only after Load.
  if (unloaded_ || !loaded_) return;
  unloaded_ = true;
  timer1_->stop();
  // The view settings, with the toggles changed through the menus, are written first, then the
  // user's column widths.
  run_->ViewToStore().Write();
  widths_->Save();
  // A window that never showed has no place of its own to keep.
  if (isVisible()) SavePlacement(*this, PlacementKey(), ui_.splitter);
  if (help_) help_->close();
  // Emitted once, at the end of the one Unload that runs.
  emit Unloaded();
}

void BrowseBase::showEvent(QShowEvent* event) {
  // The deferred KeepOnScreen and the test-mode timer follow the base handling, so the frame
  // exists when they run.
  QMainWindow::showEvent(event);
  // The window manager's frame is known once the window shows: the whole frame goes on screen.
  QTimer::singleShot(0, this, [this] { KeepOnScreen(*this); });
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
  const int limit = ui_.grid->TwipsToPixels(kSplitterLimitTwips);
  ui_.splitter->widget(0)->setMinimumWidth(limit);
  ui_.splitter->widget(1)->setMinimumWidth(limit);
}

bool BrowseBase::eventFilter(QObject* watched, QEvent* event) {
  // Only handle 1 is watched; a press sets the dragging flag and a release clears it, and the
  // event always goes on to the base filter.
  if (watched == ui_.splitter->handle(1)) {
    if (event->type() == QEvent::MouseButtonPress) splitterDragging_ = true;
    if (event->type() == QEvent::MouseButtonRelease) splitterDragging_ = false;
  }
  return QMainWindow::eventFilter(watched, event);
}

int BrowseBase::TreePaneTwips() const {
  // The first pane's pixel width in twips; value(0) answers 0 when the splitter has no sizes.
  return ui_.grid->PixelsToTwips(ui_.splitter->sizes().value(0));
}

void BrowseBase::keyPressEvent(QKeyEvent* event) {
  // Enter returns only in return mode; F1 opens help; Escape closes only with no modifier held.
  // Any other key goes to the base handler.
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
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Commands

void BrowseBase::ToggleHideZero() {
  // The new state is the opposite of the detail's current one; only a redraw follows, with no
  // query.
  const bool on = !Detail().HideZero();
  SetToggle(QStringLiteral("mnuHideZero"), on);
  Detail().SetHideZero(on);
  ui_.grid->Redraw();
}

void BrowseBase::ToggleReturnAbsolute() {
  // The flag is changed in the view in place; Unload writes it with the other view settings.
  bool& absolute = run_->View().returnAbsolute;
  absolute = !absolute;
  SetToggle(QStringLiteral("mnuReturnQty"), absolute);
}

void BrowseBase::Export() {
  ExportFromGrid(*ui_.grid, QueryType(), *this, *ui_.status, statusBar());
}

void BrowseBase::PrintPreview() { print_->Preview(firstPreviewPending_); }

frmStockCard* BrowseBase::OpenStockCard() {
  // The card is for the grid's current line among the rows of the node shownKey_ names.
  frmStockCard* card =
      tsq::OpenStockCard(*run_, ui_.grid->Row(), ui_.grid->Rows(), shownKey_, this);
  // Bill double-clicks on the card are passed on through this window's BillActivated signal.
  if (card) connect(card, &frmStockCard::BillActivated, this, &BrowseBase::BillActivated);
  return card;
}

void BrowseBase::RecalculateStock() {
  // Progress texts go to the status label, and the node is shown again through Refresh when the
  // recalculation ends.
  StockRecalculation(
      run_->Connection(), Detail(), [this](const QString& text) { ui_.status->setText(text); },
      [this] { Refresh(); })
      .Run();
}

void BrowseBase::SetPrintTexts(PrintSettings& settings) const {
  // The root of the current node and the node itself give the print texts; today comes from the
  // environment, or the system date when there is none.
  QTreeWidgetItem* node = ui_.tree->currentItem();
  QTreeWidgetItem* root = node;
  while (root && root->parent()) root = root->parent();
  const QueryEnvironmentPtr environment = run_->Environment();
  const QDate today = environment ? environment->Today() : QDate::currentDate();
  tsq::SetPrintTexts(settings, QueryType(), root ? root->text(0) : QString(),
                     node ? node->text(0) : QString(), today);
}

void BrowseBase::FilterAgain() {
  // Without an installed runner the command does nothing; a cancelled dialog also leaves the
  // report as it was.
  if (!InstalledFilterDialogRunner()) return;
  // The user's widths are saved before the dialog, so the Apply at the end of Rebuild uses them.
  widths_->Save();
  std::optional<Dictionary> conditions = InstalledFilterDialogRunner()(QueryType(), Filter(), this);
  if (!conditions) return;
  run_->SetConditions(*conditions);
  // Pending events run once before the long rebuild, so the closed dialog's area repaints.
  QApplication::processEvents();
  refreshing_ = true;
  rebuildPending_ = true;
  Rebuild();
  rebuildPending_ = false;
}

void BrowseBase::Refresh() {
  // A pending rebuild takes the place of the node query; otherwise the current node runs again,
  // and with no current node nothing runs.
  refreshing_ = true;
  if (rebuildPending_) {
    Rebuild();
    rebuildPending_ = false;
    return;
  }
  if (QTreeWidgetItem* node = ui_.tree->currentItem()) NodeClick(node);
}

void BrowseBase::OpenFind(int actionMode) {
  QTreeWidgetItem* node = ui_.tree->currentItem();
  // The last argument is true only when the ShowNextlevelOnly condition is nonzero and the current
  // node has children.
  search_->OpenDialog(*frmF_, actionMode,
                      ConditionInt(Filter(), QStringLiteral("ShowNextlevelOnly")) != 0 && node &&
                          node->childCount() > 0);
}

void BrowseBase::frmF_FindNow(int fuzzy, int caseSensitive, const QString& /*searchText*/) {
  // With no result to search, the dialog is rejected.
  if (!Detail().Result()) {
    frmF_->reject();
    return;
  }
  search_->FindNow(fuzzy, caseSensitive);
}

void BrowseBase::frmF_SortNow(const QString& sortText) { search_->SortNow(sortText); }

void BrowseBase::frmF_FilterNow(int caseSensitive) {
  const QString outcome = search_->FilterNow(caseSensitive);
  frmF_->SetResultText(outcome);
  ui_.status->setText(outcome);
}

bool BrowseBase::RerunWithSort(const QString& sortText) {
  // The node the user is looking at runs again in the new order; the tree stays as it is.
  const QString previous = run_->SortText();
  run_->SetSortText(sortText);
  // lastQueryOk_ is cleared first, so a NodeClick that returns early (busy, or no connection)
  // counts as a failed query.
  lastQueryOk_ = false;
  if (QTreeWidgetItem* node = ui_.tree->currentItem())
    NodeClick(node);
  else
    Rebuild();
  // A query that failed in this order keeps the order it had, so the next query runs.
  if (!lastQueryOk_) run_->SetSortText(previous);
  // For example, a sort that fails puts the previous sort text back and answers false to
  // SearchCommands.
  return lastQueryOk_;
}

void BrowseBase::UpdateCurrentTitle() {
  QTreeWidgetItem* node = ui_.tree->currentItem();
  // An empty text when no node is current.
  UpdateItemTitle(node ? node->text(0) : QString(), itemTitle_);
}

void BrowseBase::ChooseGridFont() {
  PromptRequest request;
  request.kind = PromptRequest::Kind::Font;
  request.title = Txt(QStringLiteral("表格字体"));
  QFont font = gridFont_;
  // A cancelled font chooser changes nothing.
  if (!Prompts().AskFont(request, font)) return;
  run_->View().SetFont(font);
  // The font is read back from the view, so the grid gets the font as the view stores it.
  gridFont_ = run_->View().Font();
  ui_.grid->SetGridFont(gridFont_);
  ui_.grid->Redraw();
}

void BrowseBase::ShowHelp() {
  // Only one help window at a time; help_ is a QPointer, so it is null once that window is gone.
  if (help_) help_->close();
  auto* window = new HelpWindow(kHelpFile, ReportHelpTopic(QueryType()), this);
  help_ = window;
  Windows().ShowModeless(*window);
}

void BrowseBase::ShowError(const QString& message) {
  ShowPrompt(message, Txt(QStringLiteral("Halden提示")), kOkOnly, PromptIcon::Warning);
}

void BrowseBase::Return() {
  // The picked rows come from the grid's selection; ok_ is true only when their "Data" list is not
  // empty, and otherwise the window stays open.
  returnRecordSet_ = run_->PickRows(ui_.grid->SelectedRows(), ui_.grid->Rows());
  ok_ = !returnRecordSet_.Value(QStringLiteral("Data")).toList().isEmpty();
  // A picker's work is done once it returned something: the host reads the rows next.
  if (ok_) close();
}

void BrowseBase::ShowSelectionInfo(int line) {
  ui_.info->setText(lines_->SelectionInfo(line, QueryType()));
}

// ---------------------------------------------------------------------------------------------
// Tree navigation

int BrowseBase::RecordTotal() const { return run_->RecordTotal(ui_.grid->Rows()); }

// The node's index in the sink's order, which Rebuild starts at 1 for the first node.
int BrowseBase::NodeIndex(QTreeWidgetItem* node) const { return sink_->IndexOf(node); }

void BrowseBase::UpdateItemTitle(const QString& nodeText, const QString& itemTitle) {
  ui_.titleItem->setText(ReportRun::ItemTitleText(nodeText, itemTitle, RecordTotal()));
}

void BrowseBase::Rebuild() {
  // Without a connection nothing is rebuilt; the wait cursor is restored by the scope guard on
  // every way out.
  if (!run_->Ready()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  ui_.grid->SetRows(1);
  const int perform = ConditionInt(Filter(), QStringLiteral("PerformStyle"));
  run_->PrepareColumns();
  const QList<Qt::Alignment> alignments = ColumnAlignments(Detail());
  // Columns are counted from 1 and the alignment list from 0, so the list needs one entry for each
  // grid column.
  for (int col = 1; col <= ui_.grid->Cols(); ++col)
    ui_.grid->SetColAlignment(col, alignments[col - 1]);
  // Filling the tree and choosing its first node are the window's doing, not the user's
  // moving to a node; the first node runs once, below.
  activation_->SetQuiet(true);
  // The guard restores activation when Rebuild ends, so the direct NodeClick below runs while
  // activation is still quiet.
  const auto loud = qScopeGuard([this] { activation_->SetQuiet(false); });
  try {
    run_->BuildTree();
  } catch (const std::exception& e) {
    // A failed tree build leaves an empty tree and a warning; NodeAt(1) then has no node, so no
    // first node runs.
    sink_->Clear();
    ShowError(QueryErrorText(QString::fromUtf8(e.what())));
  }
  ui_.tree->expandToDepth(0);
  QTreeWidgetItem* first = sink_->NodeAt(1);
  if (first) {
    (perform == 0 ? stockNodeIndex_ : materialNodeIndex_) = 1;
    // With PerformStyle 0 the first node counts as the stock tree's node, otherwise as the
    // material tree's, at index 1.
    ui_.tree->setCurrentItem(first);
    NodeClick(first);
    ScrollGridHome();
  }
  QTreeWidgetItem* current = ui_.tree->currentItem();
  // The key of whatever node is current once the build is done, which may differ from the first
  // node.
  currentNodeKey_ = TreeWidgetSink::Key(current);
  const QString firstText = first ? first->text(0) : QString();
  const QString currentText = current ? current->text(0) : QString();
  const TreeTitles titles = TitlesAfterBuild(perform == 0, first ? &firstText : nullptr,
                                             current ? &currentText : nullptr);
  UpdateItemTitle(titles.nodeText, titles.itemTitle);
  classTitle_ = titles.classTitle;
  ui_.titleClass->setText(classTitle_);
  // The stored widths go on after the first node's rows are in the grid.
  widths_->Apply();
}

void BrowseBase::RunNodeQuery(QTreeWidgetItem* node, const QString& key) {
  if (!run_->Ready()) return;
  try {
    // When RunNode throws, lastQueryOk_ keeps the value it had before the call.
    lastQueryOk_ = run_->RunNode(key, node->text(0));
  } catch (const std::exception& e) {
    ShowError(QueryErrorText(QString::fromUtf8(e.what())));
    return;
  }
  // A stopped query left the rows (and any filter on them) as they were.
  if (!lastQueryOk_ && BatchWatch::StoppedHere()) return;
  // Only after new rows does the search component drop what it held for the old rows.
  search_->RowsReloaded();
}

void BrowseBase::NodeClick(QTreeWidgetItem* node) {
  if (!node) return;
  QTreeWidgetItem* root = node;
  while (root->parent()) root = root->parent();
  // The root text is stored even when a click is turned away as busy.
  guard_.rootText = root->text(0);
  if (guard_.busy) return;
  const QString key = TreeWidgetSink::Key(node);
  guard_.key = key;
  guard_.busy = true;

  // Which tree the node belongs to follows from its root text and the current titles, and chooses
  // which node index is kept.
  const ReportRun::Tree tree = ReportRun::NodeTitles(guard_.rootText, classTitle_, itemTitle_);
  if (tree == ReportRun::Tree::kStock) {
    stockNodeIndex_ = NodeIndex(node);
  } else if (tree == ReportRun::Tree::kMaterial) {
    // For example, a node at index 5 whose key contains "gb" under a parent at index 3 keeps 3;
    // the first node keeps its own index.
    const bool childMaterial = key.contains(QLatin1String("gb")) && NodeIndex(node) != 1;
    materialNodeIndex_ =
        childMaterial && node->parent() ? NodeIndex(node->parent()) : NodeIndex(node);
  }

  // The click guard keeps clicks one at a time. The window is not disabled meanwhile:
  // that would take the keyboard focus away from the tree or the grid the user is in.
  QElapsedTimer clock;
  // The clock covers the whole node click, material children included, for the time shown in
  // passtime.
  clock.start();
  // The log handle is closed by LogEnd after the query, on success or failure.
  const qint32 log = LogStart(QStringLiteral("TarnStockQuery.BrowseBase.tvwBase_NodeClick"));
  // Busy pointer, rows so far and time taken, and 取消 while the node's query runs.
  auto work = std::make_unique<BusyWork>(*this, *ui_.status, statusBar(),
                                         Txt(QStringLiteral("正在获取数据,请稍候")));
  // work must live until the query is done; Cancelled is read before it is destroyed below.
  try {
    // Material children are added the first time a tagged node is clicked; the tag becomes "1"
    // only when children were added, so a later click tries again otherwise.
    if (ConditionInt(Filter(), QStringLiteral("PerformStyle")) != 0 &&
        TreeWidgetSink::Tag(node) == QLatin1String("0")) {
      if (run_->AddMaterialChildren(key)) TreeWidgetSink::SetTag(node, QStringLiteral("1"));
      node->setExpanded(true);
    }
    if (run_->NodeRuns(key)) {
      RunNodeQuery(node, key);
    } else {
      // A node that runs no query shows an emptied grid of one row.
      ui_.grid->SetRows(1);
      search_->RowsReloaded();
    }
  } catch (const std::exception& e) {
    // A failed query shows its error and goes on to the normal end, so the titles update and the
    // guard is released.
    ShowError(QueryErrorText(QString::fromUtf8(e.what())));
  }
  LogEnd(log, 0);
  const bool cancelled = work->Cancelled();
  work.reset();
  // After a cancel the sums, titles and time are skipped; KeepShownNode releases the guard
  // instead.
  if (cancelled) {
    KeepShownNode();
    return;
  }
  Detail().sumdata();
  // Nanoseconds to seconds: 1,500,000,000 ns gives 1.5.
  ui_.passtime->setText(PassTimeText(clock.nsecsElapsed() / 1e9));
  ui_.grid->Redraw();
  UpdateItemTitle(node->text(0), itemTitle_);
  ui_.titleClass->setText(classTitle_);
  ui_.info->clear();
  ui_.status->setText(Txt(QStringLiteral("就绪")));
  refreshing_ = false;
  // The guard is released only here or in KeepShownNode.
  guard_.busy = false;
  // Another node's rows start at their top, not where the previous node's were scrolled.
  if (key != shownKey_) ScrollGridHome();
  // Another node's rows scroll home; the same node run again keeps its scroll position.
  shownKey_ = key;
}

void BrowseBase::KeepShownNode() {
  // A stopped query changed nothing: the rows, the titles and the node they belong to stay.
  refreshing_ = false;
  guard_.busy = false;
  ui_.status->setText(Txt(QStringLiteral("查询已取消")));
  activation_->SetQuiet(true);
  for (QTreeWidgetItemIterator it(ui_.tree); *it; ++it)
    if (TreeWidgetSink::Key(*it) == shownKey_) {
      ui_.tree->setCurrentItem(*it);
      break;
    }
  activation_->SetQuiet(false);
}

void BrowseBase::ScrollGridHome() {
  // Rows scroll to the top and the horizontal scroll bar goes to its start.
  ui_.grid->scrollToTop();
  ui_.grid->horizontalScrollBar()->setValue(0);
}

}  // namespace tsq
