#include "db/recordset/RowSort.h"

#include <QCollator>
#include <QStringList>
#include <algorithm>

#include "db/BatchWatch.h"
#include "db/DbError.h"
#include "db/recordset/CellCompare.h"

namespace tsq::recordset {

namespace {
// The watch is asked once in this many comparisons, less one (a mask).
constexpr qint64 kComparisonsPerAsk = (1 << 14) - 1;
}  // namespace

std::vector<SortKey> ParseSort(const QString& text,
                               const std::function<int(const QString&)>& fieldIndex) {
  std::vector<SortKey> keys;
  for (const QString& rawItem : text.split(u',')) {
    QString item = rawItem.trimmed();
    if (item.isEmpty()) continue;
    QString name;
    QString rest;
    if (item.startsWith(u'[')) {
      const qsizetype close = item.indexOf(u']');
      if (close < 0) {
        throw DbError(
            QStringLiteral("Sort: the field name \"%1\" has no closing bracket.").arg(item), text);
      }
      name = item.mid(1, close - 1);
      rest = item.mid(close + 1).trimmed();
    } else {
      const qsizetype blank = item.indexOf(u' ');
      name = blank < 0 ? item : item.left(blank);
      rest = blank < 0 ? QString() : item.mid(blank + 1).trimmed();
    }
    SortKey key;
    key.column = fieldIndex(name);
    if (key.column < 0) {
      throw DbError(QStringLiteral("Sort: the record set has no field \"%1\".").arg(name), text);
    }
    if (rest.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0) {
      key.descending = true;
    } else if (!rest.isEmpty() && rest.compare(QLatin1String("ASC"), Qt::CaseInsensitive) != 0) {
      throw DbError(QStringLiteral("Sort: \"%1\" after field \"%2\" is neither ASC nor DESC.")
                        .arg(rest, name),
                    text);
    }
    keys.push_back(key);
  }
  return keys;
}

void SortRows(const std::vector<Column>& columns, const std::vector<SortKey>& keys,
              std::vector<int>& rows) {
  const std::shared_ptr<const QCollator> collation = TextCollation();
  const QCollator* order = collation.get();
  // The watch is asked before the sort and every so many comparisons (a text comparison in
  // the login's collation is the costly part); a stop throws out of the sort, which leaves
  // `rows` a permutation of what it was.
  BatchWatch::GoOnOrStop(0);
  qint64 comparisons = 0;
  std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
    if ((++comparisons & kComparisonsPerAsk) == 0) BatchWatch::GoOnOrStop(0);
    for (const SortKey& key : keys) {
      const int c = CompareCells(columns[key.column], a, b, order);
      if (c != 0) return key.descending ? c > 0 : c < 0;
    }
    return false;
  });
}

}  // namespace tsq::recordset
