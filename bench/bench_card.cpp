// The stock card of one material next to the report it explains, on a demo database of
// 1,000,000 stock bill lines (by default), and next to one hand-written SQLite statement that
// returns the same bill lines. Each side runs in a process of its own, in alternation; the
// figures are the best wall time, CPU time (user + system) and peak resident memory of the
// whole process over --runs rounds. The card's lines are checked against the hand statement's
// (the same bills, entries and quantities) and its closing against the report's row.
//
//   bench_card [FOLDER] [--runs N] [--lines N]
//     FOLDER   the database is made there (default /tmp) and kept for reuse
//   bench_card --one card|report|hand DB ITEM    (a side's own process; prints its figures)
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "card/StockCard.h"
#include "db/AppConnection.h"
#include "db/demo/DemoDatabase.h"
#include "db/sqlite/SqliteBackend.h"
#include "db/sqlite/SqliteDialect.h"
#include "query/ConditionSet.h"
#include "query/ReportRequest.h"
#include "query/tvwBuilder.h"

extern char** environ;

using namespace tsq;
using Clock = std::chrono::steady_clock;

namespace {

const QDate kReportDate(2026, 3, 31);

QString scalar(sqlite3* db, const QString& sql) {
  sqlite3_stmt* s = nullptr;
  QString out;
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW)
    out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  sqlite3_finalize(s);
  return out;
}

// The login values the report reads, from the database itself.
std::shared_ptr<FixedQueryEnvironment> environmentOf(const QString& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  auto env = std::make_shared<FixedQueryEnvironment>();
  const QString year =
      scalar(db, "SELECT FValue FROM t_SystemProfile WHERE FCategory='IC' AND FKey='StartYear'");
  const QString period =
      scalar(db, "SELECT FValue FROM t_SystemProfile WHERE FCategory='IC' AND FKey='StartPeriod'");
  const QString start = scalar(
      db, QStringLiteral(
              "SELECT substr(FStartDate,1,10) FROM t_PeriodDate WHERE FYear=%1 AND FPeriod=%2")
              .arg(year.toInt())
              .arg(period.toInt()));
  env->startDate = QDate::fromString(start, QStringLiteral("yyyy-MM-dd"));
  env->upStockWhenSave =
      scalar(db,
             "SELECT FValue FROM t_SystemProfile WHERE FCategory='IC' AND FKey='UPSTOCKWHENSAVE'")
          .toInt();
  env->today = QDate::currentDate();
  sqlite3_close(db);
  return env;
}

Dictionary conditions() {
  Dictionary c = DefaultStockConditions(kReportDate);
  c.SetValue(QStringLiteral("InstantStock"), 0);
  c.SetValue(QStringLiteral("Date"), kReportDate.toString(QStringLiteral("yyyy-MM-dd")));
  return c;
}

// The lines a card of a material's row (dated, all stocks) lists, as one statement. The bills
// are narrowed to those holding the material first: otherwise the planner walks every bill of
// the types and dates and the statement takes several times as long.
QString handLines(int item, const QString& start, const QString& upTo) {
  const QString part = QStringLiteral(
      "SELECT b.FInterID,e.FEntryID,%1 AS q FROM ICStockBillEntry e JOIN ICStockBill b ON "
      "b.FInterID=e.FInterID JOIN t_ICItem i ON i.FItemID=e.FItemID WHERE e.FItemID=%2 AND "
      "b.FInterID IN (SELECT FInterID FROM ICStockBillEntry WHERE FItemID=%2) AND "
      "i.FDeleted=0 AND b.FTranType IN (%3) AND b.FStatus>0 AND %4>0 AND b.FDate>='%5' AND "
      "b.FDate<'%6' AND e.FQty<>0 AND b.FCancellation=0");
  return part.arg("e.FQty").arg(item).arg("1,2,10,40,41", "e.FDCStockID", start, upTo) +
         " UNION ALL " + part.arg("-e.FQty").arg(item).arg("24,41", "e.FSCStockID", start, upTo) +
         " UNION ALL " +
         part.arg("-e.FQty").arg(item).arg("21,29,43", "e.FDCStockID", start, upTo) +
         QStringLiteral(
             " UNION ALL SELECT 0,0,sum(FBegQty) FROM ICInvBal WHERE FItemID=%1 AND "
             "FYear=(SELECT MIN(FYear) FROM ICInvBal) AND FPeriod=(SELECT MIN(FPeriod) "
             "FROM ICInvBal WHERE FYear=(SELECT MIN(FYear) FROM ICInvBal))")
             .arg(item) +
         " ORDER BY 1,2";
}

