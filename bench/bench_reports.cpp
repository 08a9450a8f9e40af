// Runs the three heaviest reports and the picking path on demo databases of 100,000 and
// 1,000,000 stock bill lines (and stock tables of as many rows), each next to its yardstick: an
// independent hand-written SQLite statement that returns the same rows (bench/statements/,
// bench/ReportStatements.h), and prints:
//
//  in one process, the report's batch through the application connection against the
//  statement on a connection with the TSQL collation alone and the same settings, run in
//  alternation (best wall and best CPU time of each side over --runs rounds) and checked to
//  return the same rows: the same number, the same columns, the same keys and the same
//  quantities to 1e-9;
//
//  as a user runs it, each in a process of its own, alternated: `stockquery report ...
//  --format csv --out FILE` against the stock sqlite3 shell running the statement with the
//  collation module and writing its rows as CSV: wall time, CPU time (user + system) and peak
//  resident memory of the whole process;
//
//  the same reports as raw values on standard output (`--format csv` without --out, which
//  streams its rows), and as the table and the summary a terminal shows (which stream too);
//
//  the fixed cost (the instant report on a copy with no current stock, next to its statement
//  on the same copy, written with --out and as raw values) and the picking path (`stockquery select
//  --mode 3 --format csv` on a stock of N rows next to its statement; both outputs compared cell by
//  cell).
//
//   bench_reports [FOLDER] [--runs N] [--sizes N,N] [--stockquery PATH] [--sqlite3 PATH]
//                 [--only dated,instant,avail,fixed,select] [--statements]
//     FOLDER        databases are made there (default /tmp) and kept for reuse
//     --statements  also times each statement of the batches on their own
//     --translation prints the SQLite statements each batch is translated to
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>

#include "PickingDatabase.h"
#include "ReportStatements.h"
#include "db/AppConnection.h"
#include "db/demo/DemoDatabase.h"
#include "db/sqlite/SqliteBackend.h"
#include "db/sqlite/SqliteDialect.h"
#include "query/ConditionSet.h"
#include "query/tvwBuilder.h"

extern char** environ;

using namespace tsq;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

QString Scalar(sqlite3* db, const QString& sql) {
  sqlite3_stmt* s = nullptr;
  QString out;
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW)
    out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  sqlite3_finalize(s);
  return out;
}

// The report's dates, as the report command finds them: the stock start date of the
// database, and tomorrow as the end of a report dated today.
struct Dates {
  QString start, upTo;
};

Dates DatesOf(const QString& path) {
  sqlite3* db = bench::OpenStatementConnection(path);
  const QString year =
      Scalar(db, "SELECT FValue FROM t_SystemProfile WHERE FCategory='IC' AND FKey='StartYear'");
  const QString period =
      Scalar(db, "SELECT FValue FROM t_SystemProfile WHERE FCategory='IC' AND FKey='StartPeriod'");
  Dates d;
  d.start = Scalar(db, QStringLiteral("SELECT FStartDate FROM t_PeriodDate WHERE FYear=%1 AND "
                                      "FPeriod=%2")
                           .arg(year.toInt())
                           .arg(period.toInt()))
                .left(10);
  sqlite3_close(db);
  d.upTo = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
  return d;
}

struct Report {
  const char* kind;
  const char* title;
  QStringList cli;  // stockquery report arguments after --db
  QString batch;
  QString statement;
  bench::RowDigest digest;
  QStringList extra;  // trailing columns of the statement the report has not
};

