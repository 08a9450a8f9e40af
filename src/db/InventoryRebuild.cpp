#include "db/InventoryRebuild.h"

#include <sqlite3.h>
#include <QString>
#include <map>
#include <string>
#include <tuple>

#include "db/DbError.h"

namespace tsq {

namespace {

// Quantities are DECIMAL(28,10): summed as integers of 1e-10 units so that 0.1 + 0.2 - 0.3
// is exactly zero and the zero rows really go, as they do on SQL Server.
using Fixed = __int128;
constexpr int kScale = 10;

Fixed pow10(int n) {
  Fixed result = 1;
  while (n-- > 0) result *= 10;
  return result;
}

// Reads the text SQLite gives for an INTEGER or REAL ("12", "-0.5", "1.5e+15").
bool parseFixed(const char* text, Fixed* out) {
  if (!text) {
    *out = 0;
    return true;
  }
  const char* p = text;
  while (*p == ' ') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  Fixed mantissa = 0;
  int fractionDigits = 0;
  int digits = 0;
  bool inFraction = false;
  for (;; ++p) {
    if (*p >= '0' && *p <= '9') {
      if (digits < 36) {
        mantissa = mantissa * 10 + (*p - '0');
        if (inFraction) ++fractionDigits;
        if (mantissa != 0) ++digits;
      } else if (!inFraction) {
        return false;  // beyond what DECIMAL(28,10) holds
      }
    } else if (*p == '.' && !inFraction) {
      inFraction = true;
    } else {
      break;
    }
  }
  int exponent = 0;
  if (*p == 'e' || *p == 'E') {
    ++p;
    bool negativeExponent = false;
    if (*p == '+' || *p == '-') negativeExponent = (*p++ == '-');
    if (*p < '0' || *p > '9') return false;
    while (*p >= '0' && *p <= '9') exponent = exponent * 10 + (*p++ - '0');
    if (negativeExponent) exponent = -exponent;
    if (exponent > 40 || exponent < -40) return false;
  }
  while (*p == ' ') ++p;
  if (*p != '\0') return false;
  int shift = kScale - fractionDigits + exponent;  // decimal places to move left
  if (shift >= 0) {
    if (shift > 28) return false;
    mantissa *= pow10(shift);
  } else {
    // More than ten decimals: round half away from zero, as a decimal(28,10) cast does.
    Fixed divisor = pow10(-shift);
    Fixed rest = mantissa % divisor;
    mantissa /= divisor;
    if (rest * 2 >= divisor) ++mantissa;
  }
  *out = negative ? -mantissa : mantissa;
  return true;
}

std::string formatFixed(Fixed value) {
  bool negative = value < 0;
  if (negative) value = -value;
  Fixed whole = value / pow10(kScale);
  Fixed fraction = value % pow10(kScale);
  std::string wholeText;
  do {
    wholeText.insert(wholeText.begin(), char('0' + int(whole % 10)));
    whole /= 10;
  } while (whole > 0);
  std::string fractionText(kScale, '0');
  for (int i = kScale - 1; i >= 0; --i) {
    fractionText[i] = char('0' + int(fraction % 10));
    fraction /= 10;
  }
  while (!fractionText.empty() && fractionText.back() == '0') fractionText.pop_back();
  std::string text = negative ? "-" + wholeText : wholeText;
  if (!fractionText.empty()) text += "." + fractionText;
  return text;
}

// Texts compare as the TSQL collation does: case-insensitive, trailing blanks ignored. Rows
// whose batch numbers differ only so are one stock row, as they are on SQL Server.
std::string foldText(const unsigned char* text) {
  if (!text) return std::string();
  std::string s(reinterpret_cast<const char*>(text));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  bool ascii = true;
  for (char& c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  if (!ascii) s = QString::fromUtf8(s.data(), qsizetype(s.size())).toCaseFolded().toStdString();
  return s;
}

std::string columnText(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// The shelf-life date of a stock row as ICInventory keeps it: 'YYYY-MM-DD', or '' when there
// is none. Bill lines hold a datetime, balances a text.
std::string kfDateKey(const unsigned char* text) {
  if (!text) return std::string();
  std::string s(reinterpret_cast<const char*>(text));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  if (s.size() == 19 && s.compare(10, 9, " 00:00:00") == 0) s.resize(10);
  return s;
}

struct Key {
  int item;
  int stock;
  std::string batchFolded;
  int kfPeriod;
  std::string kfDate;
  int aux;
  bool operator<(const Key& other) const {
    return std::tie(item, stock, batchFolded, kfPeriod, kfDate, aux) <
           std::tie(other.item, other.stock, other.batchFolded, other.kfPeriod, other.kfDate,
                    other.aux);
  }
};

struct Row {
  std::string batch;  // first spelling met
  Fixed qty = 0;
  std::string qtyLock;
};

class Connection {
 public:
  explicit Connection(sqlite3* db) : db_(db) {}

  [[noreturn]] void fail(const QString& what, const char* sql) {
    throw DbError(QStringLiteral("Inventory rebuild: %1: %2").arg(what, sqlite3_errmsg(db_)),
                  QString::fromUtf8(sql));
  }

  void exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
      QString text = QString::fromUtf8(message ? message : "unknown error");
      sqlite3_free(message);
      throw DbError("Inventory rebuild: " + text, QString::fromUtf8(sql));
    }
  }

  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) fail("prepare", sql);
    return statement;
  }

