// Runs a T-SQL batch (read from a file, e.g. the output of `stockquery sql`) on a database
// statement by statement, as the embedded backend translates it, and prints each SQLite
// statement with its CPU and wall time (the rows of a statement that returns rows are stepped
// through and counted, every column read as text). Tells where a report's batch spends its
// time inside SQLite.
//
//   bench_steps DB BATCHFILE [--plans] [--full]
//     --plans  also prints SQLite's query plan of each statement
//     --full   prints the statements whole (default: the first 160 characters)
#include <sqlite3.h>
#include <QCoreApplication>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "db/AppConnection.h"
#include "db/DbError.h"
#include "db/sqlite/SqliteBackend.h"

using namespace tsq;

namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void PrintPlan(sqlite3* db, const QByteArray& sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).constData(), -1, &s, nullptr) ==
      SQLITE_OK)
    while (sqlite3_step(s) == SQLITE_ROW)
      std::printf("        plan: %s\n", sqlite3_column_text(s, 3));
  sqlite3_finalize(s);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_steps DB BATCHFILE [--plans] [--full]\n");
    return 2;
  }
  bool plans = false, full = false;
  for (int i = 3; i < argc; ++i) {
    plans = plans || qstrcmp(argv[i], "--plans") == 0;
    full = full || qstrcmp(argv[i], "--full") == 0;
  }
  QFile file(QString::fromLocal8Bit(argv[2]));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 2;
  }
  const QString batch = QString::fromUtf8(file.readAll());
  try {
    auto connection = AppConnection::OpenSqlite(QString::fromLocal8Bit(argv[1]));
    auto& backend = dynamic_cast<SqliteBackend&>(connection->backend());
    sqlite3* db = backend.handle();
    double totalCpu = 0;
    for (const auto& step : backend.Translate(batch))
      for (const QString& text : step.sql) {
        const QByteArray sql = text.toUtf8();
        if (plans) PrintPlan(db, sql);
        const auto start = std::chrono::steady_clock::now();
        const double cpu0 = CpuSeconds();
        sqlite3_stmt* s = nullptr;
        long rows = 0;
        int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
        if (rc == SQLITE_OK) {
          while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < sqlite3_column_count(s); ++c) sqlite3_column_text(s, c);
          }
        }
        if (rc != SQLITE_DONE) std::printf("  error: %s\n", sqlite3_errmsg(db));
        sqlite3_finalize(s);
        const double cpu = CpuSeconds() - cpu0;
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        totalCpu += cpu;
        std::printf("%8.3f s cpu %8.3f s wall %8ld rows %6d changed  %s\n", cpu, wall, rows,
                    sqlite3_changes(db),
                    (full ? text.simplified() : text.simplified().left(160)).toUtf8().constData());
        std::fflush(stdout);
      }
    std::printf("%8.3f s cpu in all\n", totalCpu);
  } catch (const DbError& e) {
    std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
    return 1;
  }
  return 0;
}