std::vector<Report> Reports(const Dates& dates) {
  const QDate today = QDate::currentDate();
  auto env = std::make_shared<FixedQueryEnvironment>();
  env->startDate = QDate::fromString(dates.start, QStringLiteral("yyyy-MM-dd"));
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
  std::vector<Report> reports;
  reports.push_back(
      {"dated",
       "stock, dated, batch+aux+stock",
       {"--query", "stock", "--set", "InstantStock=0", "--set", "ExpandByBatchNo=1", "--set",
        "ExpandByStock=1", "--set", "ExpandByAuxProp=1"},
       builder.GetDetailSql(dated, "gc0", ""),
       bench::Statement("dated", {{"START", dates.start}, {"NEXTDAY", dates.upTo}}),
       {{"FItemID", "FMaterialName", "FMaterialNumber", "FCUUnitCode", "FStockNumber", "FStockName",
         "FBatchNo", "FAuxPropName", "FKFPeriod", "FKFDate", "FMaturityDate"},
        {"FBUQty", "FCUUQty"}},
       {"sub"}});
  reports.push_back({"instant",
                     "stock, instant, not expanded",
                     {"--query", "stock", "--set", "ExpandByBatchNo=0", "--set", "ExpandByStock=0",
                      "--set", "ExpandByAuxProp=0"},
                     builder.GetDetailSql(instant, "gc0", ""),
                     bench::Statement("instant"),
                     {{"FItemID", "FMaterialName", "FMaterialNumber", "FCUUnitCode", "FBUUnitName"},
                      {"FBUQty", "FCUUQty"}},
                     {}});
  builder.IsItemTree = true;
  reports.push_back({"avail",
                     "available stock, by property",
                     {"--query", "avail", "--set", "ExpandByAuxProp=1"},
                     builder.GetAvailSql(avail, "gc0", "", ""),
                     bench::Statement("avail", {{"START", dates.start}, {"CUTOFF", dates.upTo}}),
                     {{"FItemID", "FMaterialName", "FMaterialNumber", "FAuxPropID", "FAuxPropName"},
                      {"FBUStockQty", "FBUCGZDQty", "FBUXSZDQty", "FBUAvailQty", "FCUStockQty",
                       "FCUCGZDQty", "FCUXSZDQty", "FCUAvailQty"}},
                     {}});
  return reports;
}

// Runs a statement to its end, every value read as text as the shell reads it; digested when
// a digest is given.
bench::Digest RunStatement(sqlite3* db, const QString& sql, const bench::RowDigest* digest) {
  bench::Digest out;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "the statement failed: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
  const int columns = sqlite3_column_count(s);
  for (int c = 0; c < columns; ++c) out.columns << QString::fromUtf8(sqlite3_column_name(s, c));
  std::vector<int> keys, quantities;
  if (digest) {
    keys = bench::ColumnsOf(s, digest->keys);
    quantities = bench::ColumnsOf(s, digest->quantities);
  }
  size_t bytes = 0;
  int rows = 0;
  while (sqlite3_step(s) == SQLITE_ROW) {
    ++rows;
    for (int c = 0; c < columns; ++c) bytes += sqlite3_column_bytes(s, c);
    if (digest) out.rows.push_back(bench::DigestStatementRow(s, keys, quantities));
  }
  if (!digest) out.rows.resize(rows);
  sqlite3_finalize(s);
  if (bytes == 0 && rows > 0) std::fprintf(stderr, "the statement returned only empty values\n");
  return out;
}

