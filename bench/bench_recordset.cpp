// Materialises a report-sized result (1,000,000 rows of 25 columns, the mix of the stock
// query's result) and prints the build rate, the memory it holds, and what it costs to
// reach the first, the last and random rows, to filter, to sort and to clone.
#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <chrono>
#include <cstdio>
#include <vector>

#include "db/Recordset.h"

using namespace tsq;
using Clock = std::chrono::steady_clock;

namespace {

long RssKiB() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLong();
  }
  return -1;
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

template <typename F>
double NanosPerCall(int calls, F&& f) {
  const auto start = Clock::now();
  for (int i = 0; i < calls; ++i) f(i);
  return Seconds(start) * 1e9 / calls;
}

}  // namespace

// Produces the rows into any sink with the builder's Add* calls, so the cost of making the
// values can be measured apart from the cost of storing them.
template <typename Sink>
void Generate(Sink& builder, int rows) {
  QRandomGenerator rng(42);
  const QDateTime day0(QDate(2024, 1, 1), QTime(0, 0));
  for (int r = 0; r < rows; ++r) {
    const int item = r / 25;
    const int stock = r % 25;
    builder.AddInteger(item);
    builder.AddText(QStringLiteral("物料名称%1").arg(item % 20000));
    builder.AddText(item % 5 ? QStringLiteral(" ") : QStringLiteral("M-%1").arg(item % 300));
    builder.AddText(QStringLiteral("01.%1.%2").arg(item, 6, 10, QChar(u'0')).arg(stock));
    builder.AddText(QStringLiteral(" "));
    builder.AddText(QStringLiteral("个"));
    builder.AddText(item % 3 ? QStringLiteral("箱") : QStringLiteral("个"));
    builder.AddInteger(2);
    builder.AddInteger(4);
    builder.AddInteger(item % 40);
    builder.AddText(QStringLiteral("U%1").arg(item % 40));
    builder.AddInteger(item % 4 ? 0 : 365);
    if (item % 4) {
      builder.AddNull();
      builder.AddNull();
    } else {
      builder.AddDateTime(day0.addDays(r % 700));
      builder.AddDateTime(day0.addDays(r % 700 + 365));
    }
    builder.AddText(QStringLiteral("B%1").arg(rng.bounded(5000)));
    builder.AddText(QStringLiteral("%1").arg(stock, 3, 10, QChar(u'0')));
    builder.AddText(QStringLiteral("仓库%1").arg(stock));
    builder.AddInteger(500);
    builder.AddText(QStringLiteral(" "));
    builder.AddText(QStringLiteral(" "));
    const double qty = rng.bounded(100000) / 100.0;
    builder.AddNumber(qty);
    builder.AddNumber(qty / 12);
    builder.AddInteger(stock + 1);
    builder.AddInteger(0);
    builder.AddNumber(12);
  }
}

// Takes the values and drops them.
struct DiscardSink {
  volatile qsizetype seen = 0;
  void AddInteger(qlonglong v) { seen = seen + static_cast<qsizetype>(v & 1); }
  void AddNumber(double v) { seen = seen + (v > 0); }
  void AddText(const QString& v) { seen = seen + v.size(); }
  void AddDateTime(const QDateTime& v) { seen = seen + v.isValid(); }
  void AddNull() { seen = seen + 1; }
};

// Collects the values one QVariant per cell, for the constructor that takes them so.
struct VariantSink {
  std::vector<QVariant> values;
  void AddInteger(qlonglong v) { values.emplace_back(v); }
  void AddNumber(double v) { values.emplace_back(v); }
  void AddText(const QString& v) { values.emplace_back(v); }
  void AddDateTime(const QDateTime& v) { values.emplace_back(v); }
  void AddNull() { values.push_back(QVariant::fromValue(nullptr)); }
};

long PeakRssKiB() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toLong();
  }
  return -1;
}

