// Export of a 1,000,000-row stock result to .xlsx and .csv through the result window's export
// (the grid's lines, the export sequence, the export component), in rows per second, next to
// raw libxlsxwriter (and a raw fwrite for CSV) writing the very same cells with nothing of
// ours in the way, and the memory the export adds to the process while it runs.
//
//   bench_export [ROWS] [FOLDER] [--rounds N]
//     defaults: 1000000 rows, the system's temporary folder, 3 rounds (best of each is shown)
//
// The baselines are fed from cells prepared beforehand in chunks, outside their clock, so
// they time the library's own work only.
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "SampleResult.h"
#include "browse/ReportExport.h"
#include "browse/ReportGrid.h"
#include "detail/BaseDetail.h"
#include "entry/Rights.h"
#include "query/ConditionSet.h"
#include "suite/SettingsStore.h"
#include "suite/SuiteComponents.h"
#include "suite/export/ExportComponent.h"
#include "suite/export/ShownValue.h"

#ifdef TSQ_HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

namespace {

// Wall time and the process's processor time: on a machine that other work shares, the
// processor time is the fairer figure for comparing two ways of writing the same file.
struct Clock {
  static qint64 CpuNs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
  }
  void Start() {
    wall.start();
    cpu0 = CpuNs();
  }
  qint64 CpuElapsed() const { return CpuNs() - cpu0; }
  QElapsedTimer wall;
  qint64 cpu0 = 0;
};

// Kibibytes of a /proc/self/status line ("VmRSS", "VmHWM").
long StatusKiB(const char* key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(key))
      return line.mid(static_cast<int>(qstrlen(key)) + 1).trimmed().split(' ')[0].toLong();
  return 0;
}

// Starts a new peak: the high-water mark falls back to the current size.
void ResetPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

class AllRights : public tsq::GLData {
 public:
  bool AccessCheck(int, int, int) override { return true; }
  void Refresh() override {}
};

// Defaults for every view setting: the figures do not depend on the user's own.
class NoSettings : public tsq::SettingsStore {
 public:
  QVariant GetSetting(const QString&, const QString&, const QVariant& fallback) override {
    return fallback;
  }
  void SaveSetting(const QString&, const QString&, const QVariant&) override {}
  void DeleteSetting(const QString&, const QString&) override {}
};

// The grid of the exports, to prepare the baselines' cells from.
struct Grid {
  explicit Grid(tsq::RecordsetPtr result) : grid(detail) {
    detail.SetGrid(&grid);
    detail.SetQueryType(1);
    detail.GetTitleInfo();
    detail.TakeJournalData(QString(), std::move(result));
    detail.sumdata();
    grid.Redraw();
  }
  tsq::BaseDetail detail;
  tsq::ReportGrid grid;
};

constexpr int kChunk = 65536;

