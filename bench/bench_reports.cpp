// Runs the three heaviest reports on demo databases of 100,000 and 1,000,000 stock bill lines,
// each next to one hand-written SQLite statement that returns the same rows and columns
// (subtotal rows included, bench/ReportStatements.h), and prints:
//
//  in one process, the report's batch through the application connection against the hand
//  statement on its own connection with the same settings, run in alternation (best wall
//  and best CPU time of each side over --runs rounds) and checked to return the same rows:
//  the same number, the same keys and the same quantities;
//
//  as a user runs it, each in a process of its own: `stockquery report ... --format csv
//  --out FILE` against this program running only the hand statement and writing its rows
//  as CSV (--hand), alternated too: wall time, CPU time (user + system) and peak resident
//  memory of the whole process.
//
//   bench_reports [FOLDER] [--runs N] [--sizes N,N] [--stockquery PATH] [--statements]
//     FOLDER        databases are made there (default /tmp) and kept for reuse
//     --statements  also times each statement of the batches on their own
//   bench_reports --hand dated|instant|avail DB OUT     (the hand side's own process)
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>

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

sqlite3* OpenHandConnection(const QString& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  RegisterTsqlDialect(db);
  ApplyConnectionSettings(db);  // the settings the report's connection runs with
  return db;
}

// The report's dates, as the report command finds them: the stock start date of the
// database, and tomorrow as the end of a report dated today.
struct Dates {
  QString start, upTo;
};

Dates DatesOf(const QString& path) {
  sqlite3* db = OpenHandConnection(path);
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
  const char* kind;  // --hand name
  const char* title;
  QStringList cli;  // stockquery report arguments after --db
  QString batch;
  QString hand;
  bench::RowDigest digest;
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
  reports.push_back({"dated",
                     "stock, dated, batch+aux+stock",
                     {"--query", "stock", "--set", "InstantStock=0", "--set", "ExpandByBatchNo=1",
                      "--set", "ExpandByStock=1", "--set", "ExpandByAuxProp=1"},
                     builder.GetDetailSql(dated, "gc0", ""),
                     bench::HandDated(dates.start, dates.upTo),
                     {{"FItemID", "FMaterialNumber", "FStockNumber", "FBatchNo", "FAuxPropName",
                       "FKFPeriod", "FKFDate", "FMaturityDate"},
                      {"FBUQty", "FCUUQty"}}});
  reports.push_back({"instant",
                     "stock, instant, not expanded",
                     {"--query", "stock", "--set", "ExpandByBatchNo=0", "--set", "ExpandByStock=0",
                      "--set", "ExpandByAuxProp=0"},
                     builder.GetDetailSql(instant, "gc0", ""),
                     bench::HandInstant(),
                     {{"FItemID", "FMaterialNumber", "FCUUnitCode"}, {"FBUQty", "FCUUQty"}}});
  builder.IsItemTree = true;
  reports.push_back({"avail",
                     "available stock, by property",
                     {"--query", "avail", "--set", "ExpandByAuxProp=1"},
                     builder.GetAvailSql(avail, "gc0", "", ""),
                     bench::HandAvail(dates.start, dates.upTo),
                     {{"FItemID", "FMaterialNumber", "FAuxPropID", "FAuxPropName"},
                      {"FBUStockQty", "FBUCGZDQty", "FBUXSZDQty", "FBUAvailQty", "FCUAvailQty"}}});
  return reports;
}

// The hand statement's rows, every value read as a client reads it; digested like the
// report's record set when digest is given.
struct HandResult {
  int rows = 0;
  int columns = 0;
  QStringList digest;
};