// Runs the batch one statement at a time on one connection (temporary tables live as long as
// the connection) and prints the slowest statements.
void ProfileStatements(const QString& path, const QString& batch) {
  auto connection = AppConnection::OpenSqlite(path);
  auto& backend = dynamic_cast<SqliteBackend&>(connection->backend());
  sqlite3* db = backend.handle();
  std::vector<std::pair<double, QString>> times;
  for (const auto& step : backend.Translate(batch))
    for (const QString& sql : step.sql) {
      const auto start = Clock::now();
      sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
      times.push_back({Seconds(start), sql});
    }
  std::sort(times.begin(), times.end(), [](auto& a, auto& b) { return a.first > b.first; });
  for (size_t i = 0; i < times.size() && i < 6; ++i)
    std::printf("      %8.3f s  %s\n", times[i].first,
                times[i].second.simplified().left(110).toUtf8().constData());
  if (times.empty()) return;
  // How SQLite runs the slowest one.
  connection = AppConnection::OpenSqlite(path);
  auto& again = dynamic_cast<SqliteBackend&>(connection->backend());
  for (const auto& step : again.Translate(batch))
    for (const QString& sql : step.sql) {
      if (sql != times.front().second) {
        sqlite3_exec(again.handle(), sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        continue;
      }
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v2(again.handle(), ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData(), -1,
                             &s, nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW)
          std::printf("          plan: %s\n", sqlite3_column_text(s, 3));
      sqlite3_finalize(s);
      return;
    }
}

// The SQLite statements the dialect layer makes of a batch, one step after another.
void PrintTranslation(const QString& path, const Report& r) {
  auto connection = AppConnection::OpenSqlite(path);
  auto& backend = dynamic_cast<SqliteBackend&>(connection->backend());
  std::printf("  %s, translated:\n", r.title);
  for (const auto& step : backend.Translate(r.batch))
    for (const QString& sql : step.sql) std::printf("%s;\n", sql.toUtf8().constData());
  std::fflush(stdout);
}

int gRuns = 3;

void PrintDifferences(const bench::Comparison& c) {
  for (const QString& line : c.differences) std::printf("    %s\n", qPrintable(line));
}

// In one process: the batch and the statement in turn, best of gRuns each; the rows must
// agree.
bool InProcess(const QString& path, const Report& r) {
  double wall = 1e18, cpu = 1e18, sWall = 1e18, sCpu = 1e18;
  bench::Digest report, statement;
  for (int run = 0; run < gRuns; ++run) {
    {
      auto connection = AppConnection::OpenSqlite(path);
      const auto start = Clock::now();
      const double cpu0 = CpuSeconds();
      RecordsetPtr rs = connection->ExecuteWithProtect(r.batch);
      wall = std::min(wall, Seconds(start));
      cpu = std::min(cpu, CpuSeconds() - cpu0);
      if (run == 0 && rs) report = bench::DigestOf(*rs, r.digest);
    }
    sqlite3* db = bench::OpenStatementConnection(path);
    const auto start = Clock::now();
    const double cpu0 = CpuSeconds();
    bench::Digest d = RunStatement(db, r.statement, run == 0 ? &r.digest : nullptr);
    sWall = std::min(sWall, Seconds(start));
    sCpu = std::min(sCpu, CpuSeconds() - cpu0);
    if (run == 0) statement = std::move(d);
    sqlite3_close(db);
  }
  const bench::Comparison c = bench::Compare(report, statement, r.extra);
  std::printf(
      "  %-30s in one process: batch %7.3f s (CPU %7.3f)  statement %7.3f s (CPU %7.3f)  "
      "ratio wall %.2f CPU %.2f  rows %zu/%zu cols %lld/%lld  %s\n",
      r.title, wall, cpu, sWall, sCpu, wall / sWall, cpu / sCpu, report.rows.size(),
      statement.rows.size(), static_cast<long long>(report.columns.size()),
      static_cast<long long>(statement.columns.size()),
      !c.same       ? "ROWS DIFFER"
      : c.sameOrder ? "same rows, same order"
                    : "same rows (ties ordered otherwise)");
  if (!c.same) PrintDifferences(c);
  std::fflush(stdout);
  return c.same;
}

struct ProcessFigures {
  double wall = 0, cpu = 0;
  long peakKiB = 0;
  int status = -1;
};

// Runs a command under /usr/bin/time, which reports its wall time and peak resident memory,
// with standard input from `input` (or none) and standard output to `output` (or /dev/null).
// (Measured from this process instead, the peak would include this process's own memory:
// Linux carries it over into a child it starts.)
ProcessFigures RunProcess(const QStringList& args, const QString& folder, const QString& input = {},
                          const QString& output = {}) {
  ProcessFigures f;
  const QString figures = folder + QStringLiteral("/bench_reports_time.txt");
  QStringList command = QStringList{"/usr/bin/time", "-f", "%e %U %S %M", "-o", figures} + args;
  std::vector<QByteArray> bytes;
  for (const QString& a : command) bytes.push_back(a.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& b : bytes) argv.push_back(b.data());
  argv.push_back(nullptr);
  const QByteArray in = input.isEmpty() ? QByteArray("/dev/null") : input.toLocal8Bit();
  const QByteArray out = output.isEmpty() ? QByteArray("/dev/null") : output.toLocal8Bit();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.constData(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    std::fprintf(stderr, "cannot run /usr/bin/time\n");
    return f;
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  f.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // The processor time in microseconds, from the kernel: /usr/bin/time's own figures are in
  // hundredths, too coarse for a process of a few dozen milliseconds. It counts /usr/bin/time
  // too, which costs about a millisecond.
  const double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                     usage.ru_stime.tv_usec / 1e6;
  QFile file(figures);
  if (!file.open(QIODevice::ReadOnly)) return f;
  const QList<QByteArray> parts = file.readAll().trimmed().split('\n').last().split(' ');
  file.close();
  QFile::remove(figures);
  if (parts.size() != 4) return f;
  f.wall = parts[0].toDouble();
  f.cpu = cpu;
  f.peakKiB = parts[3].toLong();
  return f;
}

// One side of a whole-process comparison: the command, its standard input and output.
struct Side {
  QStringList command;
  QString input, output;
};

// The program's and the statement's processes in turn, `runs` times: the best wall and CPU
// time of each side and its highest peak. False (after saying so) when one failed.
bool AlternateProcesses(const Side& program, const Side& statement, const QString& folder, int runs,
                        const char* title, ProcessFigures& best, ProcessFigures& bestStatement) {
  best = bestStatement = ProcessFigures{};
  best.wall = best.cpu = bestStatement.wall = bestStatement.cpu = 1e18;
  for (int run = 0; run < runs; ++run) {
    const ProcessFigures a = RunProcess(program.command, folder, program.input, program.output);
    const ProcessFigures b =
        RunProcess(statement.command, folder, statement.input, statement.output);
    if (a.status != 0 || b.status != 0) {
      std::printf("  %-30s a process failed (program %d, statement %d)\n", title, a.status,
                  b.status);
      return false;
    }
    for (auto [side, figures] : {std::pair{&best, &a}, std::pair{&bestStatement, &b}}) {
      side->wall = std::min(side->wall, figures->wall);
      side->cpu = std::min(side->cpu, figures->cpu);
      side->peakKiB = std::max(side->peakKiB, figures->peakKiB);
    }
  }
  return true;
}

void PrintProcesses(const char* title, const char* what, const ProcessFigures& p,
                    const ProcessFigures& s) {
  std::printf(
      "  %-30s %s: program %7.3f s (CPU %7.3f, peak %4ld MiB)  statement %7.3f s (CPU %7.3f, "
      "peak %4ld MiB)  ratio CPU %.2f wall %.2f\n",
      title, what, p.wall, p.cpu, p.peakKiB / 1024, s.wall, s.cpu, s.peakKiB / 1024, p.cpu / s.cpu,
      p.wall / s.wall);
  std::fflush(stdout);
}

QString gSqlite3 = QStringLiteral("/usr/bin/sqlite3");

// The shell's side: the script written once into the folder, the rows into `out`.
Side ShellSide(const QString& folder, const QString& name, const QString& path, const QString& sql,
               const QString& out) {
  const QString script = folder + QStringLiteral("/bench_reports_") + name + ".sql";
  QFile file(script);
  if (!file.open(QIODevice::WriteOnly) || file.write(bench::ShellScript(sql, out)) < 0) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(script));
    std::exit(1);
  }
  return {{gSqlite3, "-bail", path}, script, {}};
}

