// Runs the three heaviest report batches on demo databases of 100,000 and 1,000,000 stock bill
// lines and prints, for each: the time the batch takes through the application connection,
// the time of one hand-written SQLite statement that computes the same quantities on the
// same file, their ratio, the rows returned and the peak memory of the run.
//
// Each side runs three times in turn (--runs N to change); the best wall and CPU times are
// printed. The peak memory is that of the batch's first run (the plain statement runs after
// it on its own connection).
//
//   bench_reports [FOLDER] [--runs N] [--statements]
//     FOLDER        databases are made there (default /tmp) and kept for reuse
//     --statements  also times each statement of the batches on their own, to show where a
//                   batch spends its time
#include <sqlite3.h>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "db/AppConnection.h"
#include "db/demo/DemoDatabase.h"
#include "db/sqlite/SqliteBackend.h"
#include "db/sqlite/SqliteDialect.h"
#include "query/ConditionSet.h"
#include "query/tvwBuilder.h"

using namespace tsq;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

long StatusKiB(const char* key) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(qstrlen(key)).trimmed().split(' ').front().toLong();
  return -1;
}

// Starts a new peak-memory measurement (Linux: "5" resets the peak resident size).
void ResetPeak() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

QString Scalar(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  QString out;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
    out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  sqlite3_finalize(s);
  return out;
}

// Rows of one plain statement, stepped to the end (every value read, as a client would).
int RunPlain(sqlite3* db, const QString& sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "plain statement failed: %s\n", sqlite3_errmsg(db));
    return -1;
  }
  int rows = 0;
  while (sqlite3_step(s) == SQLITE_ROW) {
    for (int c = 0; c < sqlite3_column_count(s); ++c) sqlite3_column_text(s, c);
    ++rows;
  }
  sqlite3_finalize(s);
  return rows;
}

// The same quantities as the report batches, written directly for SQLite.
const char* kMaterialJoin =
    " JOIN t_ICItem t1 ON t1.FItemID=m.FItemID"
    " LEFT JOIN t_MeasureUnit t3 ON t3.FMeasureUnitID=t1.FUnitID"
    " LEFT JOIN t_MeasureUnit t4 ON t4.FMeasureUnitID=t1.FStoreUnitID"
    " LEFT JOIN t_Stock t2 ON t2.FItemID=m.FStockID"
    " LEFT JOIN t_AuxItem t9 ON t9.FItemID=m.FAuxPropID"
    " WHERE t1.FDeleted=0";

QString PlainDated(const QString& start, const QString& upTo) {
  const QString bills = QStringLiteral(
      "SELECT e.FItemID,%1 AS FStockID,e.FBatchNo,e.FKFPeriod,COALESCE(substr(e.FKFDate,1,10),'')"
      " AS FKFDate,e.FAuxPropID,%2 AS q FROM ICStockBill b JOIN ICStockBillEntry e ON "
      "e.FInterID=b.FInterID WHERE b.FTranType IN (%3) AND b.FStatus>0 AND %1>0 AND "
      "b.FDate>='%4' AND b.FDate<'%5' AND e.FQty<>0 AND b.FCancellation=0");
  return QStringLiteral(
             "SELECT t1.FItemID,t1.FName,t1.FNumber,t3.FName,t4.FName,m.FBatchNo,t2.FNumber,"
             "t2.FName,t9.FName,m.FKFPeriod,m.FKFDate,SUM(m.q),SUM(m.q/t4.FCoefficient) FROM (") +
         bills.arg("e.FDCStockID", "e.FQty", "1,2,10,40,41", start, upTo) + " UNION ALL " +
         bills.arg("e.FSCStockID", "-e.FQty", "24,41", start, upTo) + " UNION ALL " +
         bills.arg("e.FDCStockID", "-e.FQty", "21,29,43", start, upTo) +
         " UNION ALL SELECT FItemID,FStockID,FBatchNo,FKFPeriod,FKFDate,FAuxPropID,FBegQty FROM "
         "ICInvBal WHERE FYear=(SELECT MIN(FYear) FROM ICInvBal) AND FPeriod=(SELECT MIN(FPeriod) "
         "FROM ICInvBal WHERE FYear=(SELECT MIN(FYear) FROM ICInvBal))) m" +
         kMaterialJoin +
         " GROUP BY t1.FItemID,m.FStockID,m.FBatchNo,m.FKFPeriod,m.FKFDate,m.FAuxPropID"
         " HAVING SUM(m.q)<>0 ORDER BY t1.FNumber,t2.FNumber,m.FBatchNo";
}

QString PlainInstant() {
  return QStringLiteral(
             "SELECT t1.FItemID,t1.FName,t1.FNumber,t3.FName,t4.FName,SUM(m.FQty),"
             "SUM(m.FQty/t4.FCoefficient) FROM (SELECT * FROM ICInventory WHERE FQty<>0) m") +
         kMaterialJoin + " GROUP BY t1.FItemID HAVING SUM(m.FQty)<>0 ORDER BY t1.FNumber";
}