HandResult RunHand(sqlite3* db, const QString& sql, const bench::RowDigest* digest,
                   QByteArray* csv = nullptr) {
  HandResult out;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "hand statement failed: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
  out.columns = sqlite3_column_count(s);
  std::vector<int> picked;
  if (digest)
    for (const QStringList* names : {&digest->keys, &digest->quantities})
      for (const QString& name : *names) {
        int found = -1;
        for (int c = 0; c < out.columns; ++c)
          if (name.compare(QString::fromUtf8(sqlite3_column_name(s, c)), Qt::CaseInsensitive) == 0)
            found = c;
        picked.push_back(found);
      }
  if (csv) {
    for (int c = 0; c < out.columns; ++c)
      *csv += (c ? "," : "") + QByteArray(sqlite3_column_name(s, c));
    *csv += "\r\n";
  }
  while (sqlite3_step(s) == SQLITE_ROW) {
    ++out.rows;
    for (int c = 0; c < out.columns; ++c) {
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
      if (csv) {
        QByteArray field(text ? text : "");
        if (field.contains(',') || field.contains('"'))
          field = '"' + field.replace("\"", "\"\"") + '"';
        *csv += (c ? "," : "") + field;
      }
    }
    if (csv) *csv += "\r\n";
    if (!digest) continue;
    QStringList parts;
    for (size_t i = 0; i < picked.size(); ++i) {
      const int c = picked[i];
      const bool key = i < static_cast<size_t>(digest->keys.size());
      if (c < 0) {
        parts << QString();
      } else if (key) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
        QString t = QString::fromUtf8(text ? text : "").trimmed().toLower();
        parts << (sqlite3_column_type(s, c) == SQLITE_FLOAT
                      ? QString::number(sqlite3_column_double(s, c), 'f', 6)
                      : t.left(t.size() == 19 && t[4] == '-' ? 10 : t.size()));
      } else {
        parts << QString::number(sqlite3_column_double(s, c), 'f', 6);
      }
    }
    out.digest << parts.join(QLatin1Char('|'));
  }
  sqlite3_finalize(s);
  return out;
}

