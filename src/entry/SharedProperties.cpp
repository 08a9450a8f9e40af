#include "TarnStockQuery/SharedProperties.h"

#include <QCoreApplication>

#include "suite/SuiteComponents.h"

namespace tsq {

// Goes through the component registry, so a host that put another shared-properties
// component in place writes into that one.
void SharedProperties::Set(qint64 processId, const QString& name, const QVariant& value) {
  CreateComponentAs<ShareProps>(progid::kShareProps)->SetProperty(processId, name, value);
}

QVariant SharedProperties::Get(qint64 processId, const QString& name) {
  return CreateComponentAs<ShareProps>(progid::kShareProps)->GetProperty(processId, name);
}

void SharedProperties::SetPropsString(const QString& propsString) {
  Set(QCoreApplication::applicationPid(), QStringLiteral("PropsString"), propsString);
}

}  // namespace tsq