QString PlainAvail(const QString& start, const QString& cut) {
  const QString bills = QStringLiteral(
      "SELECT e.FItemID,%1 AS FStockID,e.FAuxPropID,%2 AS s,0 AS po,0 AS so FROM ICStockBill b JOIN"
      " ICStockBillEntry e ON e.FInterID=b.FInterID WHERE b.FTranType IN (%3) AND b.FStatus>0 AND"
      " b.FDate>='%4' AND e.FQty<>0 AND b.FCancellation=0 AND COALESCE(e.FPeriodDate,'2999-01-01')"
      ">='%5'");
  const QString orders = QStringLiteral(
      "SELECT e.FItemID,0,e.FAuxPropID,0,%1,%2 FROM %3 h JOIN %3Entry e ON e.FInterID=h.FInterID "
      "WHERE h.FStatus>0 AND h.FDate>='%4' AND e.FQty<>0 AND h.FCancellation=0 AND h.FStatus<>3");
  return QStringLiteral(
             "SELECT t1.FItemID,t1.FName,t1.FNumber,t3.FName,t4.FName,m.FAuxPropID,t9.FName,"
             "SUM(m.s),SUM(m.po),SUM(m.so),SUM(m.s+m.po-m.so),SUM(m.s/t4.FCoefficient),"
             "SUM(m.po/t4.FCoefficient),SUM(m.so/t4.FCoefficient),"
             "SUM((m.s+m.po-m.so)/t4.FCoefficient) FROM (") +
         bills.arg("e.FDCStockID", "e.FQty", "1,2,10,40,41", start, cut) + " UNION ALL " +
         bills.arg("e.FSCStockID", "-e.FQty", "24,41", start, cut) + " UNION ALL " +
         bills.arg("e.FDCStockID", "-e.FQty", "21,29,43", start, cut) +
         " UNION ALL SELECT FItemID,FStockID,FAuxPropID,FBegQty,0,0 FROM ICInvBal WHERE "
         "FYear=(SELECT MIN(FYear) FROM ICInvBal) AND FPeriod=(SELECT MIN(FPeriod) FROM ICInvBal "
         "WHERE FYear=(SELECT MIN(FYear) FROM ICInvBal)) UNION ALL " +
         orders.arg("e.FQty-e.FStockQty", "0", "POOrder", start) + " UNION ALL " +
         orders.arg("0", "e.FQty-e.FStockQty", "SEOrder", start) + ") m" + kMaterialJoin +
         " GROUP BY t1.FItemID,m.FAuxPropID HAVING SUM(m.s+m.po-m.so)<>0 ORDER BY "
         "t1.FNumber,t9.FName";
}

// Runs the batch one statement at a time on one connection (temporary tables live as long as
// the connection) and prints the slowest statements.
void ProfileStatements(const QString& path, const QString& batch) {
  static const char* const starts[] = {
      "Set Nocount", "Create Table", "Insert Into", "Select t1.FItemID as FItemID",
      "Delete From", "update ",      "Select R.*",  "Select * From",
      "Drop Table"};
  QStringList statements;
  for (const QString& line : batch.split(QStringLiteral("\r\n"))) {
    const QString t = line.trimmed();
    bool start = statements.isEmpty();
    for (const char* s : starts) start = start || t.startsWith(QLatin1String(s));
    if (start)
      statements << line;
    else
      statements.last() += QStringLiteral("\r\n") + line;
  }
  auto connection = AppConnection::OpenSqlite(path);
  std::vector<std::pair<double, QString>> times;
  for (const QString& statement : statements) {
    const auto start = Clock::now();
    connection->ExecuteWithProtect(statement);
    times.push_back({Seconds(start), statement.simplified().left(90)});
  }
  std::sort(times.begin(), times.end(), [](auto& a, auto& b) { return a.first > b.first; });
  for (size_t i = 0; i < times.size() && i < 6; ++i)
    std::printf("      %8.3f s  %s\n", times[i].first, times[i].second.toUtf8().constData());
}

struct Figures {
  double seconds = 0, plainSeconds = 0;        // best wall time of the runs
  double cpuSeconds = 0, plainCpuSeconds = 0;  // best CPU time of the runs
  int rows = 0, plainRows = 0;
  long peakMiB = 0;
};

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

bool gProfile = false;
int gRuns = 3;

