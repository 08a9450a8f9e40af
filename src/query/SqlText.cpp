#include "query/SqlText.h"

#include <QRegularExpression>
#include <stdexcept>

namespace tsq {

void CheckSortList(const QString& order) {
  if (order.trimmed().isEmpty()) return;
  static const QRegularExpression item(
      QStringLiteral("^\\s*(\\[?[A-Za-z_][A-Za-z0-9_]*\\]?\\.)?\\[?[A-Za-z_][A-Za-z0-9_]*\\]?"
                     "(\\s+(ASC|DESC))?\\s*$"),
      QRegularExpression::CaseInsensitiveOption);
  const QStringList parts = order.split(QLatin1Char(','));
  for (const QString& part : parts) {
    if (!item.match(part).hasMatch())
      throw std::invalid_argument(
          QStringLiteral("sort order '%1' is not a list of result columns (bad item '%2')")
              .arg(order, part.trimmed())
              .toStdString());
  }
}

}  // namespace tsq
