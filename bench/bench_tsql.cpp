// Figures of the T-SQL dialect layer on a demo database with 1,000,000 bill entries:
// translation time of the largest stock batch, execution of the dated root stock batch
// expanded by batch, property and stock next to one hand-written SQLite statement computing
// the same aggregation on the same file, record set materialisation rate, peak memory.
//
//   bench_tsql [--db FILE] [--bill-entries N] [--date YYYY-MM-DD] [--runs N]
//
// The database is generated (seed 1) when FILE does not exist yet.
#include <sqlite3.h>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

#include "db/AppConnection.h"
#include "db/DbError.h"
#include "db/demo/DemoDatabase.h"
#include "db/sqlite/SqliteBackend.h"
#include "db/sqlite/SqliteDialect.h"

namespace {

QString crlf(const QStringList& lines) { return lines.join(QStringLiteral("\r\n")); }

const QString kJoin =
    crlf({" left join t_ICItem t1 on u1.FItemID = t1.FItemID",
          " left join t_MeasureUnit t3 on t1.FUnitID=t3.FMeasureUnitID",
          " left join t_MeasureUnit t4 on t1.FStoreUnitID=t4.FMeasureUnitID", "", ""});

// The stock query batch at the root node, dated, expanded by batch, property and stock, with
// subtotals; with zeroRows also the zero-stock rows (the largest batch the builder makes).
QString stockBatch(const QString& start, const QString& nextDay, bool zeroRows) {
  const QString filter = " Where 1=1  And t1.FDeleted=0\r\n";
  const QString dateClause = " And v1.FDate>='" + start + "'  And v1.FDate<'" + nextDay + "' ";
  const QString audit = " And v1.FStatus>0 ";
  auto billInsert = [&](const QString& first, const QString& stockJoin, const QString& types,
                        const QString& guard) {
    return crlf({first, " u1.FKFPeriod,ISNULL(u1.FKFDate,''),u1.FAuxPropID,0 From ICStockBill v1",
                 " Left Join ICStockBillEntry u1 ON u1.FInterID=v1.FInterID ", stockJoin}) +
           kJoin + filter + "\r\n" + types + audit + "\r\n" + guard + "\r\n" + dateClause + "\r\n" +
           " And u1.FQty<>0 and v1.FCancellation=0 " + "\r\n";
  };
  QString sql = crlf({"Set Nocount on", "Create Table #TempInventory( ",
                      "                            [FItemID] [int] NOT NULL ,",
                      "                            [FBatchNo] [varchar] (200)  NOT NULL ,",
                      "                            [FStockID] [int] NOT NULL ,",
                      "                            [FQty] [decimal](28, 10) NOT NULL ,",
                      "                            [FKFPeriod] [int] NOT NULL Default(0),",
                      "                            [FKFDate] [varchar] (255)  NOT NULL ,",
                      "                            [FAuxPropID] [int] NOT NULL,",
                      "                            [FSumSort] [int] NULL ",
                      "                             )", ""});
  sql +=
      billInsert("Insert Into #TempInventory Select u1.FItemID,u1.FBatchNo,u1.FDCStockID,u1.FQty,",
                 " left join t_Stock t2 on u1.FDCStockID=t2.FItemID",
                 " And v1.FTranType IN (1,2,10,40,41) ", " And u1.FDCStockID>0 ");
  sql +=
      billInsert("Insert Into #TempInventory Select u1.FItemID,u1.FBatchNo,u1.FSCStockID,-u1.FQty,",
                 " left join t_Stock t2 on u1.FSCStockID=t2.FItemID",
                 " And v1.FTranType IN (24,41) ", " And u1.FSCStockID>0 ");
  sql +=
      billInsert("Insert Into #TempInventory Select u1.FItemID,u1.FBatchNo,u1.FDCStockID,-u1.FQty,",
                 " left join t_Stock t2 on u1.FDCStockID=t2.FItemID",
                 " And v1.FTranType IN (21,29,43) ", " And u1.FDCStockID>0 ");
  sql += crlf({"Insert Into #TempInventory Select  u1.FItemID,u1.FBatchNo,u1.FStockID,"
               "sum(u1.FBegQty),",
               " u1.FKFPeriod,case isnull(t1.FISKFPeriod,0) when 0 then cast('' as datetime) else "
               "cast(u1.FKFDate as datetime) end,",
               " u1.FAuxPropID,0 From ICInvBal u1",
               " left join t_Stock t2 on u1.FStockID=t2.FItemID"}) +
         kJoin + filter + "\r\n" +
         " and u1.FPeriod in (select min(icinvbal.fperiod) from icinvbal where FYear in (select "
         "min(fyear) from icinvbal))  And FYear in (select min(icinvbal.fyear) from icinvbal)   "
         "Group By u1.FItemID,u1.FStockID,u1.FBatchNo,u1.FStockPlaceID,u1.FKFDate,u1.FKFPeriod,"
         "u1.FAuxPropID,t1.fiskfperiod   Having (sum(FBegQty)<>0 OR sum(FSecBegQty)<>0)   \r\n";
  sql += crlf({"Select t1.FItemID as FItemID,t1.FName as FMaterialName,ISNull(t1.FModel,' ') as "
               "FMaterialModel,t1.FNumber AS FMaterialNumber,ISNull(t1.FNote,' ') as FNote, ",
               " t3.FName as FBUUnitName,t4.FName as FCUUnitName,t1.FQtyDecimal, "
               "t1.FPriceDecimal,t4.FMeasureUnitID AS FCUUnitID,t4.FNumber AS FCUUnitCode, ",
               " ISNUll(u1.FKFPeriod,' ') as FKFPeriod,case when isdate(u1.FKFDate)=1 then "
               "Convert(datetime,u1.FKFDate) else ' ' end as FKFDate,",
               " Case when isdate(u1.FKFDate)=0 then ' ' else DateAdd(dd,u1.FKFPeriod,u1.FKFDate) "
               "END AS FMaturityDate, ",
               "  u1.FBatchNo as FBatchNo,t2.FNumber AS FStockNumber,t2.FName as FStockName,"
               "t2.FTypeID as FStockTypeID,t9.FName as FAuxPropName,t9.FNumber as "
               "FAuxPropNumber, ",
               " Sum(u1.FQty) as FBUQty,Sum(u1.FQty/t4.FCoefficient) as FCUUQty ", "  ",
               " Into #ReturnInventory From #TempInventory u1 ",
               " left join t_Stock t2 on u1.FStockID=t2.FItemID",
               " left join t_AuxItem t9 on u1.FAuxPropID=t9.FItemID  ", ""}) +
         kJoin + filter +
         "  Group By t1.FItemID,t1.FName,t1.FModel,t1.FNumber,t1.FNote,t3.FName,t4.FName,"
         "t1.FQtyDecimal,t1.FPriceDecimal,t2.FNumber,t2.FName,t2.FTypeID,u1.FBatchNo,t9.FName,"
         "t9.FNumber,u1.FKFPeriod,u1.FKFDate ,t4.FMeasureUnitID,t4.FNumber  \r\n";
  sql += " Delete From #ReturnInventory Where FBUQty=0 \r\n";
  if (zeroRows)
    sql +=
        crlf({" Insert Into #ReturnInventory Select t1.FItemID as FItemID,t1.FName "
              "FMaterialName,ISNULL(t1.FModel,' ') as  FMaterialModel,t1.FNumber "
              "FMaterialNumber,ISNUll(t1.FNote,' ') as  FNote, ",
              "t3.FName FBUUnitName,t4.FName FCUUnitName,t1.FQtyDecimal, t1.FPriceDecimal,"
              "t4.FMeasureUnitID AS FCUUnitID,t4.FNumber AS FCUUnitCode,0,' ',' ',' ', ' ',' ',"
              "0,' ',' ',0,0 ",
              " From t_ICItem t1 ", " left join t_MeasureUnit t3 on t1.FUnitID=t3.FMeasureUnitID",
              " left join t_MeasureUnit t4 on t1.FStoreUnitID=t4.FMeasureUnitID", ""}) +
        filter + "  And t1.FItemID Not IN (Select Distinct FItemID From #ReturnInventory) \r\n";
  sql +=
      crlf({"Insert Into #ReturnInventory(FItemID,FMaterialNumber,FMaterialName,FBUQty,FCUUQty,"
            "FKFPeriod,FMaterialModel,FNote,FBatchNo,FStockTypeID,FStockName,FStockNumber,"
            "FAuxPropName,FKFDate,FMaturityDate) ",
            "select FItemID,'小计' as FMaterialNumber, '' as FMaterialName,sum(FBUQty) as "
            "FBUQty,sum(FCUUQty) as FCUUQty,0 as FKFPeriod,''as FMaterialModel,''as FNote,'' "
            "as FBatchNo,0 as FStockTypeID,'' as FStockName,'' as FStockNumber,'' as "
            "FAuxPropName,'' as FKFDate,'' as FMaturityDate ",
            "from #ReturnInventory ", "group by FItemID ",
            "update #ReturnInventory set FMaterialNumber=t1.FNumber+M.FMaterialNumber ",
            "from #ReturnInventory M inner join t_ICItem t1 on M.FItemID=t1.FItemID ",
            "where M.FMaterialNumber='小计' ", ""});
  sql +=
      " Select R.* From #ReturnInventory R inner join t_ICItem t1 on R.FItemID=t1.FItemID  "
      "Order By t1.FNumber, case when charIndex('小计',FMaterialNumber)>0 then 1 else 0 end "
      ",FStockNumber,FBatchNo \r\n";
  sql += "Drop Table #TempInventory \r\nDrop Table #ReturnInventory";
  return sql;
}

// The same aggregation as one SQLite statement, written by hand: the detail rows of the
// report (material, stock, batch, property, shelf life) with their sums.
std::string handStatement(const QString& start, const QString& nextDay) {
  std::string s = start.toStdString() + " 00:00:00", e = nextDay.toStdString() + " 00:00:00";
  std::string bills =
      " FROM ICStockBill v1 JOIN ICStockBillEntry u1 ON u1.FInterID=v1.FInterID"
      " JOIN t_ICItem i ON i.FItemID=u1.FItemID AND i.FDeleted=0"
      " WHERE v1.FStatus>0 AND v1.FCancellation=0 AND u1.FQty<>0 AND v1.FDate>='" +
      s + "' AND v1.FDate<'" + e + "'";
  return "SELECT t1.FItemID, t1.FNumber, t2.FNumber, m.FBatchNo, t9.FName, m.FKFPeriod, "
         "m.FKFDate, sum(m.q) AS FBUQty, sum(m.q / t4.FCoefficient) AS FCUUQty FROM ("
         " SELECT u1.FItemID, u1.FBatchNo, u1.FDCStockID AS s, u1.FQty AS q, u1.FKFPeriod, "
         "u1.FKFDate, u1.FAuxPropID" +
         bills +
         " AND v1.FTranType IN (1,2,10,40,41) AND u1.FDCStockID>0"
         " UNION ALL SELECT u1.FItemID, u1.FBatchNo, u1.FSCStockID, -u1.FQty, u1.FKFPeriod, "
         "u1.FKFDate, u1.FAuxPropID" +
         bills +
         " AND v1.FTranType IN (24,41) AND u1.FSCStockID>0"
         " UNION ALL SELECT u1.FItemID, u1.FBatchNo, u1.FDCStockID, -u1.FQty, u1.FKFPeriod, "
         "u1.FKFDate, u1.FAuxPropID" +
         bills +
         " AND v1.FTranType IN (21,29,43) AND u1.FDCStockID>0"
         " UNION ALL SELECT b.FItemID, b.FBatchNo, b.FStockID, b.FBegQty, b.FKFPeriod, b.FKFDate, "
         "b.FAuxPropID FROM ICInvBal b JOIN t_ICItem i ON i.FItemID=b.FItemID AND i.FDeleted=0"
         " WHERE b.FYear=(SELECT min(FYear) FROM ICInvBal) AND b.FPeriod=(SELECT min(FPeriod) "
         "FROM ICInvBal WHERE FYear=(SELECT min(FYear) FROM ICInvBal))"
         ") m JOIN t_ICItem t1 ON t1.FItemID=m.FItemID"
         " LEFT JOIN t_MeasureUnit t4 ON t4.FMeasureUnitID=t1.FStoreUnitID"
         " LEFT JOIN t_Stock t2 ON t2.FItemID=m.s LEFT JOIN t_AuxItem t9 ON t9.FItemID=m.FAuxPropID"
         " GROUP BY t1.FItemID, m.s, m.FBatchNo, m.FAuxPropID, m.FKFPeriod, m.FKFDate"
         " HAVING sum(m.q)<>0 ORDER BY t1.FNumber, t2.FNumber, m.FBatchNo";
}

double cpuMs() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

long peakKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

double runHand(const QString& path, const std::string& sql, int& rows, double& cpu) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  tsq::RegisterTsqlDialect(db);
  tsq::ApplyConnectionSettings(db);  // the settings the batch's connection runs with
  QElapsedTimer timer;
  timer.start();
  double cpu0 = cpuMs();
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "hand statement: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
  rows = 0;
  double check = 0;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    ++rows;
    check += sqlite3_column_double(stmt, 7);
  }
  sqlite3_finalize(stmt);
  double ms = timer.nsecsElapsed() / 1e6;
  cpu = cpuMs() - cpu0;
  sqlite3_close(db);
  (void)check;
  return ms;
}

