/*
 * Provides the database-backed look-up windows: a search-and-list dialog plus the SQL builders and
 * entry points that feed it. Each look-up builds a function from search text to SQL, runs it once
 * up front, then hands a loader to a LookupWindow that re-runs it as the user types. The window
 * keeps every requested field of each row on the row's first cell, so columns beyond the visible
 * titles (such as FItemID) travel to the pick unseen. The picked values are turned into a
 * LookupAnswer or a one-row Recordset, and both come out empty when the user cancels.
 */
#include "suite/lookup/DbLookups.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

#include "base/SqlQuote.h"
#include "base/Variant.h"
#include "suite/prompt/WindowRunner.h"

namespace tsq {

// Each %, _ or [ is wrapped in brackets so LIKE matches it literally: "a_b" becomes "a[_]b", and
// the pattern "%a[_]b%" is passed to SqlQuote.
QString ContainsPattern(const QString& text) {
  QString escaped;
  for (QChar c : text) {
    if (c == '%' || c == '_' || c == '[')
      escaped += QStringLiteral("[") + c + "]";
    else
      escaped += c;
  }
  return SqlQuote("%" + escaped + "%");
}

LookupWindow::LookupWindow(const QString& caption, QStringList fields, QStringList titles,
                           Loader load, const QString& search, QWidget* parent)
    : QDialog(parent), fields_(std::move(fields)), load_(std::move(load)) {
  setObjectName("frmLookup");
  setWindowTitle(caption);
  txtSearch_ = new QLineEdit(search, this);
  txtSearch_->setObjectName("txtSearch");
  txtSearch_->setPlaceholderText(QStringLiteral("代码、名称或助记码"));
  lvwList_ = new QTableWidget(this);
  lvwList_->setObjectName("lvwList");
  lvwList_->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvwList_->setSelectionMode(QAbstractItemView::SingleSelection);
  lvwList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvwList_->verticalHeader()->hide();
  lvwList_->setColumnCount(titles.size());
  lvwList_->setHorizontalHeaderLabels(titles);
  lvwList_->horizontalHeader()->setStretchLastSection(true);
  cmdOK_ = new QPushButton(QStringLiteral("确定(&O)"), this);
  cmdOK_->setObjectName("cmdOK");
  cmdCancel_ = new QPushButton(QStringLiteral("取消(&C)"), this);
  cmdCancel_->setObjectName("cmdCancel");

  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(new QLabel(QStringLiteral("查找:"), this));
  searchRow->addWidget(txtSearch_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdOK_);
  buttons->addWidget(cmdCancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(searchRow);
  layout->addWidget(lvwList_, 1);
  layout->addLayout(buttons);
  resize(560, 420);

  // The list follows the search box after a short pause in typing.
  auto* delay = new QTimer(this);
  delay->setSingleShot(true);
  delay->setInterval(250);
  connect(delay, &QTimer::timeout, this, &LookupWindow::Reload);
  connect(txtSearch_, &QLineEdit::textEdited, delay, qOverload<>(&QTimer::start));
  connect(lvwList_, &QTableWidget::cellDoubleClicked, this, [this] { pick(); });
  connect(cmdOK_, &QPushButton::clicked, this, [this] { pick(); });
  connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
  txtSearch_->installEventFilter(this);
  lvwList_->installEventFilter(this);
  // The first reload fills the list for the initial search text before the window is shown.
  Reload();
}

void LookupWindow::Reload() {
  // Clearing first drops the previous rows, so an empty or null result leaves an empty list.
  lvwList_->setRowCount(0);
  RecordsetPtr rows;
  try {
    rows = load_(txtSearch_->text());
  } catch (const std::exception& error) {
    // The failure becomes one row in column 0 with no flags, so it cannot be selected, and it has
    // no UserRole data, so pick() ignores it.
    lvwList_->setRowCount(1);
    auto* item = new QTableWidgetItem(QString::fromUtf8(error.what()));
    item->setFlags(Qt::NoItemFlags);
    lvwList_->setItem(0, 0, item);
    return;
  }
  if (!rows) return;
  lvwList_->setRowCount(rows->RecordCount());
  int row = 0;
  for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext(), ++row) {
    QVariantList values;
    // Values are read for every field, including fields with no title column, and are kept whole
    // on column 0 for pick().
    for (const QString& field : fields_) values << rows->Value(field);
    // Columns stop at whichever is shorter, the titles or the fields, so extra fields stay hidden.
    for (int column = 0; column < lvwList_->columnCount() && column < values.size(); ++column) {
      auto* item = new QTableWidgetItem(ToText(values[column]).trimmed());
      if (column == 0) item->setData(Qt::UserRole, values);
      lvwList_->setItem(row, column, item);
    }
  }
  // Selecting the first row lets Enter or OK pick it without touching the list.
  if (lvwList_->rowCount() > 0) lvwList_->selectRow(0);
  lvwList_->resizeColumnsToContents();
}

void LookupWindow::pick() {
  const int row = lvwList_->currentRow();
  QTableWidgetItem* item = row >= 0 ? lvwList_->item(row, 0) : nullptr;
  // Requires a current row whose first cell carries row data, which rules out the error row and an
  // empty list.
  if (!item || !item->data(Qt::UserRole).isValid()) return;
  picked_ = item->data(Qt::UserRole).toList();
  accept();
}

bool LookupWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Enter in the search box reloads at once, not waiting for the timer, so the pick is made
      // from the list for the text just typed.
      if (watched == txtSearch_) Reload();
      pick();
      return true;
    }
    // With an empty list, Down is not consumed and falls through to the base filter.
    if (watched == txtSearch_ && key->key() == Qt::Key_Down && lvwList_->rowCount() > 0) {
      // Down leaves the search box for the list, on its current row, so that the arrow
      // keys go on through the list from there.
      if (lvwList_->currentRow() < 0) lvwList_->selectRow(0);
      lvwList_->setFocus(Qt::TabFocusReason);
      return true;
    }
    if (watched == txtSearch_ && key->key() == Qt::Key_Up) {
      // Up is forwarded to the list, so the selection moves while focus stays in the search box.
      QApplication::sendEvent(lvwList_, event);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

namespace {

// Adapts the list picker onto DbLookups and holds a shared owner so the lookups outlive the
// picker; only class 18 is served, and every other class throws.
class DbBaseList : public BaseList {
 public:
  explicit DbBaseList(std::shared_ptr<DbLookups> owner) : owner_(std::move(owner)) {}
  RecordsetPtr Show(int, int& classId) override {
    if (classId != 18)
      throw std::runtime_error(
          QStringLiteral("the list picker has no list for class %1").arg(classId).toStdString());
    return owner_->ShowBatchList(KeyWord, Filter);
  }

 private:
  std::shared_ptr<DbLookups> owner_;
};

struct ClassTable {
  const char* table;
  const char* caption;
  const char* extra;  // condition that keeps the class's detail rows
};

// Classes 4 and 5 have their own tables; every other class reads t_Item and also requires
// t1.FDetail=1; an empty extra means no added condition.
ClassTable classTable(int classId) {
  switch (classId) {
    case 4:
      return {"t_ICItem", "物料", ""};
    case 5:
      return {"t_Stock", "仓库", ""};
    default:
      return {"t_Item", "基础资料", "t1.FDetail=1"};
  }
}

}  // namespace

DbLookups::DbLookups(LookupSource source) : source_(std::move(source)) {}

void DbLookups::RefreshRights() {
  if (source_.refreshRights) source_.refreshRights();
}

std::shared_ptr<BaseList> DbLookups::NewBaseList() {
  // shared_from_this requires that this object is already owned by a shared_ptr; View() relies on
  // the same.
  return std::make_shared<DbBaseList>(shared_from_this());
}

// Conditions are ANDed in a fixed order: not deleted, item class (t_Item classes only), detail,
// filter, rights, search; filter and rights are parenthesised so an OR inside them stays inside.
// Example: class 2 with search "ab" and no filter or rights gives "... '' AS FModel FROM t_Item t1
// WHERE t1.FDeleted=0 AND t1.FItemClassID=2 AND t1.FDetail=1 AND (t1.FNumber LIKE <quoted %ab%> OR
// t1.FName LIKE ... OR t1.FShortNumber LIKE ...) ORDER BY t1.FNumber".
QString DbLookups::ItemSql(int classId, const QString& filter, const QString& search) const {
  const ClassTable t = classTable(classId);
  const bool material = classId == 4;
  // Only t_ICItem has a model column; other tables get an empty FModel, so every class yields the
  // same five columns the window asks for.
  QString sql = QStringLiteral("SELECT t1.FItemID,t1.FNumber,t1.FName,t1.FShortNumber,") +
                (material ? "t1.FModel" : "'' AS FModel") + " FROM " + t.table +
                " t1 WHERE t1.FDeleted=0";
  if (!material && classId != 5) sql += QStringLiteral(" AND t1.FItemClassID=%1").arg(classId);
  if (*t.extra) sql += QStringLiteral(" AND ") + t.extra;
  if (!filter.trimmed().isEmpty()) sql += " AND (" + filter + ")";
  const QString rights = source_.rightsCondition ? source_.rightsCondition(classId) : QString();
  if (!rights.trimmed().isEmpty()) sql += " AND (" + rights + ")";
  if (!search.trimmed().isEmpty()) {
    const QString like = ContainsPattern(search.trimmed());
    sql += " AND (t1.FNumber LIKE " + like + " OR t1.FName LIKE " + like +
           " OR t1.FShortNumber LIKE " + like + ")";
  }
  return sql + " ORDER BY t1.FNumber";
}

QString DbLookups::BatchSql(const QString& filter, const QString& keyWord) const {
  // DISTINCT lists each batch number once however many stock rows hold it.
  QString sql = "SELECT DISTINCT FBatchNo FROM ICInventory WHERE FBatchNo<>''";
  if (!filter.trimmed().isEmpty()) sql += " AND (" + filter + ")";
  // The rights condition is the one for class 5, applied through a t_Stock subquery aliased t1,
  // the alias such conditions expect.
  const QString rights = source_.rightsCondition ? source_.rightsCondition(5) : QString();
  if (!rights.trimmed().isEmpty())
    sql += " AND FStockID IN (SELECT t1.FItemID FROM t_Stock t1 WHERE " + rights + ")";
  if (!keyWord.trimmed().isEmpty())
    sql += " AND FBatchNo LIKE " + ContainsPattern(keyWord.trimmed());
  return sql + " ORDER BY FBatchNo";
}

LookupAnswerPtr DbLookups::runItemWindow(const QString& caption,
                                         std::function<QString(const QString&)> sql,
                                         const QString& search) {
  AppConnectionPtr db = source_.connection ? source_.connection() : nullptr;
  if (!db) throw std::runtime_error("the look-up has no database connection");
  // A look-up the user may not read fails here, before the window opens.
  db->ExecuteWithProtect(sql(search));
  // The loader captures the connection and SQL builder by value, so every reload runs on the same
  // connection.
  LookupWindow window(
      caption, {"FNumber", "FName", "FShortNumber", "FModel", "FItemID"},
      {QStringLiteral("代码"), QStringLiteral("名称"), QStringLiteral("助记码"),
       QStringLiteral("规格型号")},
      [db, sql](const QString& text) { return db->ExecuteWithProtect(sql(text)); }, search,
      QApplication::activeWindow());
  // The window shows number, name, short number and model; the id rides along unseen.
  Windows().RunModal(window);
  auto answer = std::make_shared<LookupAnswer>();
  const QVariantList picked = window.Picked();
  // An empty pick, from Cancel or from a runner that rejects the window, leaves ReturnObject
  // empty; FModel (index 3) is not carried into the answer.
  if (picked.size() >= 5)
    answer->ReturnObject = BaseDataPick{ToLongOr(picked[4], 0), ToText(picked[0]).trimmed(),
                                        ToText(picked[1]).trimmed(), ToText(picked[2]).trimmed()};
  return answer;
}

LookupAnswerPtr DbLookups::ItemLookUp(int classId, const QString& search, const QString& filter,
                                      const Dictionary&) {
  // The options dictionary is not used; the class only selects the table and caption.
  const ClassTable t = classTable(classId);
  return runItemWindow(
      QString::fromUtf8(t.caption),
      [this, classId, filter](const QString& text) { return ItemSql(classId, filter, text); },
      search);
}

LookupAnswerPtr DbLookups::UnitLookup(int unitGroup, const QString& search) {
  return runItemWindow(
      QStringLiteral("计量单位"),
      [unitGroup](const QString& text) {
        QString sql = QStringLiteral(
                          "SELECT t1.FItemID,t1.FNumber,t1.FName,t1.FShortNumber,'' AS FModel "
                          "FROM t_MeasureUnit t1 WHERE t1.FDeleted=0 AND t1.FUnitGroupID=%1")
                          .arg(unitGroup);
        // Unit searches match number and name only, not the short number.
        if (!text.trimmed().isEmpty())
          sql += " AND (t1.FNumber LIKE " + ContainsPattern(text.trimmed()) + " OR t1.FName LIKE " +
                 ContainsPattern(text.trimmed()) + ")";
        return sql + " ORDER BY t1.FNumber";
      },
      search);
}

namespace {
// Both %1 markers take the same text; SubMesLookup(7) throws "the auxiliary-data (class 7) look-up
// is not available: this database holds no auxiliary-data (class 7) table". Being [[noreturn]], it
// lets the callers below end without a return statement.
[[noreturn]] void notInThisDatabase(const QString& what) {
  throw std::runtime_error(
      QStringLiteral("the %1 look-up is not available: this database holds no %1 table")
          .arg(what)
          .toStdString());
}
}  // namespace

LookupAnswerPtr DbLookups::SubMesLookup(int classId, const QString&) {
  notInThisDatabase(QStringLiteral("auxiliary-data (class %1)").arg(classId));
}
LookupAnswerPtr DbLookups::CurrencyLookup(const QString&) { notInThisDatabase("currency"); }
LookupAnswerPtr DbLookups::SettTypeLookup(const QString&) { notInThisDatabase("settlement-type"); }
LookupAnswerPtr DbLookups::AccountLookup(const QString&) { notInThisDatabase("account"); }

RecordsetPtr DbLookups::ShowBatchList(const QString& keyWord, const QString& filter) {
  AppConnectionPtr db = source_.connection ? source_.connection() : nullptr;
  if (!db) throw std::runtime_error("the list picker has no database connection");
  // The key word fills the search box; the window narrows the list as the user types.
  LookupWindow window(
      QStringLiteral("批次"), {"FBatchNo"}, {QStringLiteral("批号")},
      [this, db, filter](const QString& text) {
        return db->ExecuteWithProtect(BatchSql(filter, text));
      },
      keyWord, QApplication::activeWindow());
  Windows().RunModal(window);
  const QVariantList picked = window.Picked();
  // Cancel yields nullptr, as BaseList callers expect for no pick.
  if (picked.isEmpty()) return nullptr;
  // The answer is a recordset of one text field, FBatchNo, holding the picked batch number.
  return std::make_shared<Recordset>(std::vector<FieldInfo>{{"FBatchNo", FieldType::Text}},
                                     std::vector<QVariant>{picked[0]}, QStringLiteral("FBatchNo"));
}

}  // namespace tsq