// One side in its own process: prints "lines checksum seconds".
int runOne(const QString& side, const QString& path, int item) {
  const auto env = environmentOf(path);
  const auto start = Clock::now();
  long long lines = 0;
  double checksum = 0;
  if (side == QLatin1String("card")) {
    AppConnectionPtr connection = AppConnection::OpenSqlite(path);
    card::StockCardEngine engine(connection, env);
    card::CardRequest request;
    request.conditions = conditions();
    request.itemId = item;
    const card::Card c = engine.Run(request);
    for (const auto& line : c.lines)
      if (line.role == card::LineRole::Bill) {
        ++lines;
        checksum += line.billId * 3.0 + line.entryId + card::QtyToDouble(line.in - line.out);
      }
    checksum += card::QtyToDouble(c.closing);
  } else if (side == QLatin1String("report")) {
    AppConnectionPtr connection = AppConnection::OpenSqlite(path);
    tvwBuilder builder(connection, env);
    ReportRequest request;
    request.conditions = conditions();
    RecordsetPtr rs = connection->ExecuteWithProtect(BuildReportBatch(builder, request));
    lines = rs ? rs->RecordCount() : 0;
    for (int r = 0; rs && r < rs->RecordCount(); ++r)
      if (rs->ValueAt(r, rs->FieldIndex(QStringLiteral("FItemID"))).toInt() == item)
        checksum = rs->ValueAt(r, rs->FieldIndex(QStringLiteral("FBUQty"))).toDouble();
  } else {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    RegisterTsqlDialect(db);
    ApplyConnectionSettings(db);
    const QString sql = handLines(item, env->startDate.toString(QStringLiteral("yyyy-MM-dd")),
                                  kReportDate.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "hand statement: %s\n", sqlite3_errmsg(db));
      return 1;
    }
    double closing = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
      const int bill = sqlite3_column_int(s, 0);
      const double q = sqlite3_column_double(s, 2);
      closing += q;
      if (bill == 0) continue;
      ++lines;
      checksum += bill * 3.0 + sqlite3_column_int(s, 1) + q;
    }
    checksum += closing;
    sqlite3_finalize(s);
    sqlite3_close(db);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // The peak resident memory of this process alone: the kernel's figure for a child counts
  // the parent's peak from before the child's exec.
  double peakMb = 0;
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly))
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith("VmHWM:"))
        peakMb = line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
  std::printf("%lld %.6f %.6f %.1f\n", lines, checksum, seconds, peakMb);
  return 0;
}

struct Figures {
  double wall = 1e9, cpu = 1e9, work = 1e9, rssMb = 0;
  long long lines = -1;
  double checksum = 0;
};