// The report's own digest: dates given as datetimes read 'YYYY-MM-DD'.
QStringList ReportDigest(const Recordset& rs, const bench::RowDigest& d) {
  QStringList lines = bench::DigestOf(rs, d);
  for (QString& line : lines) {
    QStringList parts = line.split(QLatin1Char('|'));
    for (QString& p : parts)
      if (p.size() == 19 && p[4] == '-') p = p.left(10);
    line = parts.join(QLatin1Char('|'));
  }
  return lines;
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

int gRuns = 3;

struct Pair {
  double wall = 1e18, cpu = 1e18, handWall = 1e18, handCpu = 1e18;
  long peakKiB = 0, handPeakKiB = 0;
};

// In one process: the batch and the hand statement in turn, best of gRuns each; the rows
// must agree.
Pair InProcess(const QString& path, const Report& r, bool& same) {
  Pair p;
  QStringList reportDigest, handDigest;
  int reportRows = 0, reportColumns = 0;
  HandResult hand;
  for (int run = 0; run < gRuns; ++run) {
    {
      auto connection = AppConnection::OpenSqlite(path);
      const auto start = Clock::now();
      const double cpu = CpuSeconds();
      RecordsetPtr rs = connection->ExecuteWithProtect(r.batch);
      p.wall = std::min(p.wall, Seconds(start));
      p.cpu = std::min(p.cpu, CpuSeconds() - cpu);
      if (run == 0 && rs) {
        reportRows = rs->RecordCount();
        reportColumns = rs->FieldCount();
        reportDigest = ReportDigest(*rs, r.digest);
      }
    }
    sqlite3* db = OpenHandConnection(path);
    const auto start = Clock::now();
    const double cpu = CpuSeconds();
    hand = RunHand(db, r.hand, run == 0 ? &r.digest : nullptr);
    p.handWall = std::min(p.handWall, Seconds(start));
    p.handCpu = std::min(p.handCpu, CpuSeconds() - cpu);
    if (run == 0) handDigest = hand.digest;
    sqlite3_close(db);
  }
  const bool sameOrder = reportDigest == handDigest;
  QStringList a = reportDigest, b = handDigest;
  a.sort();
  b.sort();
  same = reportRows == hand.rows && reportColumns == hand.columns && a == b;
  std::printf(
      "  %-32s in one process: report %7.3f s (CPU %7.3f)  hand %7.3f s (CPU %7.3f)  "
      "ratio wall %.2f CPU %.2f  rows %d/%d cols %d/%d  %s\n",
      r.title, p.wall, p.cpu, p.handWall, p.handCpu, p.wall / p.handWall, p.cpu / p.handCpu,
      reportRows, hand.rows, reportColumns, hand.columns,
      !same       ? "ROWS DIFFER"
      : sameOrder ? "same rows, same order"
                  : "same rows (ties ordered otherwise)");
  if (!same) {
    int shown = 0;
    for (const QString& line : a)
      if (!b.contains(line) && shown++ < 5) std::printf("    report only: %s\n", qPrintable(line));
    shown = 0;
    for (const QString& line : b)
      if (!a.contains(line) && shown++ < 5) std::printf("    hand only:   %s\n", qPrintable(line));
  }
  std::fflush(stdout);
  return p;
}

struct ProcessFigures {
  double wall = 0, cpu = 0;
  long peakKiB = 0;
  int status = -1;
};

// Runs a command under /usr/bin/time, which reports its wall time, CPU time and peak
// resident memory. (Measured from this process instead, the peak would include this
// process's own memory: Linux carries it over into a child it starts.)
ProcessFigures RunProcess(const QStringList& args, const QString& folder) {
  ProcessFigures f;
  const QString figures = folder + QStringLiteral("/bench_reports_time.txt");
  QStringList command = QStringList{"/usr/bin/time", "-f", "%e %U %S %M", "-o", figures} + args;
  std::vector<QByteArray> bytes;
  for (const QString& a : command) bytes.push_back(a.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& b : bytes) argv.push_back(b.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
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
  const double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 +
                     usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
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

// The report's and the hand statement's processes in turn, `runs` times: the best wall and
// CPU time of each side and its highest peak. False (after saying so) when one failed.
bool AlternateProcesses(const QStringList& report, const QStringList& hand, const QString& folder,
                        int runs, const char* title, ProcessFigures& best,
                        ProcessFigures& bestHand) {
  best = bestHand = ProcessFigures{};
  best.wall = best.cpu = bestHand.wall = bestHand.cpu = 1e18;
  for (int run = 0; run < runs; ++run) {
    const ProcessFigures a = RunProcess(report, folder);
    const ProcessFigures b = RunProcess(hand, folder);
    if (a.status != 0 || b.status != 0) {
      std::printf("  %-32s a process failed (report %d, hand %d)\n", title, a.status, b.status);
      return false;
    }
    for (auto [side, figures] : {std::pair{&best, &a}, std::pair{&bestHand, &b}}) {
      side->wall = std::min(side->wall, figures->wall);
      side->cpu = std::min(side->cpu, figures->cpu);
      side->peakKiB = std::max(side->peakKiB, figures->peakKiB);
    }
  }
  return true;
}

// As a user runs it: each side in a process of its own, alternated, best of gRuns.
void WholeProcess(const QString& path, const Report& r, const QString& stockquery, Pair& p,
                  const QString& folder) {
  const QString self = QCoreApplication::applicationFilePath();
  const QString out = folder + QStringLiteral("/bench_reports_out.csv");
  QStringList report = QStringList{stockquery, "report", "--db", path} + r.cli +
                       QStringList{"--format", "csv", "--out", out};
  QStringList hand{self, "--hand", r.kind, path, out};
  ProcessFigures best, bestHand;
  if (!AlternateProcesses(report, hand, folder, gRuns, r.title, best, bestHand)) return;
  QFile::remove(out);
  std::printf(
      "  %-32s as a user runs it: report %7.3f s (CPU %7.3f, peak %4ld MiB)  hand %7.3f s "
      "(CPU %7.3f, peak %4ld MiB)  ratio wall %.2f CPU %.2f\n",
      r.title, best.wall, best.cpu, best.peakKiB / 1024, bestHand.wall, bestHand.cpu,
      bestHand.peakKiB / 1024, best.wall / bestHand.wall, best.cpu / bestHand.cpu);
  std::fflush(stdout);
  p.peakKiB = best.peakKiB;
  p.handPeakKiB = bestHand.peakKiB;
}

// What a report costs whatever the data: the instant report, as a user runs it, on a copy of
// the database whose current stock is empty, so that its batch has no rows to read; next to
// the hand statement's process on the same copy. Program start, login and the output file are
// what remains.
void FixedCost(const QString& source, const QString& stockquery, const QString& folder,
               const std::vector<Report>& reports) {
  const QString path = folder + QStringLiteral("/bench_reports_fixed.db");
  QFile::remove(path);
  if (!QFile::copy(source, path)) return;
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  const int emptied = sqlite3_exec(db, "DELETE FROM ICInventory", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  if (emptied != SQLITE_OK) return;
  for (const Report& r : reports) {
    if (qstrcmp(r.kind, "instant") != 0) continue;
    const QString out = folder + QStringLiteral("/bench_reports_out.csv");
    const QStringList report = QStringList{stockquery, "report", "--db", path} + r.cli +
                               QStringList{"--format", "csv", "--out", out};
    const QStringList hand{QCoreApplication::applicationFilePath(), "--hand", r.kind, path, out};
    ProcessFigures best, bestHand;
    if (!AlternateProcesses(report, hand, folder, std::max(gRuns, 5), "fixed cost", best,
                            bestHand))
      return;
    QFile::remove(out);
    std::printf(
        "fixed cost (the instant report with no current stock rows), as a user runs it: "
        "report %.3f s (CPU %.3f, peak %ld MiB)  hand %.3f s (CPU %.3f, peak %ld MiB)\n",
        best.wall, best.cpu, best.peakKiB / 1024, bestHand.wall, bestHand.cpu,
        bestHand.peakKiB / 1024);
  }
  QFile::remove(path);
}

// The hand side's own process: the statement, its rows written as CSV.
int HandMain(const QString& kind, const QString& path, const QString& out) {
  const Dates dates = DatesOf(path);
  QString sql = kind == QLatin1String("dated")     ? bench::HandDated(dates.start, dates.upTo)
                : kind == QLatin1String("instant") ? bench::HandInstant()
                : kind == QLatin1String("avail")   ? bench::HandAvail(dates.start, dates.upTo)
                                                   : QString();
  if (sql.isEmpty()) return 2;
  sqlite3* db = OpenHandConnection(path);
  QByteArray csv;
  RunHand(db, sql, nullptr, &csv);
  sqlite3_close(db);
  QSaveFile file(out);
  if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() || !file.commit()) return 1;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc == 5 && qstrcmp(argv[1], "--hand") == 0)
    return HandMain(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                    QString::fromLocal8Bit(argv[4]));
  QString folder = QStringLiteral("/tmp");
  QString stockquery =
      QCoreApplication::applicationDirPath() + QStringLiteral("/../src/stockquery");
  std::vector<int> sizes = {100000, 1000000};
  bool profile = false;
  for (int i = 1; i < argc; ++i) {
    if (qstrcmp(argv[i], "--statements") == 0) {
      profile = true;
    } else if (qstrcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      gRuns = std::max(1, std::atoi(argv[++i]));
    } else if (qstrcmp(argv[i], "--stockquery") == 0 && i + 1 < argc) {
      stockquery = QString::fromLocal8Bit(argv[++i]);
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
    for (const Report& r : Reports(dates)) {
      bool same = false;
      Pair p = InProcess(path, r, same);
      allSame = allSame && same;
      WholeProcess(path, r, stockquery, p, folder);
      if (profile) ProfileStatements(path, r.batch);
    }
    if (entries == sizes.front()) FixedCost(path, stockquery, folder, Reports(dates));
  }
  return allSame ? 0 : 1;
}
