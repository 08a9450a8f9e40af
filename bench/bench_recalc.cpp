// Prints how long "EXEC CheckInventory" takes, and how much memory it needs, on a database
// of 1,000,000 stock bill lines: the statement runs as the result window runs it, through
// the application connection and the dialect layer.
//
//   bench_recalc [DATABASE]   (without one, a demo database is generated in a temporary folder)
//
// Peak memory is the process's own (VmHWM): the demo database is generated in a child
// process, so the figure is what opening the database and recalculating take.
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "base/Variant.h"
#include "db/AppConnection.h"
#include "db/DbError.h"
#include "db/demo/DemoDatabase.h"

namespace {

// Peak resident memory of this process in MiB (VmHWM).
double PeakMiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:"))
      return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
  return -1;
}

double Count(tsq::AppConnection& db, const char* sql) {
  tsq::RecordsetPtr rs = db.GetAnyRecordset(QString::fromLatin1(sql));
  return rs && rs->RecordCount() > 0 ? tsq::ToDoubleOr(rs->ValueAt(0, 0), 0) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  char folder[] = "/tmp/bench_recalc.XXXXXX";
  const bool generate = path.isEmpty();
  if (generate) {
    if (!mkdtemp(folder)) {
      std::fprintf(stderr, "bench_recalc: no temporary folder\n");
      return 1;
    }
    path = QString::fromLocal8Bit(folder) + QStringLiteral("/recalc.db");
    std::printf("generating a demo database of 1000000 bill lines...\n");
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
      QCoreApplication generator(argc, argv);
      tsq::demo::DemoOptions options;
      options.seed = 1;
      options.billEntries = 1000000;
      options.materials = 2000;
      try {
        tsq::demo::CreateDemoDatabase(path, options);
      } catch (const tsq::DbError& error) {
        std::fprintf(stderr, "bench_recalc: %s\n", qPrintable(error.message()));
        _exit(1);
      }
      _exit(0);
    }
    int status = 1;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
      return 1;
  }
  QCoreApplication app(argc, argv);
  int rc = 0;
  try {
    auto db = tsq::AppConnection::OpenSqlite(path);
    std::printf("%s: %.0f bill lines, %.0f current stock rows, %.1f MiB; resident %.1f MiB\n",
                qPrintable(QFileInfo(path).fileName()),
                Count(*db, "SELECT COUNT(*) FROM ICStockBillEntry"),
                Count(*db, "SELECT COUNT(*) FROM ICInventory"), QFileInfo(path).size() / 1048576.0,
                PeakMiB());
    std::printf("%5s %9s %9s %14s\n", "run", "wall s", "cpu s", "peak MiB");
    // The first run reads the file from disk; the later ones find it in the page cache.
    double best = 1e99;
    for (int run = 1; run <= 3; ++run) {
      QElapsedTimer timer;
      timer.start();
      const std::clock_t cpu = std::clock();
      db->ExecuteRaiseErr(QStringLiteral("EXEC CheckInventory"));
      const double wall = timer.nsecsElapsed() / 1e9;
      const double cpuSeconds = double(std::clock() - cpu) / CLOCKS_PER_SEC;
      best = std::min(best, wall);
      std::printf("%5d %9.2f %9.2f %14.1f\n", run, wall, cpuSeconds, PeakMiB());
      std::fflush(stdout);
    }
    std::printf("best %.2f s; %.0f current stock rows after\n", best,
                Count(*db, "SELECT COUNT(*) FROM ICInventory"));
  } catch (const tsq::DbError& error) {
    std::fprintf(stderr, "bench_recalc: %s\n", qPrintable(error.message()));
    rc = 1;
  }
  if (generate) {
    QFile::remove(path);
    rmdir(folder);
  }
  return rc;
}