// As a user runs it: each side in a process of its own, alternated, best of gRuns.
void WholeProcess(const QString& path, const Report& r, const QString& stockquery,
                  const QString& folder) {
  const QString out = folder + QStringLiteral("/bench_reports_out.csv");
  const QString shellOut = folder + QStringLiteral("/bench_reports_statement.csv");
  const Side program{QStringList{stockquery, "report", "--db", path} + r.cli +
                         QStringList{"--format", "csv", "--out", out},
                     {},
                     {}};
  const Side statement = ShellSide(folder, r.kind, path, r.statement, shellOut);
  ProcessFigures best, bestStatement;
  if (!AlternateProcesses(program, statement, folder, gRuns, r.title, best, bestStatement)) return;
  QFile::remove(out);
  PrintProcesses(r.title, "as a user runs it", best, bestStatement);
  // The raw values on standard output (`--format csv` without --out): the rows stream from
  // the statement to the output, as the shell's do.
  const Side raw{
      QStringList{stockquery, "report", "--db", path} + r.cli + QStringList{"--format", "csv"},
      {},
      out};
  if (AlternateProcesses(raw, statement, folder, gRuns, r.title, best, bestStatement))
    PrintProcesses(r.title, "raw csv, standard output", best, bestStatement);
  // The forms for a terminal stream too: the table's lines wait in a temporary file for the
  // widths, the summary keeps its first rows and running sums; their peak is the raw csv's.
  for (const char* form : {"table", "summary"}) {
    const Side terminal{QStringList{stockquery, "report", "--db", path} + r.cli +
                            QStringList{"--format", QString::fromLatin1(form)},
                        {},
                        out};
    const QByteArray what = QByteArray(form) + ", standard output";
    if (AlternateProcesses(terminal, statement, folder, gRuns, r.title, best, bestStatement))
      PrintProcesses(r.title, what.constData(), best, bestStatement);
  }
  QFile::remove(out);
  QFile::remove(shellOut);
}

