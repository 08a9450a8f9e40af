#pragma once

#include <QString>
#include <QVariant>

#include "TarnStockQuery/Export.h"

namespace tsq {

// The suite's shared properties as a host reaches them: values by process ID and name,
// seen by every component of the process. A host describes its login by writing
// "PropsString" for its own process before it creates StockQueryFace (docs/login.md).
class TSQ_EXPORT SharedProperties {
 public:
  static void Set(qint64 processId, const QString& name, const QVariant& value);
  static QVariant Get(qint64 processId, const QString& name);
  // "PropsString" of the calling process.
  static void SetPropsString(const QString& propsString);
};

}  // namespace tsq
