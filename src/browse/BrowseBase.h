#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "base/Dictionary.h"
#include "browse/BrowseLayout.h"
#include "browse/FilterDialogRunner.h"
#include "db/AppConnection.h"
#include "query/QueryEnvironment.h"
#include "report/ReportRun.h"

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace tsq {

class BaseDetail;
class ColumnWidths;
class LedgerGrid;
class SearchCommands;
class frmFind;
class frmStockCard;
class LedgerGridPrintSource;
class PrintCommands;
struct PrintSettings;
class TreeNodeActivation;
class TreeWidgetSink;
class ResultLines;

// The result window of both reports: the classification tree on the left, the ledger grid of
// the selected node on the right, tool bar, menus, status bar and the saved view settings.
// In return mode it is a picker that hands the chosen rows back (ReturnRecordSet). The
// report itself (conditions, tree, node queries, titles, picked rows, view settings) runs in
// a ReportRun; the window wires its tree, grid and tools to it.
class BrowseBase : public QMainWindow {
  Q_OBJECT
 public:
  explicit BrowseBase(QWidget* parent = nullptr);
  ~BrowseBase() override;

  int QueryType() const { return run_->QueryType(); }
  void SetQueryType(int queryType) { run_->SetQueryType(queryType); }
  const Dictionary& Filter() const { return run_->Conditions(); }
  void SetFilter(const Dictionary& conditions);
  bool ReturnData() const { return returnData_; }
  void SetReturnData(bool on) { returnData_ = on; }
  const Dictionary& ReturnRecordSet() const { return returnRecordSet_; }
  QVariant OK() const { return QVariant(ok_); }

  // The connection the window queries (the login's unless set before Load) and the login
  // values the builders read (from the connection unless set before Load).
  void SetConnection(AppConnectionPtr connection) { run_->SetConnection(std::move(connection)); }
  void SetQueryEnvironment(QueryEnvironmentPtr environment) {
    run_->SetEnvironment(std::move(environment));
  }

  // Load sequence: captions, view settings, grid and provider set-up, tree and first node.
  void Load();
  // Writes the view settings and column widths and releases what the window holds. Runs once,
  // on close or destruction.
  void Unload();

  // A click on a tool of the tool bar or the menu, by tool key (BrowseTools).
  void BarList_Click(const QString& key);
  void Refresh();
  void Return();
  void ShowHelp();
  void ResetColumnWidths();
  // Every column fitted to its texts again, the stored widths forgotten.
  void AutoFitColumns();
  // The report's condition set through its filter dialog again, and the report rebuilt.
  void FilterAgain();
  void ToggleHideZero();
  void ToggleReturnAbsolute();
  // Recalculates the instant stock and shows the node again.
  void RecalculateStock();
  // The grid to a file through the export component.
  void Export();
  // The print preview (the first one of a window starts from the page set-up).
  void PrintPreview();
  // 联查: the stock card of the grid's current line in a window of its own; answers it, or
  // nullptr when there is none (the user was told why).
  frmStockCard* OpenStockCard();

  // Search, sort and filter: open the dialog in a mode (0 search, 1 sort, 3 find), and the
  // dialog's requests.
  void OpenFind(int actionMode);
  void frmF_FindNow(int fuzzy, int caseSensitive, const QString& searchText);
  void frmF_SortNow(const QString& sortText);
  void frmF_FilterNow(int caseSensitive);
  // The grid font through the font chooser.
  void ChooseGridFont();

  // Node click handling for a tree node.
  void NodeClick(QTreeWidgetItem* node);
  // Rebuilds the tree from the condition set and runs its first node.
  void Rebuild();

  ReportRun& Run() const { return *run_; }
  BaseDetail& Detail() const { return run_->Detail(); }
  SearchCommands& Search() const { return *search_; }
  frmFind* FindDialog() const { return frmF_; }
  LedgerGrid& Grid() const { return *ui_.grid; }
  QTreeWidget& Tree() const { return *ui_.tree; }
  // Print, preview, page setup and PDF of the grid.
  PrintCommands& Printing() const { return *print_; }
  bool FirstPreviewPending() const { return firstPreviewPending_; }
  QAction* Tool(const QString& key) const;
  QAction* MenuEntry(const QString& name) const;
  QString SortText() const { return run_->SortText(); }
  bool HideZero() const;
  bool ReturnAbsolute() const { return run_->View().returnAbsolute; }
  const QFont& GridFont() const { return gridFont_; }
  int StockNodeIndex() const { return stockNodeIndex_; }
  int MaterialNodeIndex() const { return materialNodeIndex_; }
  QString CurrentNodeKey() const { return currentNodeKey_; }
  QString StoredTreeKey() const { return run_->View().treeKey; }
  // Number of records the title counts (data rows without subtotal and total rows).
  int RecordTotal() const;
  bool SplitterDragging() const { return splitterDragging_; }
  // Tree pane width in twips.
  int TreePaneTwips() const;
  // The limit the splitter keeps from either edge of the window.
  static constexpr int kSplitterLimitTwips = 1680;

  // "取数据时间: ..." for an elapsed time in seconds.
  static QString PassTimeText(double seconds) { return ReportRun::PassTimeText(seconds); }

 signals:
  void Unloaded();
  // A bill line of one of the window's stock cards was double-clicked: for the host.
  void BillActivated(int billId, int tranType);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using Command = void (*)(BrowseBase&);

  void BuildUi();
  void BuildCommands();
  void BuildMenus();
  QAction* AddTool(const QString& key, const QString& caption, const QString& tooltip,
                   Command command);
  QAction* AddMenuEntry(QMenu* menu, const QString& name, const QString& caption,
                        const QString& key);
  void SetToggle(const QString& key, bool on);
  // The Filter tool and menu entry work once the filter dialogs installed their runner.
  void EnableFilterTool();
  void ApplyViewSettings();
  void SetPrintTexts(PrintSettings& settings) const;
  void RunNodeQuery(QTreeWidgetItem* node, const QString& key);
  bool RerunWithSort(const QString& sortText);
  void UpdateCurrentTitle();
  void ShowSelectionInfo(int line);
  void ShowError(const QString& message);
  void UpdateItemTitle(const QString& nodeText, const QString& itemTitle);
  int NodeIndex(QTreeWidgetItem* node) const;
  // The grid back at its first row and column, as a new result starts.
  void ScrollGridHome();
  // After a query the user stopped: the node whose rows the grid shows is current again.
  void KeepShownNode();
  // The settings key of this report's window for the login's user.
  QString PlacementKey() const;

  std::unique_ptr<ReportRun> run_;
  bool returnData_ = false;
  Dictionary returnRecordSet_;
  bool ok_ = false;
  // The grid font of the view settings, as the grid was given it.
  QFont gridFont_;
  bool rebuildPending_ = false;
  bool refreshing_ = false;
  bool firstPreviewPending_ = false;
  bool splitterDragging_ = false;
  bool loaded_ = false;
  bool unloaded_ = false;
  int stockNodeIndex_ = 0;
  int materialNodeIndex_ = 0;
  QString currentNodeKey_;
  QString classTitle_;
  QString itemTitle_;
  struct ClickGuard {
    QString key;
    QString rootText;
    bool busy = false;
  } guard_;

  std::unique_ptr<TreeWidgetSink> sink_;
  std::unique_ptr<ResultLines> lines_;
  std::unique_ptr<SearchCommands> search_;
  frmFind* frmF_ = nullptr;
  bool lastQueryOk_ = false;
  std::unique_ptr<LedgerGridPrintSource> printSource_;
  std::unique_ptr<PrintCommands> print_;

  QToolBar* bandTool_ = nullptr;
  BrowsePanes ui_;
  // The user's column widths and the fitting of the others (owned by the grid).
  ColumnWidths* widths_ = nullptr;
  QTimer* timer1_ = nullptr;
  std::map<QString, QAction*> tools_;
  std::map<QString, Command> commands_;
  std::map<QString, QAction*> menuEntries_;
  QPointer<QWidget> help_;
  // Runs a node when the user moves to it by mouse or keyboard.
  TreeNodeActivation* activation_ = nullptr;
  // Key of the node whose rows the grid shows.
  QString shownKey_;
};

}  // namespace tsq