// What a report costs whatever the data: the instant report, as a user runs it, on a copy of
// the database whose current stock is empty, so that its batch has no rows to read; next to
// the statement's shell on the same copy. Program start, login and the output file are what
// remains.
void FixedCost(const QString& source, const QString& stockquery, const QString& folder,
               const Report& instant) {
  const QString path = folder + QStringLiteral("/bench_reports_fixed.db");
  QFile::remove(path);
  if (!QFile::copy(source, path)) return;
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  const int emptied = sqlite3_exec(db, "DELETE FROM ICInventory", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  if (emptied != SQLITE_OK) return;
  const QString out = folder + QStringLiteral("/bench_reports_out.csv");
  const QString shellOut = folder + QStringLiteral("/bench_reports_statement.csv");
  const Side program{QStringList{stockquery, "report", "--db", path} + instant.cli +
                         QStringList{"--format", "csv", "--out", out},
                     {},
                     {}};
  const Side statement = ShellSide(folder, "fixed", path, instant.statement, shellOut);
  ProcessFigures best, bestStatement;
  if (AlternateProcesses(program, statement, folder, std::max(gRuns, 5), "fixed cost", best,
                         bestStatement))
    PrintProcesses("fixed cost", "instant, no stock rows, --out", best, bestStatement);
  const Side raw{QStringList{stockquery, "report", "--db", path} + instant.cli +
                     QStringList{"--format", "csv"},
                 {},
                 out};
  if (AlternateProcesses(raw, statement, folder, std::max(gRuns, 5), "fixed cost", best,
                         bestStatement))
    PrintProcesses("fixed cost", "instant, no stock rows, raw csv", best, bestStatement);
  QFile::remove(out);
  QFile::remove(shellOut);
  QFile::remove(path);
}

// The fields of one CSV line as the shell and the program write them.
QStringList CsvFields(const QString& line) {
  QStringList fields;
  QString field;
  bool quoted = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar ch = line[i];
    if (quoted) {
      if (ch == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
        field += ch;
        ++i;
      } else if (ch == QLatin1Char('"')) {
        quoted = false;
      } else {
        field += ch;
      }
    } else if (ch == QLatin1Char('"')) {
      quoted = true;
    } else if (ch == QLatin1Char(',')) {
      fields << field;
      field.clear();
    } else {
      field += ch;
    }
  }
  fields << field;
  return fields;
}

QList<QStringList> ReadCsv(const QString& path) {
  QFile file(path);
  QList<QStringList> rows;
  if (!file.open(QIODevice::ReadOnly)) return rows;
  for (QByteArray line : file.readAll().split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    if (!line.isEmpty()) rows << CsvFields(QString::fromUtf8(line));
  }
  return rows;
}

// Two cells as the window shows them: the same text, or the same number once the digit
// grouping is taken out.
bool SameCell(const QString& a, const QString& b) {
  if (a.trimmed() == b.trimmed()) return true;
  bool okA = false, okB = false;
  const double x = QString(a).remove(QLatin1Char(',')).toDouble(&okA);
  const double y = QString(b).remove(QLatin1Char(',')).toDouble(&okB);
  return okA && okB && bench::SameQuantity(x, y);
}

// The program's and the statement's CSV files: the same header, the same rows in any order.
bench::Comparison CompareCsv(const QString& programFile, const QString& statementFile) {
  bench::Comparison c;
  QList<QStringList> a = ReadCsv(programFile), b = ReadCsv(statementFile);
  if (a.isEmpty() || b.isEmpty()) {
    c.differences << QStringLiteral("no output");
    return c;
  }
  const QStringList ha = a.takeFirst(), hb = b.takeFirst();
  bool same = ha.size() == hb.size();
  for (qsizetype i = 0; same && i < ha.size(); ++i)
    same = ha[i].compare(hb[i], Qt::CaseInsensitive) == 0;
  if (!same)
    c.differences << QStringLiteral("columns: program %1 / statement %2")
                         .arg(ha.join(QLatin1Char(',')), hb.join(QLatin1Char(',')));
  auto rowEqual = [](const QStringList& x, const QStringList& y) {
    if (x.size() != y.size()) return false;
    for (qsizetype i = 0; i < x.size(); ++i)
      if (!SameCell(x[i], y[i])) return false;
    return true;
  };
  c.sameOrder = a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), rowEqual);
  if (a.size() != b.size())
    c.differences << QStringLiteral("rows: program %1 / statement %2").arg(a.size()).arg(b.size());
  auto byText = [](const QStringList& x, const QStringList& y) {
    return x.join(QChar(1)) < y.join(QChar(1));
  };
  std::sort(a.begin(), a.end(), byText);
  std::sort(b.begin(), b.end(), byText);
  for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (rowEqual(a[i], b[i])) continue;
    same = false;
    if (c.differences.size() < 6)
      c.differences << QStringLiteral("program %1 / statement %2")
                           .arg(a[i].join(QLatin1Char(',')), b[i].join(QLatin1Char(',')));
  }
  c.same = same && a.size() == b.size();
  return c;
}

