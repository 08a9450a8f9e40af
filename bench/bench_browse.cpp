// Result grid on a 100,000-row result: time to open it (load the result into the provider,
// size the grid, show and paint the first screen), the cost of drawing the last screen and the
// last line against the first, and the process's peak memory.
//
// With --db FILE the whole window is opened on that database instead (tree, first node's batch).
//
// The grid and provider are the ones the result window uses (the window only forwards the
// grid's line requests to the provider); the result is materialised in memory so the figures
// are those of the grid, not of a database.
#include <sys/resource.h>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollBar>
#include <QTextStream>
#include <algorithm>
#include <vector>

#include "SampleResult.h"
#include "browse/BrowseBase.h"
#include "browse/LedgerGrid.h"
#include "browse/LedgerRowSource.h"
#include "db/Recordset.h"
#include "detail/BaseDetail.h"
#include "entry/OpenLogin.h"
#include "query/ReportRequest.h"

namespace {

constexpr int kRows = 100000;

long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

class Window : public tsq::LedgerRowSource {
 public:
  explicit Window(tsq::BaseDetail& detail) : detail_(detail) {}
  QString LedgerRowText(int line, qint32& colour) override {
    return line <= 1 ? detail_.TRowData(line) : detail_.DRowData(line, colour);
  }

 private:
  tsq::BaseDetail& detail_;
};

double PaintMs(tsq::LedgerGrid& grid, bool last) {
  grid.Redraw();  // forget every fetched line: each paint asks the provider afresh
  if (last)
    grid.scrollToBottom();
  else
    grid.scrollToTop();
  QApplication::processEvents();
  QElapsedTimer clock;
  clock.start();
  grid.viewport()->repaint();
  return clock.nsecsElapsed() / 1e6;
}

double LineUs(tsq::BaseDetail& detail, int line, int reps) {
  qint32 colour = 0;
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < reps; ++i) detail.DRowData(line, colour);
  return clock.nsecsElapsed() / 1e3 / reps;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The whole result window on a real database: tree, first node's batch, grid.
void OpenOnDatabase(QTextStream& out, const QString& path, const QStringList& sets) {
  tsq::OpenLoginOnDatabase(path, QStringLiteral("1"));
  const tsq::Dictionary conditions = tsq::ConditionsFromSettings(1, sets, QDate::currentDate());
  QElapsedTimer clock;
  clock.start();
  tsq::BrowseBase window;
  window.SetQueryType(1);
  window.SetFilter(conditions);
  window.Load();
  window.resize(1280, 720);
  window.show();
  QApplication::processEvents();
  const double ms = clock.nsecsElapsed() / 1e6;
  out << "window on " << path << ": " << window.Detail().RecordCount() << " result rows, opened in "
      << QString::number(ms, 'f', 1) << " ms (tree, first node's batch, grid, first paint); "
      << window.findChild<QLabel*>(QStringLiteral("Passtime"))->text() << " of it in the node\n";
  window.close();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_FONT_DPI", "96");
  QApplication app(argc, argv);
  QTextStream out(stdout);
  const QStringList args = QApplication::arguments();
  if (args.size() >= 3 && args[1] == QLatin1String("--db")) {
    // bench_browse --db FILE [KEY=VALUE...]: the window on a real database instead.
    OpenOnDatabase(out, args[2], args.mid(3));
    out << "peak memory: " << PeakKiB() / 1024 << " MiB\n";
    return 0;
  }
  const long baseKiB = PeakKiB();

  QElapsedTimer clock;
  clock.start();
  tsq::RecordsetPtr result = MakeResult(kRows);
  const double buildMs = clock.nsecsElapsed() / 1e6;
  const long resultKiB = PeakKiB();

  clock.restart();
  tsq::BaseDetail detail;
  Window window(detail);
  tsq::LedgerGrid grid;
  grid.resize(1280, 640);
  grid.SetSource(&window);
  detail.SetGrid(&grid);
  detail.SetQueryType(1);
  detail.SetHideZero(true);
  detail.GetTitleInfo();
  detail.TakeJournalData(QString(), result);
  detail.sumdata();
  grid.Redraw();
  grid.show();
  QApplication::processEvents();
  grid.viewport()->repaint();
  const double openMs = clock.nsecsElapsed() / 1e6;

  std::vector<double> first, last;
  for (int i = 0; i < 15; ++i) {
    first.push_back(PaintMs(grid, false));
    last.push_back(PaintMs(grid, true));
  }
  const int lastData = kRows + 1;
  std::vector<double> firstLine, lastLine;
  for (int i = 0; i < 9; ++i) {
    firstLine.push_back(LineUs(detail, 2, 2000));
    lastLine.push_back(LineUs(detail, lastData, 2000));
  }

  out << "result rows: " << kRows << " (grid lines " << grid.Rows() << ", subtotal rows "
      << detail.SubtotalCount() << ")\n";
  out << "materialise result (not part of opening): " << QString::number(buildMs, 'f', 1)
      << " ms\n";
  out << "open: provider load, grid sizing, totals, first paint: "
      << QString::number(openMs, 'f', 1) << " ms\n";
  const double f = Median(first), l = Median(last);
  out << "paint first screen: " << QString::number(f, 'f', 2)
      << " ms, last screen: " << QString::number(l, 'f', 2) << " ms, ratio last/first "
      << QString::number(l / f, 'f', 2) << " (target <= 2)\n";
  const double fl = Median(firstLine), ll = Median(lastLine);
  out << "one line of text, line 2: " << QString::number(fl, 'f', 2) << " us, line " << lastData
      << ": " << QString::number(ll, 'f', 2) << " us, ratio " << QString::number(ll / fl, 'f', 2)
      << "\n";
  out << "peak memory: " << PeakKiB() / 1024 << " MiB (before result " << baseKiB / 1024
      << " MiB, with result " << resultKiB / 1024 << " MiB)\n";
  return 0;
}