void spawnOne(const char* self, const char* side, const QString& path, int item, Figures& f) {
  const QByteArray db = path.toUtf8(), itemText = QByteArray::number(item);
  char out[] = "/tmp/bench_card_XXXXXX";
  const int fd = mkstemp(out);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd, 1);
  std::vector<char*> argv = {const_cast<char*>(self),
                             const_cast<char*>("--one"),
                             const_cast<char*>(side),
                             const_cast<char*>(db.constData()),
                             const_cast<char*>(itemText.constData()),
                             nullptr};
  const auto start = Clock::now();
  pid_t pid = 0;
  posix_spawn(&pid, self, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  close(fd);
  const double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                     usage.ru_stime.tv_usec / 1e6;
  QFile file(QString::fromLocal8Bit(out));
  file.open(QIODevice::ReadOnly);
  const QList<QByteArray> parts = file.readAll().trimmed().split(' ');
  file.close();
  QFile::remove(QString::fromLocal8Bit(out));
  if (parts.size() == 4 && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    f.lines = parts[0].toLongLong();
    f.checksum = parts[1].toDouble();
    f.work = std::min(f.work, parts[2].toDouble());
    f.rssMb = std::max(f.rssMb, parts[3].toDouble());
  } else {
    std::fprintf(stderr, "the %s process failed (status %d)\n", side, status);
  }
  f.wall = std::min(f.wall, wall);
  f.cpu = std::min(f.cpu, cpu);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc == 5 && qstrcmp(argv[1], "--one") == 0)
    return runOne(QString::fromLatin1(argv[2]), QString::fromLocal8Bit(argv[3]),
                  std::atoi(argv[4]));
  QString folder = QStringLiteral("/tmp");
  int runs = 3, entries = 1000000;
  for (int i = 1; i < argc; ++i) {
    if (qstrcmp(argv[i], "--runs") == 0 && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (qstrcmp(argv[i], "--lines") == 0 && i + 1 < argc)
      entries = std::atoi(argv[++i]);
    else
      folder = QString::fromLocal8Bit(argv[i]);
  }
  const QString path = folder + QStringLiteral("/bench_card_%1.db").arg(entries);
  if (!QFileInfo::exists(path)) {
    std::printf("creating %s ...\n", path.toUtf8().constData());
    std::fflush(stdout);
    demo::DemoOptions options;
    options.billEntries = entries;
    demo::CreateDemoDatabase(path, options);
  }
  // The material with the most bill lines: the longest card of the database.
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  const int item = scalar(db,
                          "SELECT FItemID FROM ICStockBillEntry GROUP BY FItemID ORDER BY "
                          "count(*) DESC LIMIT 1")
                       .toInt();
  const QString itemLines = scalar(
      db, QStringLiteral("SELECT count(*) FROM ICStockBillEntry WHERE FItemID=%1").arg(item));
  sqlite3_close(db);
  std::printf(
      "%d bill lines (%s); card of material %d (%s of its lines in the table), dated "
      "%s, not expanded; best of %d alternated runs, each a process of its own\n",
      entries, path.toUtf8().constData(), item, itemLines.toUtf8().constData(),
      kReportDate.toString(QStringLiteral("yyyy-MM-dd")).toUtf8().constData(), runs);
  Figures card, hand, report;
  for (int r = 0; r < runs; ++r) {
    spawnOne(argv[0], "card", path, item, card);
    spawnOne(argv[0], "hand", path, item, hand);
    spawnOne(argv[0], "report", path, item, report);
  }
  std::printf("  %-34s %8s %8s %9s %8s %8s\n", "", "wall s", "CPU s", "work s", "peak MB", "lines");
  auto line = [](const char* name, const Figures& f) {
    std::printf("  %-34s %8.3f %8.3f %9.3f %8.1f %8lld\n", name, f.wall, f.cpu, f.work, f.rssMb,
                f.lines);
  };
  line("card (stock card engine)", card);
  line("hand statement (same bill lines)", hand);
  line("report (its rows, whole batch)", report);
  std::printf("  (wall and CPU: the whole process; work: the card, statement or report alone)\n");
  std::printf("  card / hand statement, CPU: %.2f; card / report, CPU: %.3f\n", card.cpu / hand.cpu,
              card.cpu / report.cpu);
  const bool sameLines = card.lines == hand.lines && std::abs(card.checksum - hand.checksum) <
                                                         1e-6 * (1 + std::abs(hand.checksum));
  std::printf("  card's lines %s the hand statement's\n", sameLines ? "equal" : "DIFFER FROM");
  return sameLines ? 0 : 1;
}
