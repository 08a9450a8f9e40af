#include "AwkwardData.h"

#include <sqlite3.h>

#include <stdexcept>

#include "common/RawDb.h"
#include "db/sqlite/SqliteDialect.h"

namespace tsq::test {

namespace {

class Db {
 public:
  explicit Db(const QString& path) {
    if (sqlite3_open(path.toUtf8().constData(), &db_) != SQLITE_OK)
      throw std::runtime_error("cannot open " + path.toStdString());
    RegisterTsqlDialect(db_);
  }
  ~Db() { sqlite3_close(db_); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  // Runs a change that must touch at least one row.
  void Change(const QString& sql) {
    ExecSql(db_, sql);
    if (sqlite3_changes(db_) == 0)
      throw std::runtime_error("changed nothing: " + sql.toStdString());
  }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace

void MakeAwkward(const QString& path) {
  Db db(path);
  // Plain lists for half of the stocks, their tree entries and every stock group; "1,2" and
  // "12,21" put ids next to ids they are prefixes of.
  const QString plain = QStringLiteral(
      "UPDATE %1 SET FRightUserID = CASE FNumber WHEN '01.02' THEN '12' WHEN '02.03' THEN '1,2' "
      "WHEN '03.02' THEN '12,21' ELSE '1,2,12,21' END "
      "WHERE FNumber IN ('01.02','02.03','03.02','03.01') %2");
  db.Change(plain.arg(QStringLiteral("t_Stock"), QString()));
  db.Change(plain.arg(QStringLiteral("t_Item"), QStringLiteral("AND FItemClassID=5")));
  db.Change(QStringLiteral(
      "UPDATE t_Item SET FRightUserID = substr(FRightUserID, 2, length(FRightUserID) - 2) "
      "WHERE FItemClassID=5 AND FDetail=0 AND FRightUserID LIKE ',%,'"));

  db.Change(
      QStringLiteral("UPDATE ICInvBal SET FKFDate='2024-11-02' WHERE FItemID % 2 = 0 AND "
                     "FItemID IN (SELECT FItemID FROM t_ICItem WHERE FISKFPeriod=0)"));

  const QString tinyMaterials = QStringLiteral(
      "(SELECT i.FItemID FROM t_ICItem i JOIN t_MeasureUnit u ON "
      "u.FMeasureUnitID=i.FStoreUnitID WHERE u.FCoefficient<>1)");
  db.Change(QStringLiteral("UPDATE ICStockBillEntry SET FQty=0.0001*(1+FEntryID%3) "
                           "WHERE (FInterID+FEntryID)%4=0 AND FItemID IN ") +
            tinyMaterials);
  db.Change(QStringLiteral("UPDATE ICInventory SET FQty=0.0001*(1+FStockID%3) "
                           "WHERE FItemID%3=0 AND FItemID IN ") +
            tinyMaterials);
}

}  // namespace tsq::test
