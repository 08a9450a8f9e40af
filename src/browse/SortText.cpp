#include "browse/SortText.h"

#include <QStringList>

namespace tsq {

QString HeaderSortText(const QString& current, const QString& field) {
  // Read the sort key by key: a field whose name starts like another one (FCUUQty,
  // FCUUQtyLock) or a direction that belongs to another key must not decide the toggle.
  for (const QString& rawKey : current.split(QLatin1Char(','))) {
    const QStringList words = rawKey.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) continue;
    QString name = words.front();
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
      name = name.mid(1, name.size() - 2);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) name = name.mid(dot + 1);
    if (name.compare(field, Qt::CaseInsensitive) != 0) continue;
    const bool descending =
        words.size() > 1 && words.at(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
    return field + (descending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
  }
  return field + QStringLiteral(" ASC");
}

}  // namespace tsq