// The picking path as a host's user runs it: the list of display mode 3 for a stock of
// `rows` rows, written as CSV, next to its statement; the outputs compared cell by cell.
bool Picking(const QString& folder, int rows, const QString& stockquery) {
  const QString path = folder + QStringLiteral("/bench_reports_select_%1.db").arg(rows);
  if (!QFileInfo::exists(path)) bench::MakePickingDatabase(path, rows);
  const QString out = folder + QStringLiteral("/bench_reports_select.csv");
  const QString shellOut = folder + QStringLiteral("/bench_reports_select_statement.csv");
  const QString stock = QString::number(bench::kPickingStock);
  const Side program{{stockquery, "select", "--db", path, "--query", "stock", "--mode", "3",
                      "--set", "FStockID=" + stock, "--format", "csv"},
                     {},
                     out};
  const Side statement =
      ShellSide(folder, "select", path, bench::Statement("select3", {{"STOCK", stock}}), shellOut);
  ProcessFigures best, bestStatement;
  const char* title = "picking, select --mode 3";
  if (!AlternateProcesses(program, statement, folder, gRuns, title, best, bestStatement))
    return false;
  const bench::Comparison c = CompareCsv(out, shellOut);
  std::printf("  %-30s %d stock rows: %s\n", title, rows,
              !c.same       ? "ROWS DIFFER"
              : c.sameOrder ? "same rows, same order"
                            : "same rows (in another order)");
  if (!c.same) PrintDifferences(c);
  PrintProcesses(title, "as a user runs it", best, bestStatement);
  QFile::remove(out);
  QFile::remove(shellOut);
  return c.same;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString folder = QStringLiteral("/tmp");
  QString stockquery =
      QCoreApplication::applicationDirPath() + QStringLiteral("/../src/stockquery");
  std::vector<int> sizes = {100000, 1000000};
  QStringList only = {"dated", "instant", "avail", "fixed", "select"};
  bool profile = false, translation = false;
  for (int i = 1; i < argc; ++i) {
    if (qstrcmp(argv[i], "--statements") == 0) {
      profile = true;
    } else if (qstrcmp(argv[i], "--translation") == 0) {
      translation = true;
    } else if (qstrcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      gRuns = std::max(1, std::atoi(argv[++i]));
    } else if (qstrcmp(argv[i], "--stockquery") == 0 && i + 1 < argc) {
      stockquery = QString::fromLocal8Bit(argv[++i]);
    } else if (qstrcmp(argv[i], "--sqlite3") == 0 && i + 1 < argc) {
      gSqlite3 = QString::fromLocal8Bit(argv[++i]);
    } else if (qstrcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      only = QString::fromLocal8Bit(argv[++i]).split(QLatin1Char(','));
    } else if (qstrcmp(argv[i], "--sizes") == 0 && i + 1 < argc) {
      sizes.clear();
      for (const QString& s : QString::fromLocal8Bit(argv[++i]).split(QLatin1Char(',')))
        sizes.push_back(s.toInt());
    } else {
      folder = QString::fromLocal8Bit(argv[i]);
    }
  }
  bool allSame = true;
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
    const Dates dates = DatesOf(path);
    std::printf("%d bill lines (%s, start %s), best of %d alternated runs\n", entries,
                path.toUtf8().constData(), dates.start.toUtf8().constData(), gRuns);
    const std::vector<Report> reports = Reports(dates);
    for (const Report& r : reports) {
      if (!only.contains(QLatin1String(r.kind))) continue;
      if (translation) {
        PrintTranslation(path, r);
        continue;
      }
      allSame = InProcess(path, r) && allSame;
      WholeProcess(path, r, stockquery, folder);
      if (profile) ProfileStatements(path, r.batch);
    }
    if (entries == sizes.front() && only.contains(QStringLiteral("fixed")))
      FixedCost(path, stockquery, folder, reports[1]);
    if (only.contains(QStringLiteral("select")))
      allSame = Picking(folder, entries, stockquery) && allSame;
  }
  return allSame ? 0 : 1;
}