#ifdef TSQ_HAVE_XLSXWRITER
// Raw libxlsxwriter, constant memory, on cells prepared chunk by chunk outside the clock:
// numbers with one format per number shape and row look, texts, fills of the coloured rows.
double RawXlsxSeconds(Grid& g, const QString& path) {
  Clock clock;
  qint64 ns = 0;
  const QByteArray file = QFile::encodeName(path);
  const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
  clock.Start();
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = const_cast<char*>(folder.constData());
  lxw_workbook* book = workbook_new_opt(file.constData(), &options);
  lxw_worksheet* sheet = workbook_add_worksheet(book, "即时库存");
  lxw_format* bold = workbook_add_format(book);
  format_set_bold(bold);
  const int cols = g.grid.Cols();
  for (int c = 0; c < cols; ++c) worksheet_set_column(sheet, c, c, 11.43, nullptr);
  worksheet_write_string(sheet, 0, 0, "即时库存", bold);
  for (int c = 0; c < cols; ++c)
    worksheet_write_string(sheet, 1, c, g.grid.Heading(c + 1).toUtf8().constData(), bold);
  worksheet_freeze_panes(sheet, 2, 0);
  std::map<QString, lxw_format*> formats;
  ns += clock.CpuElapsed();
  lxw_format* dateFormat = workbook_add_format(book);
  format_set_num_format(dateFormat, "yyyy-mm-dd");
  std::map<QRgb, lxw_format*> colouredDates;
  struct Cell {
    int kind;  // 0 none, 1 number, 2 text, 3 blank, 4 date
    double value;
    QByteArray text;
    lxw_format* format;
  };
  std::vector<Cell> cells;
  const int rows = g.grid.Rows() - 1;
  for (int first = 1; first <= rows; first += kChunk) {
    const int last = std::min(rows, first + kChunk - 1);
    cells.clear();
    for (int r = first; r <= last; ++r) {
      const QStringList line = g.grid.LineCells(r + 1);
      const QColor fill = g.grid.LineColour(r + 1);
      const bool coloured = fill != QColor(Qt::white);
      for (int c = 0; c < cols; ++c) {
        const QString text = line.value(c);
        // Dates go in as dates, as the export writes them.
        const bool dateColumn =
            g.detail.Titles()[static_cast<size_t>(c)].DataType == tsq::TitleColumn::kDate;
        const tsq::ShownDate date = dateColumn ? tsq::ReadShownDate(text) : tsq::ShownDate{};
        if (date.IsValid()) {
          lxw_format*& format = coloured ? colouredDates[fill.rgb()] : dateFormat;
          if (!format) {
            format = workbook_add_format(book);
            format_set_num_format(format, "yyyy-mm-dd");
            format_set_pattern(format, LXW_PATTERN_SOLID);
            format_set_bg_color(format, fill.rgb() & 0xFFFFFF);
          }
          cells.push_back(
              {4, date.date.toJulianDay() - QDate(1899, 12, 30).toJulianDay() + 0.0, {}, format});
          continue;
        }
        const tsq::ShownNumber n =
            g.grid.ColNumeric(c + 1) ? tsq::ReadShownNumber(text) : tsq::ShownNumber{};
        const QString key = (n.ok ? n.Pattern() : QString()) + (coloured ? fill.name() : QString());
        lxw_format*& format = formats[key];
        if (!format && !key.isEmpty()) {
          format = workbook_add_format(book);
          if (n.ok) format_set_num_format(format, n.Pattern().toLatin1().constData());
          if (coloured) {
            format_set_pattern(format, LXW_PATTERN_SOLID);
            format_set_bg_color(format, fill.rgb() & 0xFFFFFF);
          }
        }
        if (n.ok)
          cells.push_back({1, n.value, {}, format});
        else if (!text.isEmpty())
          cells.push_back({2, 0, text.toUtf8(), format});
        else
          cells.push_back({coloured ? 3 : 0, 0, {}, format});
      }
    }
    clock.Start();
    size_t i = 0;
    for (int r = first; r <= last; ++r)
      for (int c = 0; c < cols; ++c, ++i) {
        const Cell& cell = cells[i];
        const lxw_row_t row = static_cast<lxw_row_t>(r + 1);
        if (cell.kind == 1)
          worksheet_write_number(sheet, row, c, cell.value, cell.format);
        else if (cell.kind == 2)
          worksheet_write_string(sheet, row, c, cell.text.constData(), cell.format);
        else if (cell.kind == 3)
          worksheet_write_blank(sheet, row, c, cell.format);
        else if (cell.kind == 4)
          worksheet_write_number(sheet, row, c, cell.value, cell.format);
      }
    ns += clock.CpuElapsed();
  }
  clock.Start();
  workbook_close(book);
  ns += clock.CpuElapsed();
  return ns / 1e9;
}
#endif

// The same CSV bytes, prepared chunk by chunk, written with fwrite.
double RawCsvSeconds(Grid& g, const QString& path) {
  Clock clock;
  qint64 ns = 0;
  FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
  if (!out) return 0;
  const int rows = g.grid.Rows() - 1;
  QByteArray bytes;
  for (int first = 1; first <= rows; first += kChunk) {
    const int last = std::min(rows, first + kChunk - 1);
    bytes.clear();
    for (int r = first; r <= last; ++r) {
      const QStringList line = g.grid.LineCells(r + 1);
      for (int c = 0; c < line.size(); ++c) {
        if (c) bytes += ',';
        const QString& t = line[c];
        if (t.contains(QLatin1Char(',')) || t.contains(QLatin1Char('"')) || t.startsWith(' '))
          bytes += '"' + QString(t).replace("\"", "\"\"").toUtf8() + '"';
        else
          bytes += t.toUtf8();
      }
      bytes += "\r\n";
    }
    clock.Start();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out);
    ns += clock.CpuElapsed();
  }
  clock.Start();
  std::fclose(out);
  ns += clock.CpuElapsed();
  return ns / 1e9;
}

// The grid's lines prepared a chunk at a time outside the clock, handed to the export
// component as the window's sequence hands them: the component's own cost.
class PreparedLines : public tsq::ExportRowSource {
 public:
  explicit PreparedLines(Grid& g) : g_(g) {}
  void Export_LoadData(int row, tsq::ExportRow& data) override {
    if (row < first_ || row >= first_ + static_cast<int>(lines_.size())) Prepare(row);
    const Line& line = lines_[static_cast<size_t>(row - first_)];
    for (const QString& cell : line.cells) data.Add(cell);
    data.SetFill(line.fill);
    data.SetBold(line.bold);
  }
  qint64 PreparedNs() const { return preparedNs_; }

 private:
  struct Line {
    QStringList cells;
    QColor fill;
    bool bold;
  };
  void Prepare(int row) {
    Clock clock;
    clock.Start();
    lines_.clear();
    first_ = row;
    const int last = std::min(g_.grid.Rows() - 1, row + kChunk - 1);
    for (int r = row; r <= last; ++r)
      lines_.push_back(
          {g_.grid.LineCells(r + 1), g_.grid.LineColour(r + 1), g_.grid.LineBold(r + 1)});
    preparedNs_ += clock.CpuElapsed();
  }
  Grid& g_;
  std::vector<Line> lines_;
  int first_ = 0;
  qint64 preparedNs_ = 0;
};

