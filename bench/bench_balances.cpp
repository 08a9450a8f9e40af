// Month-end stock balances: what they save a dated stock report and what they cost a write.
//
//   bench_balances FOLDER [--entries N] [--runs R] [--stockquery PATH] [--writes-only]
//
// 1. A demo database of N bill lines (default 1,000,000; made once in FOLDER), its balances
//    built (the time is printed).
// 2. The dated stock report in the last month of the data, expanded by batch, stock and
//    property, as a user runs it (`stockquery report ... --format csv --out FILE`), next to the
//    independent statement that reads all history (/work/shared/perf/floor_cli_csv.sql, run by
//    the sqlite3 shell with the TSQL collation loaded): whole processes, alternated, best CPU of
//    R runs. The report's file must be byte for byte the one `--no-balances` writes.
// 3. What the triggers add to a bill line's insert, change (quantity; batch number) and delete:
//    the same writes on two copies of the database, with and without the balances, alternated.
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "balances/BalanceRebuild.h"
#include "db/AppConnection.h"
#include "db/demo/DemoDatabase.h"
#include "db/sqlite/SqliteDialect.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// CPU time of this process: the writes run on one thread, and CPU time is what other processes
// on a loaded machine leave alone.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

struct Figures {
  double cpu = 1e18;
  int status = -1;
};

// Runs argv with standard input from `input` (or none) and standard output to `output`; the
// CPU time of the process from the kernel.
Figures Run(const QStringList& args, const QString& input, const QString& output) {
  std::vector<QByteArray> bytes;
  for (const QString& a : args) bytes.push_back(a.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& b : bytes) argv.push_back(b.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!input.isEmpty())
    posix_spawn_file_actions_addopen(&actions, 0, input.toLocal8Bit().constData(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.toLocal8Bit().constData(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  Figures f;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return f;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  f.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  f.cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
          usage.ru_stime.tv_usec / 1e6;
  return f;
}

QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql, error ? error : "?");
    sqlite3_free(error);
    std::exit(1);
  }
}

struct WriteCosts {
  double insert = 1e18, quantity = 1e18, batch = 1e18, remove = 1e18;  // microseconds per line
};

// Times `sql` run once per line i = 0..count-1 (bound as ?1), in one transaction that is rolled
// back; microseconds of CPU per line.
double PerLine(sqlite3* db, const char* sql, int count,
               const std::function<void(sqlite3_stmt*, int)>& bind) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
    std::exit(1);
  }
  Exec(db, "BEGIN");
  const double start = CpuSeconds();
  for (int i = 0; i < count; ++i) {
    bind(st, i);
    if (sqlite3_step(st) != SQLITE_DONE) {
      std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
      std::exit(1);
    }
    sqlite3_reset(st);
  }
  const double seconds = CpuSeconds() - start;
  sqlite3_finalize(st);
  Exec(db, "ROLLBACK");
  return seconds / count * 1e6;
}

// The writes a bill line gets, `count` lines each, every kind in a transaction of its own that
// is rolled back:
// - inserts into one bill dated today (the common write: no kept month is touched), a new
//   batch number every fourth line (each line asks whether its batch was seen in another
//   spelling);
// - changes of the quantity and of the batch number (to another spelling of it) of lines of
//   old bills in kept months: the first marks the months stale, the later ones find nothing
//   left to mark (a batch in another spelling marks the months from its first bill);
// - deletes of lines of old bills.
WriteCosts Writes(const QString& path, int count, int round) {
  sqlite3* db = nullptr;
  sqlite3_open(path.toUtf8().constData(), &db);
  tsq::RegisterTsqlDialect(db);
  const int bill = 990000000 + round;
  WriteCosts w;
  Exec(db, QStringLiteral("INSERT INTO ICStockBill(FBrNo,FInterID,FBillNo,FTranType,FDate,FStatus,"
                          "FCancellation) VALUES('0',%1,'B%1',1,'%2 00:00:00',1,0)")
               .arg(bill)
               .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))
               .toUtf8()
               .constData());
  const std::string insert =
      "INSERT INTO ICStockBillEntry(FInterID,FEntryID,FItemID,FBatchNo,"
      "FQty,FDCStockID) VALUES(" +
      std::to_string(bill) + ",?1+1,1001+?1%50,'BENCH-'||(?1/4),1.5,1)";
  auto byIndex = [](sqlite3_stmt* st, int i) { sqlite3_bind_int(st, 1, i); };
  w.insert = PerLine(db, insert.c_str(), count, byIndex);
  Exec(db,
       QStringLiteral("DELETE FROM ICStockBill WHERE FInterID=%1").arg(bill).toUtf8().constData());
  // Lines of old bills: every seventh row.
  auto old = [](sqlite3_stmt* st, int i) { sqlite3_bind_int(st, 1, 1 + i * 7); };
  w.quantity = PerLine(db, "UPDATE ICStockBillEntry SET FQty=FQty+1 WHERE rowid=?1", count, old);
  w.batch = PerLine(db, "UPDATE ICStockBillEntry SET FBatchNo=lower(FBatchNo)||' ' WHERE rowid=?1",
                    count, old);
  w.remove = PerLine(db, "DELETE FROM ICStockBillEntry WHERE rowid=?1", count, old);
  sqlite3_close(db);
  return w;
}