  sqlite3* db() const { return db_; }

 private:
  sqlite3* db_;
};

struct Statement {
  Statement(Connection& c, const char* sql) : connection(c), text(sql), handle(c.prepare(sql)) {}
  ~Statement() { sqlite3_finalize(handle); }
  bool step() {
    int rc = sqlite3_step(handle);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    connection.fail("step", text);
  }
  Connection& connection;
  const char* text;
  sqlite3_stmt* handle;
};

QString profileValue(Connection& c, const char* key) {
  Statement s(c, "SELECT FValue FROM t_SystemProfile WHERE FCategory='IC' AND FKey=?");
  sqlite3_bind_text(s.handle, 1, key, -1, SQLITE_STATIC);
  if (!s.step()) return QString();
  return QString::fromStdString(columnText(s.handle, 0)).trimmed();
}

// The module start date as the reports compute it: the first day of the start period, or
// 1900-01-01 when the period is unknown.
std::string startDate(Connection& c) {
  bool yearOk = false, periodOk = false;
  int year = profileValue(c, "StartYear").toInt(&yearOk);
  int period = profileValue(c, "StartPeriod").toInt(&periodOk);
  if (yearOk && periodOk) {
    Statement s(c, "SELECT FStartDate FROM t_PeriodDate WHERE FYear=? AND FPeriod=?");
    sqlite3_bind_int(s.handle, 1, year);
    sqlite3_bind_int(s.handle, 2, period);
    if (s.step()) {
      std::string date = columnText(s.handle, 0).substr(0, 10);
      if (!date.empty()) return date;
    }
  }
  return "1900-01-01";
}

void addQuantity(Connection& c, std::map<Key, Row>& rows, int item, int stock,
                 const unsigned char* batch, int kfPeriod, std::string kfDate, int aux,
                 const char* qtyText, bool subtract, const char* sql) {
  Fixed qty = 0;
  if (!parseFixed(qtyText, &qty))
    throw DbError(QStringLiteral("Inventory rebuild: quantity '%1' is not a decimal(28,10)")
                      .arg(QString::fromUtf8(qtyText)),
                  QString::fromUtf8(sql));
  Key key{item, stock, foldText(batch), kfPeriod, std::move(kfDate), aux};
  auto [it, inserted] = rows.try_emplace(std::move(key));
  if (inserted) it->second.batch = batch ? reinterpret_cast<const char*>(batch) : "";
  it->second.qty += subtract ? -qty : qty;
}

