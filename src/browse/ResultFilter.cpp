#include "browse/ResultFilter.h"

#include <QHash>
#include <QStringList>

#include "base/Variant.h"
#include "db/BatchWatch.h"
#include "detail/BaseDetail.h"

namespace tsq {

namespace {

// The thread's watch is asked once in this many rows, less one (a mask), and before the first.
constexpr int kRowsPerAsk = 1023;

// The quantity columns that a subtotal row sums over its material's rows.
const QStringList kSummedFields{"FBUQty",     "FCUUQty",     "FBUStockQty", "FBUCGZDQty",
                                "FBUXSZDQty", "FBUAvailQty", "FCUStockQty", "FCUCGZDQty",
                                "FCUXSZDQty", "FCUAvailQty"};

QString MaterialKey(const Recordset& rs, int row, int itemField) {
  return itemField < 0 ? QString() : ToText(rs.ValueAt(row, itemField)).trimmed();
}

}  // namespace

FilteredResult FilterResult(const Recordset& source, const RowConditions& conditions) {
  FilteredResult out;
  const int rows = source.RecordCount();
  const int fields = source.FieldCount();
  const int numberField = source.FieldIndex(QStringLiteral("FMaterialNumber"));
  const int itemField = source.FieldIndex(QStringLiteral("FItemID"));
  std::vector<int> summed;
  for (const QString& name : kSummedFields)
    if (const int index = source.FieldIndex(name); index >= 0) summed.push_back(index);

  // First pass: which detail rows stay, and the sums of each material's rows that stay.
  std::vector<char> keep(static_cast<size_t>(rows), 0);
  std::vector<char> subtotal(static_cast<size_t>(rows), 0);
  QHash<QString, std::vector<double>> sums;
  for (int row = 0; row < rows; ++row) {
    // The conditions are the costly part: the watch hears how many rows were looked at.
    if ((row & kRowsPerAsk) == 0) BatchWatch::GoOnOrStop(row);
    if (numberField >= 0 && BaseDetail::IsSubtotalNumber(source.ValueAt(row, numberField))) {
      subtotal[static_cast<size_t>(row)] = 1;
      continue;
    }
    ++out.total;
    if (!conditions.Matches(source, row)) continue;
    keep[static_cast<size_t>(row)] = 1;
    ++out.matched;
    std::vector<double>& s = sums[MaterialKey(source, row, itemField)];
    s.resize(summed.size(), 0.0);
    for (size_t i = 0; i < summed.size(); ++i)
      s[i] += ToDoubleOr(source.ValueAt(row, summed[i]), 0);
  }

  // Second pass: copy what stays.
  std::vector<FieldInfo> info;
  info.reserve(static_cast<size_t>(fields));
  for (int f = 0; f < fields; ++f) info.push_back(source.Field(f));
  RecordsetBuilder builder(std::move(info), source.Source());
  builder.Reserve(out.matched + static_cast<int>(sums.size()));
  for (int row = 0; row < rows; ++row) {
    const std::vector<double>* materialSums = nullptr;
    if (subtotal[static_cast<size_t>(row)]) {
      const auto it = sums.constFind(MaterialKey(source, row, itemField));
      if (it == sums.constEnd()) continue;
      materialSums = &it.value();
    } else if (!keep[static_cast<size_t>(row)]) {
      continue;
    }
    for (int f = 0; f < fields; ++f) {
      if (materialSums) {
        const auto at = std::find(summed.begin(), summed.end(), f);
        if (at != summed.end()) {
          builder.AddNumber((*materialSums)[static_cast<size_t>(at - summed.begin())]);
          continue;
        }
      }
      builder.Add(source.ValueAt(row, f));
    }
  }
  out.rows = builder.Build();
  return out;
}

}  // namespace tsq