double ComponentSeconds(Grid& g, const QString& path) {
  PreparedLines source(g);
  auto component = tsq::CreateComponentAs<tsq::ExportComponent>(
      QString::fromLatin1(tsq::progid::kExportComponent));
  const int cols = g.grid.Cols();
  component->SetColCount(cols);
  for (int c = 1; c <= cols; ++c) {
    component->SetColCaption(c, g.grid.Heading(c));
    component->SetColWidth(c, 255);
    component->SetColDisplayWidth(c, g.grid.ColTwips(c));
    component->SetColNumeric(c, g.grid.ColNumeric(c));
  }
  component->SetRowCount(g.grid.Rows() - 1);
  component->SetRowSource(&source);
  component->SetFileName(path);
  Clock clock;
  clock.Start();
  if (!component->ExportData(QStringLiteral("即时库存"))) return 0;
  return (clock.CpuElapsed() - source.PreparedNs()) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // As the command line does: local time from the system's zone, read once (see ReportFile.cpp).
  if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", ":/etc/localtime");
  QApplication app(argc, argv);
  QTextStream out(stdout);
  const QStringList args = QApplication::arguments();
  QStringList positional;
  int rounds = 3;
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--rounds") && i + 1 < args.size())
      rounds = std::max(1, args[++i].toInt());
    else
      positional << args[i];
  }
  const int rows = positional.size() > 0 ? positional[0].toInt() : 1000000;
  const QString folder = positional.size() > 1 ? positional[1] : QDir::tempPath();
  tsq::ScopedComponent rights(tsq::progid::kGLData, [] { return std::make_shared<AllRights>(); });
  tsq::ResetRightsObject();
  tsq::SetSettings(std::make_shared<NoSettings>());

  const long before = StatusKiB("VmRSS");
  tsq::RecordsetPtr result = MakeResult(rows, SampleDates::Stored);
  const long withResult = StatusKiB("VmRSS");
  out << rows << " result rows, 15 grid columns; the result takes "
      << result->MemoryBytes() / (1024 * 1024) << " MiB (process grew by "
      << (withResult - before) / 1024 << " MiB)\n";
  const tsq::Dictionary conditions = tsq::DefaultStockConditions(QDate(2026, 6, 15));

  out << "best of " << rounds
      << " alternated rounds; rows/s on processor time: the whole export from the result (grid "
         "lines rendered, "
         "sequence, component, file) | the export component fed the grid's lines | the raw "
         "library on the same cells\n";
  for (const char* format : {"xlsx", "csv"}) {
    const bool xlsx = QString::fromLatin1(format) == "xlsx";
    const QString path = folder + QStringLiteral("/bench_export.") + format;
    const QString raw = folder + QStringLiteral("/bench_export_raw.") + format;
    // The three ways in turn, round after round; each keeps its best processor time, so a
    // moment of load on a shared machine does not decide the ratio.
    double whole = 0, wholeWall = 0, component = 0, baseline = 0;
    qint64 size = 0;
    long added = 0;
    for (int round = 0; round < rounds; ++round) {
      ResetPeak();
      const long start = StatusKiB("VmRSS");
      Clock clock;
      clock.Start();
      QString error;
      const bool ok = tsq::ExportReportResult(1, conditions, result, path, nullptr, &error);
      const double cpu = clock.CpuElapsed() / 1e9;
      const double wall = clock.wall.nsecsElapsed() / 1e9;
      const long peak = StatusKiB("VmHWM");
      if (!ok) {
        out << format << ": export failed: " << error << "\n";
        return 1;
      }
      if (round == 0 || cpu < whole) whole = cpu, wholeWall = wall;
      added = std::max(added, peak - start);
      size = QFileInfo(path).size();
      QFile::remove(path);
      Grid grid(result);
      const double c = ComponentSeconds(grid, path);
      QFile::remove(path);
      double b = 0;
#ifdef TSQ_HAVE_XLSXWRITER
      if (xlsx) b = RawXlsxSeconds(grid, raw);
#endif
      if (!xlsx) b = RawCsvSeconds(grid, raw);
      QFile::remove(raw);
      if (round == 0 || c < component) component = c;
      if (round == 0 || b < baseline) baseline = b;
    }
    auto rate = [rows](double s) { return QString::number(s > 0 ? rows / s : 0, 'f', 0); };
    out << format << ": " << rate(whole) << " (" << QString::number(whole, 'f', 2) << " s; wall "
        << QString::number(wholeWall, 'f', 2) << " s) | " << rate(component) << " ("
        << QString::number(component, 'f', 2) << " s) | " << (xlsx ? "libxlsxwriter " : "fwrite ")
        << rate(baseline) << " (" << QString::number(baseline, 'f', 2) << " s); component/raw "
        << QString::number(component > 0 ? baseline / component : 0, 'f', 2) << "x, whole/raw "
        << QString::number(baseline / whole, 'f', 2) << "x; file " << size / (1024 * 1024)
        << " MiB; memory added while exporting " << added / 1024 << " MiB\n";
    out.flush();
  }
  return 0;
}