void rebuild(Connection& c) {
  const bool auditedOnly = profileValue(c, "UPSTOCKWHENSAVE").toDouble() == 0;
  const std::string start = startDate(c);
  std::map<Key, Row> rows;

  // Opening balances of the first period of the first year; a material without shelf-life
  // management keeps no shelf-life date.
  static const char* openingSql =
      "SELECT u1.FItemID,u1.FStockID,u1.FBatchNo,u1.FKFPeriod,u1.FKFDate,u1.FAuxPropID,"
      "CAST(u1.FBegQty AS TEXT),IFNULL(t1.FISKFPeriod,0) FROM ICInvBal u1"
      " LEFT JOIN t_ICItem t1 ON u1.FItemID=t1.FItemID"
      " WHERE u1.FYear=(SELECT MIN(FYear) FROM ICInvBal)"
      " AND u1.FPeriod=(SELECT MIN(FPeriod) FROM ICInvBal"
      " WHERE FYear=(SELECT MIN(FYear) FROM ICInvBal))";
  {
    Statement s(c, openingSql);
    while (s.step()) {
      sqlite3_stmt* h = s.handle;
      bool shelfLife = sqlite3_column_int(h, 7) != 0;
      addQuantity(c, rows, sqlite3_column_int(h, 0), sqlite3_column_int(h, 1),
                  sqlite3_column_text(h, 2), sqlite3_column_int(h, 3),
                  shelfLife ? kfDateKey(sqlite3_column_text(h, 4)) : std::string(),
                  sqlite3_column_int(h, 5),
                  reinterpret_cast<const char*>(sqlite3_column_text(h, 6)), false, openingSql);
    }
  }

  // Bills that count: not cancelled, audited unless saving updates stock, dated from the
  // start date on. Receipts and transfers add to the destination stock, transfers and
  // production issues take from the source stock, the other issues from FDCStockID.
  static const char* billSqlAudited =
      "SELECT v1.FTranType,u1.FItemID,u1.FBatchNo,u1.FDCStockID,u1.FSCStockID,"
      "CAST(u1.FQty AS TEXT),u1.FKFPeriod,u1.FKFDate,u1.FAuxPropID FROM ICStockBill v1"
      " JOIN ICStockBillEntry u1 ON u1.FInterID=v1.FInterID"
      " WHERE v1.FTranType IN (1,2,10,40,41,24,21,29,43) AND v1.FCancellation=0"
      " AND u1.FQty<>0 AND v1.FDate>=? AND v1.FStatus>0";
  static const char* billSqlAll =
      "SELECT v1.FTranType,u1.FItemID,u1.FBatchNo,u1.FDCStockID,u1.FSCStockID,"
      "CAST(u1.FQty AS TEXT),u1.FKFPeriod,u1.FKFDate,u1.FAuxPropID FROM ICStockBill v1"
      " JOIN ICStockBillEntry u1 ON u1.FInterID=v1.FInterID"
      " WHERE v1.FTranType IN (1,2,10,40,41,24,21,29,43) AND v1.FCancellation=0"
      " AND u1.FQty<>0 AND v1.FDate>=?";
  const char* billSql = auditedOnly ? billSqlAudited : billSqlAll;
  {
    Statement s(c, billSql);
    sqlite3_bind_text(s.handle, 1, start.c_str(), int(start.size()), SQLITE_TRANSIENT);
    while (s.step()) {
      sqlite3_stmt* h = s.handle;
      int type = sqlite3_column_int(h, 0);
      int item = sqlite3_column_int(h, 1);
      const unsigned char* batch = sqlite3_column_text(h, 2);
      int destination = sqlite3_column_int(h, 3);
      int source = sqlite3_column_int(h, 4);
      const char* qty = reinterpret_cast<const char*>(sqlite3_column_text(h, 5));
      int kfPeriod = sqlite3_column_int(h, 6);
      std::string kfDate = kfDateKey(sqlite3_column_text(h, 7));
      int aux = sqlite3_column_int(h, 8);
      bool receipt = type == 1 || type == 2 || type == 10 || type == 40 || type == 41;
      bool fromSource = type == 24 || type == 41;
      bool issue = type == 21 || type == 29 || type == 43;
      if (receipt && destination > 0)
        addQuantity(c, rows, item, destination, batch, kfPeriod, kfDate, aux, qty, false, billSql);
      if (fromSource && source > 0)
        addQuantity(c, rows, item, source, batch, kfPeriod, kfDate, aux, qty, true, billSql);
      if (issue && destination > 0)
        addQuantity(c, rows, item, destination, batch, kfPeriod, kfDate, aux, qty, true, billSql);
    }
  }

  // Locked quantities are reservations, not movements: they stay with rows that remain.
  {
    static const char* lockSql =
        "SELECT FItemID,FStockID,FBatchNo,FKFPeriod,FKFDate,FAuxPropID,CAST(FQtyLock AS TEXT)"
        " FROM ICInventory WHERE FQtyLock<>0";
    Statement s(c, lockSql);
    while (s.step()) {
      sqlite3_stmt* h = s.handle;
      Key key{sqlite3_column_int(h, 0),
              sqlite3_column_int(h, 1),
              foldText(sqlite3_column_text(h, 2)),
              sqlite3_column_int(h, 3),
              kfDateKey(sqlite3_column_text(h, 4)),
              sqlite3_column_int(h, 5)};
      auto it = rows.find(key);
      if (it != rows.end()) it->second.qtyLock = columnText(h, 6);
    }
  }

  c.exec("DELETE FROM ICInventory");
  static const char* insertSql =
      "INSERT INTO ICInventory(FBrNo,FItemID,FStockID,FBatchNo,FStockPlaceID,FKFPeriod,FKFDate,"
      "FAuxPropID,FQty,FBal,FQtyLock,FSecQty) VALUES('0',?,?,?,0,?,?,?,?,0,?,0)";
  Statement insert(c, insertSql);
  for (const auto& [key, row] : rows) {
    if (row.qty == 0) continue;
    sqlite3_stmt* h = insert.handle;
    std::string qty = formatFixed(row.qty);
    sqlite3_bind_int(h, 1, key.item);
    sqlite3_bind_int(h, 2, key.stock);
    sqlite3_bind_text(h, 3, row.batch.c_str(), int(row.batch.size()), SQLITE_STATIC);
    sqlite3_bind_int(h, 4, key.kfPeriod);
    sqlite3_bind_text(h, 5, key.kfDate.c_str(), int(key.kfDate.size()), SQLITE_STATIC);
    sqlite3_bind_int(h, 6, key.aux);
    sqlite3_bind_text(h, 7, qty.c_str(), int(qty.size()), SQLITE_TRANSIENT);
    if (row.qtyLock.empty())
      sqlite3_bind_int(h, 8, 0);
    else
      sqlite3_bind_text(h, 8, row.qtyLock.c_str(), int(row.qtyLock.size()), SQLITE_STATIC);
    insert.step();
    sqlite3_reset(h);
  }
}

}  // namespace

void RebuildInventory(sqlite3* db) {
  if (!db) throw DbError("Inventory rebuild: no database connection");
  Connection c(db);
  // Everything runs under one savepoint, which works both alone and inside a transaction the
  // caller holds: readers and the caller see the old ICInventory or the new one, never a
  // table half deleted or half filled.
  const bool outermost = sqlite3_get_autocommit(db) != 0;
  c.exec("SAVEPOINT tsq_rebuild_inventory");
  try {
    rebuild(c);
    c.exec("RELEASE tsq_rebuild_inventory");
  } catch (...) {
    // Statements of the rebuild are finalised by now, so nothing holds the rollback up. A
    // failure that SQLite answered by rolling back the whole transaction has left no
    // savepoint; one whose rollback fails still has the transaction we opened to undo.
    if (sqlite3_exec(db, "ROLLBACK TO tsq_rebuild_inventory", nullptr, nullptr, nullptr) ==
        SQLITE_OK) {
      sqlite3_exec(db, "RELEASE tsq_rebuild_inventory", nullptr, nullptr, nullptr);
    } else if (outermost && !sqlite3_get_autocommit(db)) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    throw;
  }
}

}  // namespace tsq