void ResetPeakRss() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const std::vector<FieldInfo> fields = {
      {"FItemID", FieldType::Integer},
      {"FMaterialName", FieldType::Text},
      {"FMaterialModel", FieldType::Text},
      {"FMaterialNumber", FieldType::Text},
      {"FNote", FieldType::Text},
      {"FBUUnitName", FieldType::Text},
      {"FCUUnitName", FieldType::Text},
      {"FQtyDecimal", FieldType::Integer},
      {"FPriceDecimal", FieldType::Integer},
      {"FCUUnitID", FieldType::Integer},
      {"FCUUnitCode", FieldType::Text},
      {"FKFPeriod", FieldType::Integer},
      {"FKFDate", FieldType::Date},
      {"FMaturityDate", FieldType::Date},
      {"FBatchNo", FieldType::Text},
      {"FStockNumber", FieldType::Text},
      {"FStockName", FieldType::Text},
      {"FStockTypeID", FieldType::Integer},
      {"FAuxPropName", FieldType::Text},
      {"FAuxPropNumber", FieldType::Text},
      {"FBUQty", FieldType::Number},
      {"FCUUQty", FieldType::Number},
      {"FStockID", FieldType::Integer},
      {"FAuxPropID", FieldType::Integer},
      {"FCoefficient", FieldType::Number},
  };

  // Texts as a database driver hands them over: a new string per cell, even when repeated.
  auto start = Clock::now();
  DiscardSink discard;
  Generate(discard, rows);
  const double makeSeconds = Seconds(start);

  const long rssBefore = RssKiB();
  start = Clock::now();
  RecordsetBuilder builder(fields, QStringLiteral("select * from #ReturnInventory"));
  builder.Reserve(rows);
  Generate(builder, rows);
  RecordsetPtr rs = builder.Build();
  const double buildSeconds = Seconds(start);
  const long rssAfter = RssKiB();

  std::printf("rows                      %d x %d columns\n", rs->RecordCount(), rs->FieldCount());
  std::printf("making the values alone   %.2f s\n", makeSeconds);
  std::printf("making and storing        %.2f s\n", buildSeconds);
  std::printf("materialisation (storing) %.2f s, %.0f rows/s\n", buildSeconds - makeSeconds,
              rows / (buildSeconds - makeSeconds));
  std::printf("memory held (counted)     %.1f MiB\n", rs->MemoryBytes() / 1048576.0);
  std::printf("resident growth (VmRSS)   %.1f MiB\n", (rssAfter - rssBefore) / 1024.0);
  std::printf("one QVariant per cell     %.1f MiB (for comparison, cells only)\n",
              double(rows) * fields.size() * sizeof(QVariant) / 1048576.0);

  const int calls = 200000;
  volatile double sink = 0;
  const double first = NanosPerCall(calls, [&](int) {
    rs->MoveFirst();
    sink = sink + rs->Value(20).toDouble();
  });
  const double last = NanosPerCall(calls, [&](int) {
    rs->MoveLast();
    sink = sink + rs->Value(20).toDouble();
  });
  std::vector<int> targets(calls);
  QRandomGenerator pick(7);
  for (int& t : targets) t = 1 + pick.bounded(rows);
  const double random = NanosPerCall(calls, [&](int i) {
    rs->SetAbsolutePosition(targets[i]);
    sink = sink + rs->Value(20).toDouble();
  });
  std::printf("MoveFirst + Value         %.0f ns\n", first);
  std::printf("MoveLast + Value          %.0f ns\n", last);
  std::printf("random position + Value   %.0f ns\n", random);

  auto t = Clock::now();
  int walked = 0;
  for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
    sink = sink + rs->Value(QStringLiteral("FBUQty")).toDouble();
    ++walked;
  }
  std::printf("walk all rows by name     %.2f s (%d rows)\n", Seconds(t), walked);

  t = Clock::now();
  rs->SetFilter(QStringLiteral("FStockName = '仓库3' AND FBUQty > 500"));
  std::printf("filter text AND number    %.3f s -> %d rows\n", Seconds(t), rs->RecordCount());
  t = Clock::now();
  rs->SetFilter(QStringLiteral("FMaterialName Like '%名称19%'"));
  std::printf("filter Like '%%..%%'        %.3f s -> %d rows\n", Seconds(t), rs->RecordCount());
  rs->SetFilter(QString());
  t = Clock::now();
  rs->SetSort(QStringLiteral("FBUQty DESC"));
  std::printf("sort 1M by number         %.3f s\n", Seconds(t));
  t = Clock::now();
  rs->SetSort(QStringLiteral("FMaterialName ASC,FBUQty DESC"));
  std::printf("sort 1M by text, number   %.3f s\n", Seconds(t));
  t = Clock::now();
  RecordsetPtr clone = rs->Clone();
  std::printf("clone (sorted view)       %.4f s\n", Seconds(t));
  const double sortedLast = NanosPerCall(calls, [&](int) {
    rs->MoveLast();
    sink = sink + rs->Value(20).toDouble();
  });
  const double sortedRandom = NanosPerCall(calls, [&](int i) {
    rs->SetAbsolutePosition(targets[i]);
    sink = sink + rs->Value(20).toDouble();
  });
  std::printf("sorted MoveLast + Value   %.0f ns\n", sortedLast);
  std::printf("sorted random + Value     %.0f ns\n", sortedRandom);
  clone.reset();
  rs.reset();

  // The same rows through the constructor that takes one QVariant per cell: the cells
  // exist twice while the columns are filled, so the peak is far above what is kept.
  ResetPeakRss();
  const long rssBase = RssKiB();
  t = Clock::now();
  {
    VariantSink cells;
    cells.values.reserve(static_cast<std::size_t>(rows) * fields.size());
    Generate(cells, rows);
    const double collect = Seconds(t);
    t = Clock::now();
    Recordset fromCells(fields, std::move(cells.values), QStringLiteral("select"));
    const double construct = Seconds(t);
    std::printf(
        "row-major QVariant path   collect %.2f s (values included), construct %.2f s,"
        " %.0f rows/s\n",
        collect, construct, rows / construct);
    std::printf("row-major peak growth     %.1f MiB (VmHWM), held %.1f MiB\n",
                (PeakRssKiB() - rssBase) / 1024.0, fromCells.MemoryBytes() / 1048576.0);
  }
  return sink < 0 ? 1 : 0;
}
