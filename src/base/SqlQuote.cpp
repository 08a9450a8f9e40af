#include "base/SqlQuote.h"

#include <QRegularExpression>

namespace tsq {

bool IsSqlInteger(const QString& text) {
  static const QRegularExpression re(QStringLiteral("^-?[0-9]{1,9}$"));
  return re.match(text).hasMatch();
}

}  // namespace tsq
