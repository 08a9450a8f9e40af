#include "select/PickRows.h"

#include <QSet>

#include "base/Variant.h"

namespace tsq {

Dictionary PickRecords(const Recordset& rs, int gridRows, const QList<int>& rows, int* taken) {
  Dictionary picked;
  QStringList fields;
  for (int i = 0; i < rs.FieldCount(); ++i) fields << rs.Field(i).name;
  picked.SetValue(QStringLiteral("FieldsDesc"), fields);
  QVariantList data;
  QSet<int> seen;
  for (int row : rows) {
    const int record = row - 3;  // 0-based
    if (row < 3 || row > gridRows - 1 || record >= rs.RecordCount() || seen.contains(row)) continue;
    seen.insert(row);
    Dictionary values;
    for (int c = 0; c < fields.size(); ++c) {
      const QVariant v = rs.ValueAt(record, c);
      values.SetValue(fields[c], IsNull(v) ? v : QVariant(ToText(v).trimmed()));
    }
    data.append(QVariant::fromValue(values));
  }
  picked.SetValue(QStringLiteral("Data"), data);
  if (taken) *taken = static_cast<int>(data.size());
  return picked;
}

}  // namespace tsq