// Compares two report files line by line; prints the first few lines that differ.
int DifferingLines(const QByteArray& mine, const QByteArray& theirs) {
  const QList<QByteArray> a = mine.split('\n'), b = theirs.split('\n');
  int differing = 0;
  for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
    const QByteArray x = i < a.size() ? a[i] : QByteArray("(none)");
    const QByteArray y = i < b.size() ? b[i] : QByteArray("(none)");
    if (x == y) continue;
    if (++differing <= 5)
      std::printf("  line %lld differs:\n    balances     %s\n    all history  %s\n",
                  static_cast<long long>(i + 1), x.constData(), y.constData());
  }
  return differing;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString folder = QStringLiteral("/tmp");
  int entries = 1000000, runs = 3;
  bool writesOnly = false;  // only step 3, on a database made by an earlier run
  QString stockquery =
      QCoreApplication::applicationDirPath() + QStringLiteral("/../src/stockquery");
  QString floor = QStringLiteral("/work/shared/perf");
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    if (a == "--entries" && i + 1 < argc)
      entries = QString::fromLocal8Bit(argv[++i]).toInt();
    else if (a == "--runs" && i + 1 < argc)
      runs = QString::fromLocal8Bit(argv[++i]).toInt();
    else if (a == "--stockquery" && i + 1 < argc)
      stockquery = QString::fromLocal8Bit(argv[++i]);
    else if (a == "--writes-only")
      writesOnly = true;
    else if (a == "--perf" && i + 1 < argc)
      floor = QString::fromLocal8Bit(argv[++i]);
    else
      folder = a;
  }
  const QString path = folder + QStringLiteral("/bench_balances_%1.db").arg(entries);
  if (!QFileInfo::exists(path)) {
    std::printf("creating %s ...\n", path.toUtf8().constData());
    std::fflush(stdout);
    tsq::demo::DemoOptions options;
    options.billEntries = entries;
    options.materials = 2000;
    tsq::demo::CreateDemoDatabase(path, options);
  }
  {
    tsq::AppConnectionPtr c = tsq::AppConnection::OpenSqlite(path);
    // The demo's stock module starts 2025-01-01 and bills count once audited.
    const tsq::StockBalanceBasis basis{QDate(2025, 1, 1), 0};
    tsq::balances::RemoveStockBalances(*c);
    const auto start = Clock::now();
    const auto built = tsq::balances::RebuildStockBalances(*c, basis, QDate::currentDate());
    std::printf("%d bill lines: balances of %d month ends built in %.1f s (%lld rows)\n", entries,
                built.monthsBuilt, Seconds(start), static_cast<long long>(built.rowsWritten));
    std::fflush(stdout);
  }
  const qint64 withBalances = QFileInfo(path).size();

  bool identical = true;
  if (!writesOnly) {
    // The independent statement, as the shared README runs it.
    const QString collation = folder + QStringLiteral("/tsqlcoll.so");
    if (!QFileInfo::exists(collation) &&
        QProcess::execute(QStringLiteral("gcc"), {"-O2", "-fPIC", "-shared", "-o", collation,
                                                  floor + QStringLiteral("/tsqlcoll.c")}) != 0) {
      std::fprintf(stderr, "cannot build the TSQL collation for the sqlite3 shell\n");
      return 1;
    }
    const QString date = QStringLiteral("2026-03-20");
    QByteArray statement = Read(floor + QStringLiteral("/floor_cli_csv.sql"));
    statement.replace("@START@", "2025-01-01");
    statement.replace(
        "@NEXTDAY@",
        QDate::fromString(date, Qt::ISODate).addDays(1).toString(Qt::ISODate).toUtf8());
    const QString script = folder + QStringLiteral("/bench_balances_floor.sql");
    {
      QFile f(script);
      f.open(QIODevice::WriteOnly);
      f.write(".load " + collation.left(collation.size() - 3).toUtf8() + "\n" + statement);
    }
    const QStringList report = {stockquery, "report",
                                "--db",     path,
                                "--query",  "stock",
                                "--set",    "InstantStock=0",
                                "--set",    "Date=" + date,
                                "--set",    "ExpandByBatchNo=1",
                                "--set",    "ExpandByStock=1",
                                "--set",    "ExpandByAuxProp=1",
                                "--format", "csv",
                                "--out"};
    const QString balancesOut = folder + QStringLiteral("/bench_balances_report.csv");
    const QString historyOut = folder + QStringLiteral("/bench_balances_history.csv");
    const QString floorOut = folder + QStringLiteral("/bench_balances_floor.csv");
    Figures bestReport, bestHistory, bestFloor;
    for (int run = 0; run < runs; ++run) {
      const Figures a = Run(report + QStringList{balancesOut}, QString(), "/dev/null");
      const Figures b = Run({"/usr/bin/sqlite3", path}, script, floorOut);
      const Figures h =
          Run(report + QStringList{historyOut, "--no-balances"}, QString(), "/dev/null");
      if (a.status != 0 || b.status != 0 || h.status != 0) {
        std::fprintf(stderr, "a process failed (report %d, statement %d, history %d)\n", a.status,
                     b.status, h.status);
        return 1;
      }
      bestReport.cpu = std::min(bestReport.cpu, a.cpu);
      bestFloor.cpu = std::min(bestFloor.cpu, b.cpu);
      bestHistory.cpu = std::min(bestHistory.cpu, h.cpu);
    }
    const QByteArray mine = Read(balancesOut), theirs = Read(historyOut);
    identical = !mine.isEmpty() && mine == theirs;
    const int differing = identical ? 0 : DifferingLines(mine, theirs);
    const int lines = int(mine.count('\n'));
    const int floorLines = int(Read(floorOut).count('\n'));
    std::fflush(stdout);
    std::printf(
        "dated report %s (batch, stock, property), whole process, CPU, best of %d alternated:\n"
        "  from the balances   %7.3f s  (%d lines; %s --no-balances%s)\n"
        "  from all history    %7.3f s  (--no-balances)\n"
        "  single statement    %7.3f s  (%d lines, all history)\n"
        "  ratio balances / statement %.2f   all history / statement %.2f\n",
        date.toUtf8().constData(), runs, bestReport.cpu, lines,
        identical ? "byte-identical to" : "DIFFERENT FROM",
        identical ? "" : QStringLiteral(", %1 lines differ").arg(differing).toUtf8().constData(),
        bestHistory.cpu, bestFloor.cpu, floorLines, bestReport.cpu / bestFloor.cpu,
        bestHistory.cpu / bestFloor.cpu);
    std::fflush(stdout);
  }
  // Writes with and without the triggers, on two copies.
  const QString plain = folder + QStringLiteral("/bench_balances_plain.db");
  QFile::remove(plain);
  QFile::remove(plain + QStringLiteral("-journal"));  // of a run that was cut off
  QFile::copy(path, plain);
  {
    tsq::AppConnectionPtr c = tsq::AppConnection::OpenSqlite(plain);
    tsq::balances::RemoveStockBalances(*c);
  }
  const int count = 20000;
  WriteCosts with, without;
  auto best = [](WriteCosts& b, const WriteCosts& w) {
    b.insert = std::min(b.insert, w.insert);
    b.quantity = std::min(b.quantity, w.quantity);
    b.batch = std::min(b.batch, w.batch);
    b.remove = std::min(b.remove, w.remove);
  };
  for (int round = 0; round < runs; ++round) {
    best(with, Writes(path, count, round));
    best(without, Writes(plain, count, round));
  }
  QFile::remove(plain);
  std::printf(
      "writes of bill lines, %d in one transaction, best of %d alternated, CPU microseconds per "
      "line:\n"
      "                                           with triggers  without  added\n"
      "  insert into a bill of today                   %7.2f  %7.2f  %5.2f\n"
      "  change of the quantity, line of an old bill   %7.2f  %7.2f  %5.2f\n"
      "  change of the batch number (other spelling)   %7.2f  %7.2f  %5.2f\n"
      "  delete of a line of an old bill               %7.2f  %7.2f  %5.2f\n"
      "database %.0f MiB with the balances\n",
      count, runs, with.insert, without.insert, with.insert - without.insert, with.quantity,
      without.quantity, with.quantity - without.quantity, with.batch, without.batch,
      with.batch - without.batch, with.remove, without.remove, with.remove - without.remove,
      withBalances / 1048576.0);
  return identical ? 0 : 1;
}