// Runs the batch and the plain statement in turn, gRuns times each, and keeps the best wall
// and CPU time of each side: on a shared machine the best of a few runs is the figure least
// disturbed by other work. Both sides open their own connection with the same settings.
Figures Measure(const QString& path, const QString& report, const QString& batch,
                const QString& plain) {
  Figures f;
  f.seconds = f.plainSeconds = f.cpuSeconds = f.plainCpuSeconds = 1e18;
  ResetPeak();
  for (int run = 0; run < gRuns; ++run) {
    {
      auto connection = AppConnection::OpenSqlite(path);
      const auto start = Clock::now();
      const double cpu = CpuSeconds();
      RecordsetPtr rs = connection->ExecuteWithProtect(batch);
      f.seconds = std::min(f.seconds, Seconds(start));
      f.cpuSeconds = std::min(f.cpuSeconds, CpuSeconds() - cpu);
      f.rows = rs ? rs->RecordCount() : 0;
    }
    if (run == 0) f.peakMiB = StatusKiB("VmHWM:") / 1024;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    RegisterTsqlDialect(db);
    ApplyConnectionSettings(db);
    const auto start = Clock::now();
    const double cpu = CpuSeconds();
    f.plainRows = RunPlain(db, plain);
    f.plainSeconds = std::min(f.plainSeconds, Seconds(start));
    f.plainCpuSeconds = std::min(f.plainCpuSeconds, CpuSeconds() - cpu);
    sqlite3_close(db);
  }
  std::printf(
      "  %-40s %7.3f s  plain %7.3f s  ratio %5.2f  (CPU %7.3f / %7.3f s, %5.2f)  rows %7d "
      "(plain %7d)  peak %4ld MiB\n",
      report.toUtf8().constData(), f.seconds, f.plainSeconds,
      f.plainSeconds > 0 ? f.seconds / f.plainSeconds : 0.0, f.cpuSeconds, f.plainCpuSeconds,
      f.plainCpuSeconds > 0 ? f.cpuSeconds / f.plainCpuSeconds : 0.0, f.rows, f.plainRows,
      f.peakMiB);
  if (gProfile) ProfileStatements(path, batch);
  std::fflush(stdout);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString folder = QStringLiteral("/tmp");
  for (int i = 1; i < argc; ++i) {
    if (qstrcmp(argv[i], "--statements") == 0)
      gProfile = true;
    else if (qstrcmp(argv[i], "--runs") == 0 && i + 1 < argc)
      gRuns = std::max(1, std::atoi(argv[++i]));
    else
      folder = QString::fromLocal8Bit(argv[i]);
  }
  const int sizes[] = {100000, 1000000};
  std::vector<std::vector<Figures>> all;
  for (int entries : sizes) {
    const QString path = folder + QStringLiteral("/bench_reports_%1.db").arg(entries);
    if (!QFileInfo::exists(path)) {
      std::printf("creating %s ...\n", path.toUtf8().constData());
      std::fflush(stdout);
      demo::DemoOptions options;
      options.billEntries = entries;
      options.materials = 2000;
      const auto start = Clock::now();
      demo::CreateDemoDatabase(path, options);
      std::printf("  made in %.1f s\n", Seconds(start));
    }
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    RegisterTsqlDialect(db);
    const int year =
        Scalar(db, "SELECT FValue FROM t_SystemProfile WHERE FCategory='IC' AND FKey='StartYear'")
            .toInt();
    const int period =
        Scalar(db, "SELECT FValue FROM t_SystemProfile WHERE FCategory='IC' AND FKey='StartPeriod'")
            .toInt();
    const QString startDate =
        Scalar(db,
               QStringLiteral("SELECT FStartDate FROM t_PeriodDate WHERE FYear=%1 AND FPeriod=%2")
                   .arg(year)
                   .arg(period)
                   .toUtf8()
                   .constData())
            .left(10);
    sqlite3_close(db);
    const QDate today = QDate::currentDate();
    const QString upTo = today.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));

    auto env = std::make_shared<FixedQueryEnvironment>();
    env->startDate = QDate::fromString(startDate, QStringLiteral("yyyy-MM-dd"));
    env->upStockWhenSave = 0;
    env->today = today;
    tvwBuilder builder(nullptr, env);
    Dictionary dated = DefaultStockConditions(today);
    dated.SetValue(QStringLiteral("InstantStock"), 0);
    Dictionary instant = DefaultStockConditions(today);
    instant.SetValue(QStringLiteral("ExpandByBatchNo"), 0);
    instant.SetValue(QStringLiteral("ExpandByAuxProp"), 0);
    instant.SetValue(QStringLiteral("ExpandByStock"), 0);
    Dictionary avail = DefaultAvailConditions(today);
    avail.SetValue(QStringLiteral("ExpandByAuxProp"), 1);

    std::printf("%d bill entries (%s, start %s)\n", entries, path.toUtf8().constData(),
                startDate.toUtf8().constData());
    std::vector<Figures> figures;
    figures.push_back(Measure(path, "stock, dated, batch+aux+stock expanded",
                              builder.GetDetailSql(dated, "gc0", ""), PlainDated(startDate, upTo)));
    figures.push_back(Measure(path, "stock, instant, not expanded",
                              builder.GetDetailSql(instant, "gc0", ""), PlainInstant()));
    builder.IsItemTree = true;
    figures.push_back(Measure(path, "available stock, instant, aux expanded",
                              builder.GetAvailSql(avail, "gc0", "", ""),
                              PlainAvail(startDate, upTo)));
    all.push_back(figures);
  }
  std::printf("growth from %d to %d entries:\n", sizes[0], sizes[1]);
  const char* names[] = {"stock dated", "stock instant", "available"};
  for (int i = 0; i < 3; ++i)
    std::printf("  %-16s %6.2fx (plain %6.2fx)\n", names[i], all[1][i].seconds / all[0][i].seconds,
                all[1][i].plainSeconds / all[0][i].plainSeconds);
  return 0;
}
