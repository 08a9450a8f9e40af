// Picking window on a stock table of 1,000,000 rows: the time to open the window (batch run,
// grid sized, first screen painted), and what one row costs near the top and at the very
// end of the list, which must be the same: a row is reached directly, never by walking the
// records before it.
//
//   bench_select [--rows N] [--keep FILE]
#include <sqlite3.h>
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>

#include "PickingDatabase.h"
#include "TarnStockQuery/clsFilterBrowse.h"
#include "browse/LedgerGrid.h"
#include "db/Recordset.h"
#include "db/demo/DemoDatabase.h"
#include "db/sqlite/SqliteDialect.h"
#include "entry/LoginContext.h"
#include "entry/OpenLogin.h"
#include "select/frmFilterBrowse.h"

namespace {

// Processor time of the process in ms: on a shared machine the wall clock also counts the
// time others held the processors.
double CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

long PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

// Nanoseconds per DRowData of one row, the best of a few rounds.
double RowCost(tsq::clsFilterBrowse& provider, int row, int calls) {
  double best = 1e18;
  for (int round = 0; round < 5; ++round) {
    QElapsedTimer timer;
    timer.start();
    qsizetype length = 0;
    for (int i = 0; i < calls; ++i) length += provider.DRowData(row).size();
    const double ns = double(timer.nsecsElapsed()) / calls;
    if (length > 0) best = std::min(best, ns);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  int rows = 1000000;
  QString keep;
  for (int i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == "--rows") rows = args[i + 1].toInt();
    if (args[i] == "--keep") keep = args[i + 1];
  }
  QTextStream out(stdout);
  QTemporaryDir dir;
  const QString path = keep.isEmpty() ? dir.filePath("select.db") : keep;
  QElapsedTimer timer;
  timer.start();
  if (keep.isEmpty() || !QFileInfo::exists(keep)) bench::MakePickingDatabase(path, rows);
  out << "database with " << rows << " stock rows ready in " << timer.elapsed() << " ms\n";
  out.flush();

  tsq::OpenLoginOnDatabase(path, "1");
  tsq::frmFilterBrowse window;
  window.SetReturnData(true);
  window.SetQueryType(1);
  auto dict = std::make_shared<tsq::Dictionary>();
  dict->SetValue("FStockID", bench::kPickingStock);
  QString filter;
  {
    // The batch alone, for where the opening time goes.
    tsq::clsFilterBrowse alone;
    alone.InitiData(3, dict, filter);
    const double before = CpuMs();
    timer.restart();
    tsq::RecordsetPtr rs = tsq::Connection()->ExecuteWithProtect(alone.QuerySql());
    out << "the batch alone: " << timer.elapsed() << " ms (processor " << qRound(CpuMs() - before)
        << " ms), " << (rs ? rs->RecordCount() : 0) << " records\n";
    out.flush();
  }
  timer.restart();
  const double cpu = CpuMs();
  window.InitiData(3, dict, filter);
  window.Load();
  window.show();
  app.processEvents();
  window.Grid()->viewport()->repaint();
  const qint64 open = timer.elapsed();
  tsq::clsFilterBrowse& provider = *window.Provider();
  const int gridRows = window.GridControl().GridRows();
  out << "picking window open (batch, " << gridRows - 3 << " records, first screen): " << open
      << " ms (processor " << qRound(CpuMs() - cpu) << " ms)\n";

  timer.restart();
  window.Grid()->verticalScrollBar()->setValue(window.Grid()->verticalScrollBar()->maximum());
  window.Grid()->viewport()->repaint();
  out << "scroll to the end and paint the last screen: " << timer.elapsed() << " ms\n";

  const int calls = 20000;
  const double first = RowCost(provider, 3, calls);
  const double last = RowCost(provider, gridRows - 1, calls);
  out << QStringLiteral(
             "DRowData of the first record: %1 us, of the last record: %2 us, "
             "ratio last/first %3\n")
             .arg(first / 1000, 0, 'f', 2)
             .arg(last / 1000, 0, 'f', 2)
             .arg(last / first, 0, 'f', 3);
  out << "peak memory: " << PeakMiB() << " MiB\n";
  return last / first <= 1.2 ? 0 : 1;
}