QString scalar(tsq::AppConnection& connection, const QString& sql) {
  auto rs = connection.Execute(sql);
  return rs && rs->RecordCount() > 0 ? rs->ValueAt(0, 0).toString() : QString();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QString path = QStringLiteral("/tmp/tsq_bench_1m.db");
  int entries = 1000000;
  QString date;
  int runs = 3;
  for (int i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == "--db")
      path = args[i + 1];
    else if (args[i] == "--bill-entries")
      entries = args[i + 1].toInt();
    else if (args[i] == "--date")
      date = args[i + 1];
    else if (args[i] == "--runs")
      runs = std::max(1, args[i + 1].toInt());
  }
  try {
    if (!QFile::exists(path)) {
      std::printf("generating %s with %d bill entries...\n", qPrintable(path), entries);
      std::fflush(stdout);
      tsq::demo::DemoOptions options;
      options.billEntries = entries;
      QElapsedTimer t;
      t.start();
      tsq::demo::CreateDemoDatabase(path, options);
      std::printf("  generated in %.1f s\n", t.nsecsElapsed() / 1e9);
    }
    auto backend = std::make_unique<tsq::SqliteBackend>(path);
    tsq::SqliteBackend* raw = backend.get();
    tsq::AppConnection connection(std::move(backend));
    QString start = scalar(connection,
                           "Select Convert(varchar(10), p.FStartDate, 23) From t_PeriodDate p "
                           "Where p.FYear=(Select FValue From t_SystemProfile Where "
                           "FCategory='IC' And FKey='StartYear') And p.FPeriod=(Select FValue "
                           "From t_SystemProfile Where FCategory='IC' And FKey='StartPeriod')");
    if (date.isEmpty())
      date = scalar(connection, "Select Convert(varchar(10), max(FDate), 23) From ICStockBill");
    QString nextDay = QDate::fromString(date, Qt::ISODate).addDays(1).toString(Qt::ISODate);
    std::printf("database %s: %s bill entries, start %s, query date %s\n", qPrintable(path),
                qPrintable(scalar(connection, "Select count(*) From ICStockBillEntry")),
                qPrintable(start), qPrintable(date));

    int cacheIndex = args.indexOf("--cache-kib");
    if (cacheIndex >= 0 && cacheIndex + 1 < args.size())
      sqlite3_exec(
          raw->handle(),
          QStringLiteral("PRAGMA cache_size = -%1").arg(args[cacheIndex + 1]).toUtf8().constData(),
          nullptr, nullptr, nullptr);
    if (args.contains("--steps")) {
      // Where the batch spends its time, statement by statement.
      for (const auto& step : raw->Translate(stockBatch(start, nextDay, false))) {
        for (const QString& sql : step.sql) {
          if (args.contains("--plans")) {
            QByteArray plan = ("EXPLAIN QUERY PLAN " + sql).toUtf8();
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(raw->handle(), plan.constData(), -1, &stmt, nullptr) ==
                SQLITE_OK)
              while (sqlite3_step(stmt) == SQLITE_ROW)
                std::printf("            plan: %s\n", sqlite3_column_text(stmt, 3));
            sqlite3_finalize(stmt);
          }
          QElapsedTimer t;
          t.start();
          double cpu0 = cpuMs();
          char* error = nullptr;
          sqlite3_exec(raw->handle(), sql.toUtf8().constData(), nullptr, nullptr, &error);
          std::printf("%8.1f ms wall %8.1f ms CPU  %s\n", t.nsecsElapsed() / 1e6, cpuMs() - cpu0,
                      qPrintable(sql.left(150).simplified()));
          if (error) std::printf("    error: %s\n", error);
          if (args.contains("--dump")) std::fprintf(stderr, "%s\n", sql.toUtf8().constData());
          sqlite3_free(error);
        }
      }
      return 0;
    }
    // Translation of the largest stock batch (zero rows included), best of 20.
    QString largest = stockBatch(start, nextDay, true);
    double translateMs = 1e9;
    for (int i = 0; i < 20; ++i) {
      QElapsedTimer t;
      t.start();
      auto steps = raw->Translate(largest);
      translateMs = std::min(translateMs, t.nsecsElapsed() / 1e6);
    }

    // The root stock batch, dated, expanded by batch, property and stock.
    QString batch = stockBatch(start, nextDay, false);
    double batchMs = 1e18, batchCpu = 1e18;
    int batchRows = 0;
    for (int i = 0; i < runs; ++i) {
      QElapsedTimer t;
      t.start();
      double cpu0 = cpuMs();
      auto rs = connection.Execute(batch);
      batchMs = std::min(batchMs, t.nsecsElapsed() / 1e6);
      batchCpu = std::min(batchCpu, cpuMs() - cpu0);
      batchRows = rs ? rs->RecordCount() : 0;
    }
    double handMs = 1e18, handCpu = 1e18;
    int handRows = 0;
    std::string hand = handStatement(start, nextDay);
    for (int i = 0; i < runs; ++i) {
      double cpu = 0;
      handMs = std::min(handMs, runHand(path, hand, handRows, cpu));
      handCpu = std::min(handCpu, cpu);
    }

    // Materialisation: every bill entry into a record set (integers, texts, decimals,
    // datetimes), timed through the connection.
    QElapsedTimer t;
    t.start();
    auto big = connection.Execute(
        "Select u1.FInterID, u1.FEntryID, u1.FItemID, u1.FBatchNo, u1.FQty, u1.FKFDate "
        "From ICStockBillEntry u1");
    double bigMs = t.nsecsElapsed() / 1e6;
    int bigRows = big ? big->RecordCount() : 0;
    big.reset();

    // A prefix LIKE on an indexed text column: with the range the translator adds, and
    // the matcher alone (what a replaced built-in like would cost).
    auto time = [&](const QString& sql) {
      QElapsedTimer timer;
      timer.start();
      connection.Execute(sql);
      return timer.nsecsElapsed() / 1e6;
    };
    QString prefix = scalar(connection,
                            "Select left(FNumber, 4) From t_ICItem Where FItemID = "
                            "(Select min(FItemID) From t_ICItem)");
    double likeRange = time(
        "Select count(*) From ICStockBillEntry u1 inner join t_ICItem t1 on "
        "t1.FItemID=u1.FItemID Where t1.FNumber Like '" +
        prefix + "%'");
    double likeScan = time(
        "Select count(*) From ICStockBillEntry u1 inner join t_ICItem t1 on "
        "t1.FItemID=u1.FItemID Where t1.FNumber+'' Like '" +
        prefix + "%'");

    std::printf("\ntranslation of the largest stock batch (%lld chars): %.3f ms\n",
                static_cast<long long>(largest.size()), translateMs);
    std::printf(
        "root stock batch, dated, all three expansions: %.1f ms wall, %.1f ms CPU (%d rows "
        "with subtotals)\n",
        batchMs, batchCpu, batchRows);
    std::printf(
        "hand-written single SQLite statement:          %.1f ms wall, %.1f ms CPU (%d "
        "detail rows)\n",
        handMs, handCpu, handRows);
    std::printf("ratio batch / hand statement: %.2f wall, %.2f CPU  (target <= 2)\n",
                batchMs / handMs, batchCpu / handCpu);
    std::printf("translation / execution: %.3f %%  (target < 1 %%)\n",
                100.0 * translateMs / batchMs);
    std::printf("materialisation: %d rows x 6 fields in %.1f ms = %.0f rows/s\n", bigRows, bigMs,
                bigRows / (bigMs / 1000.0));
    std::printf(
        "prefix LIKE '%s%%' over the bill entries: %.1f ms with the index range, %.1f ms "
        "matcher only\n",
        qPrintable(prefix), likeRange, likeScan);
    long hwm = peakKiB();
    std::printf("peak memory (VmHWM): %.1f MiB  (target < 1024 MiB)\n", hwm / 1024.0);
  } catch (const tsq::DbError& e) {
    std::fprintf(stderr, "bench_tsql: %s\n", qPrintable(e.message()));
    return 1;
  }
  return 0;
}
