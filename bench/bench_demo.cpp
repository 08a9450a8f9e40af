// Prints how long the demo database takes to generate, how large it is, and how long a
// rebuild of the current stock ("EXEC CheckInventory") takes on it.
#include <sqlite3.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

#include "db/DbError.h"
#include "db/InventoryRebuild.h"
#include "db/demo/DemoDatabase.h"
#include "db/sqlite/SqliteDialect.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  if (!dir.isValid()) {
    std::fprintf(stderr, "bench_demo: no temporary folder\n");
    return 1;
  }
  // CPU seconds beside wall seconds: on a shared machine the wall time says more about the
  // neighbours than about the generator.
  std::printf("%12s %9s %9s %9s %11s %9s %10s %10s\n", "bill lines", "materials", "wall s", "cpu s",
              "lines/cpu s", "file MiB", "rebuild s", "rebuild cpu");
  for (int entries : {100000, 1000000}) {
    tsq::demo::DemoOptions options;
    options.seed = 1;
    options.billEntries = entries;
    options.materials = 2000;
    const QString path = dir.filePath(QString("demo-%1.db").arg(entries));
    try {
      QElapsedTimer timer;
      timer.start();
      std::clock_t cpu = std::clock();
      tsq::demo::CreateDemoDatabase(path, options);
      double seconds = timer.nsecsElapsed() / 1e9;
      double cpuSeconds = double(std::clock() - cpu) / CLOCKS_PER_SEC;

      sqlite3* db = nullptr;
      sqlite3_open(path.toUtf8().constData(), &db);
      tsq::RegisterTsqlDialect(db);
      timer.restart();
      cpu = std::clock();
      tsq::RebuildInventory(db);
      double rebuild = timer.nsecsElapsed() / 1e9;
      double rebuildCpu = double(std::clock() - cpu) / CLOCKS_PER_SEC;
      sqlite3_close(db);

      std::printf("%12d %9d %9.2f %9.2f %11.0f %9.1f %10.2f %10.2f\n", entries, options.materials,
                  seconds, cpuSeconds, entries / cpuSeconds, QFileInfo(path).size() / 1048576.0,
                  rebuild, rebuildCpu);
      std::fflush(stdout);
    } catch (const tsq::DbError& error) {
      std::fprintf(stderr, "bench_demo: %s\n", qPrintable(error.message()));
      return 1;
    }
  }
  return 0;
}
