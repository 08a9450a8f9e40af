// Opening and closing the result window and the picking window many times on the demo
// database, offscreen, as a user who works all day would: the resident memory after every so
// many rounds, to show that it stays flat (nothing a window made outlives it).
//
//   bench_windows [--rounds N] [--every K] [--db FILE]
//
// A round opens the stock query's result window (tree, first node's batch, grid, first paint),
// moves to another node, closes the window and lets Qt delete what it deferred; then opens
// the picking window on the same database, paints it and closes it. The first rounds fill
// caches (fonts, the SQLite page cache, Qt's own); the growth that matters is the one after
// them.
#include <unistd.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>

#include "browse/BrowseBase.h"
#include "browse/LedgerGrid.h"
#include "db/AppConnection.h"
#include "db/demo/DemoDatabase.h"
#include "entry/LoginContext.h"
#include "query/ConditionSet.h"
#include "query/ReportRequest.h"
#include "select/frmFilterBrowse.h"

namespace {

// Resident memory of the process now, from /proc (the peak would hide a plateau).
long ResidentKiB() {
  QFile status(QStringLiteral("/proc/self/statm"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  const QList<QByteArray> fields = status.readAll().split(' ');
  if (fields.size() < 2) return -1;
  return fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

// Deletes what Qt deferred (deleteLater of the closed windows' parts) and repaints.
void Settle() {
  for (int i = 0; i < 3; ++i) {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
}

void ResultWindowRound() {
  tsq::BrowseBase window;
  window.SetQueryType(1);
  window.SetFilter(tsq::DefaultStockConditions(QDate::currentDate()));
  window.Load();
  window.resize(1100, 680);
  window.show();
  QApplication::processEvents();
  // Another node runs its own batch.
  QTreeWidget& tree = window.Tree();
  if (QTreeWidgetItem* first = tree.topLevelItem(0))
    if (first->childCount() > 0) tree.setCurrentItem(first->child(first->childCount() - 1));
  QApplication::processEvents();
  window.close();
}

// The picking window of a stock (display mode 3), as a bill's stock column opens it.
void PickingWindowRound(const QVariant& stock) {
  tsq::frmFilterBrowse window;
  window.SetReturnData(true);
  window.SetQueryType(1);
  auto conditions = std::make_shared<tsq::Dictionary>();
  conditions->SetValue(QStringLiteral("FStockID"), stock);
  QString filter;
  if (!window.InitiData(3, conditions, filter)) return;
  window.Load();
  window.show();
  QApplication::processEvents();
  window.Grid()->viewport()->repaint();
  window.close();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_FONT_DPI", "96");
  QApplication app(argc, argv);
  QTextStream out(stdout);
  const QStringList args = QApplication::arguments().mid(1);
  int rounds = 200;
  int every = 20;
  QString db;
  for (int i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == QLatin1String("--rounds")) rounds = args[i + 1].toInt();
    if (args[i] == QLatin1String("--every")) every = std::max(1, args[i + 1].toInt());
    if (args[i] == QLatin1String("--db")) db = args[i + 1];
  }
  // Settings go to a folder of their own: the windows remember their places there.
  QTemporaryDir dir;
  qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
  if (db.isEmpty()) {
    db = dir.filePath(QStringLiteral("demo.db"));
    tsq::demo::CreateDemoDatabase(db);
  }
  tsq::OpenLoginOnDatabase(db, QStringLiteral("1"));
  // The stock with the most stock rows.
  const tsq::RecordsetPtr busiest = tsq::Connection()->Execute(QStringLiteral(
      "SELECT TOP 1 FStockID, COUNT(*) AS n FROM ICInventory GROUP BY FStockID ORDER BY n DESC"));
  const QVariant stock =
      busiest && busiest->RecordCount() > 0 ? busiest->ValueAt(0, 0) : QVariant(1);

  out << "rounds of the result window (two nodes) and the picking window on " << db << "\n";
  out << "round  resident MiB  ms per round\n";
  const long start = ResidentKiB();
  out << QStringLiteral("%1  %2\n").arg(0, 5).arg(start / 1024.0, 12, 'f', 1);
  out.flush();
  QElapsedTimer clock;
  clock.start();
  long afterWarmUp = 0;
  long last = 0;
  for (int round = 1; round <= rounds; ++round) {
    ResultWindowRound();
    PickingWindowRound(stock);
    Settle();
    if (round % every == 0 || round == rounds) {
      last = ResidentKiB();
      if (afterWarmUp == 0) afterWarmUp = last;
      out << QStringLiteral("%1  %2  %3\n")
                 .arg(round, 5)
                 .arg(last / 1024.0, 12, 'f', 1)
                 .arg(clock.elapsed() / double(every), 12, 'f', 1);
      out.flush();
      clock.restart();
    }
  }
  out << QStringLiteral("growth after round %1: %2 MiB over %3 rounds (%4 KiB a round)\n")
             .arg(every)
             .arg((last - afterWarmUp) / 1024.0, 0, 'f', 1)
             .arg(rounds - every)
             .arg(rounds > every ? double(last - afterWarmUp) / (rounds - every) : 0.0, 0, 'f', 1);
  return 0;
}
