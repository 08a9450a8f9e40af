/*
 * Maps component names to makers and creates components through them. Names are trimmed and
 * lower-cased before each lookup, so case and surrounding spaces are ignored. A lookup tries the
 * registered makers first and then the built-in table, so registering a name replaces a built-in,
 * and removing it brings the built-in back. CreateComponent turns every failure into
 * ComponentError, and ScopedComponent saves and restores the registered maker around a scope.
 */
#include "suite/ComponentRegistry.h"

#include <QHash>

#include "suite/BuiltInComponents.h"
#include "suite/DispBuilder.h"
#include "suite/GridFormatter.h"
#include "suite/export/ExportComponent.h"

namespace tsq {

namespace {

// Example: " TarnEBSBase.SecurityInfo " and "tarnebsbase.securityinfo" both give the key
// "tarnebsbase.securityinfo".
QString keyOf(const QString& progId) { return progId.trimmed().toLower(); }

QHash<QString, ComponentMaker> builtIns() {
  return {
      {keyOf(progid::kShareProps), builtin::MakeShareProps},
      {keyOf(progid::kAppConnection), builtin::MakeAppConnectionSource},
      {keyOf(progid::kSecurityInfo), builtin::MakeSecurityInfo},
      {keyOf(progid::kSystemProfile), builtin::MakeSystemProfile},
      {keyOf(progid::kItemInfo), builtin::MakeItemInfo},
      {keyOf(progid::kGLData), builtin::MakeGLData},
      {keyOf(progid::kStockData), builtin::MakeStockData},
      {keyOf(progid::kLog), builtin::MakeLog},
      {keyOf(progid::kAssistant), builtin::MakeAssistant},
      {keyOf(progid::kFrmResLoader), builtin::MakeFrmResLoader},
      {keyOf(progid::kGridFormatter), builtin::MakeGridFormatter},
      {keyOf(progid::kDispBuilder), builtin::MakeDispBuilder},
      {keyOf(progid::kExportComponent), builtin::MakeExportComponent},
  };
}

// Registered makers; a name not found here falls back to our own implementation.
QHash<QString, ComponentMaker>& registered() {
  static QHash<QString, ComponentMaker> makers;
  return makers;
}

ComponentMaker lookup(const QString& progId) {
  const QString key = keyOf(progId);
  auto it = registered().constFind(key);
  if (it != registered().constEnd()) return it.value();
  // Built once, on the first lookup that misses the registered table, and never changed after
  // that. A name absent here gives an empty maker, which callers test as false.
  static const QHash<QString, ComponentMaker> defaults = builtIns();
  return defaults.value(key);
}

}  // namespace

void RegisterComponent(const QString& progId, ComponentMaker maker) {
  // An empty maker removes the name rather than storing a maker that could not be called.
  if (!maker) {
    UnregisterComponent(progId);
    return;
  }
  registered().insert(keyOf(progId), std::move(maker));
}

void UnregisterComponent(const QString& progId) { registered().remove(keyOf(progId)); }

bool IsComponentRegistered(const QString& progId) { return static_cast<bool>(lookup(progId)); }

ComponentPtr CreateComponent(const QString& progId) {
  ComponentMaker maker = lookup(progId);
  if (!maker) throw ComponentError(QStringLiteral("no component is registered as %1").arg(progId));
  ComponentPtr object;
  // ComponentError thrown by the maker passes through unchanged. Any other standard exception is
  // rewrapped with the component name and its message.
  try {
    object = maker();
  } catch (const ComponentError&) {
    throw;
  } catch (const std::exception& e) {
    throw ComponentError(QStringLiteral("component %1 could not be created: %2")
                             .arg(progId, QString::fromUtf8(e.what())));
  }
  if (!object)
    throw ComponentError(QStringLiteral("component %1 could not be created").arg(progId));
  return object;
}

ObjectFactory& Factory() {
  static ObjectFactory factory;
  return factory;
}

// The saved maker comes from the registered table only. When the name had only a built-in, the
// destructor removes the entry, and the built-in is found again.
ScopedComponent::ScopedComponent(const QString& progId, ComponentMaker maker)
    : progId_(progId), previous_(registered().value(keyOf(progId))) {
  RegisterComponent(progId, std::move(maker));
}

ScopedComponent::~ScopedComponent() {
  if (previous_)
    registered().insert(keyOf(progId_), previous_);
  else
    registered().remove(keyOf(progId_));
}

}  // namespace tsq
