#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

namespace tsq {

// Raised when a component cannot be created or a component refuses a call; the message
// says which component and why.
class ComponentError : public std::runtime_error {
 public:
  explicit ComponentError(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

// Every sibling component of the suite derives from this, so that one registry can create
// them all by name and callers cast to the interface they need.
class Component {
 public:
  virtual ~Component() = default;
};

using ComponentPtr = std::shared_ptr<Component>;
using ComponentMaker = std::function<ComponentPtr()>;

// The registry maps the suite's names ("TarnEBSBase.SecurityInfo", ...; compared without
// regard to case, as the suite does) to makers. Our own implementations are registered on
// first use; a host or a test registers another maker under the same name to replace one.
void RegisterComponent(const QString& progId, ComponentMaker maker);
// Removes a name (our own implementation comes back on the next lookup for built-in names).
void UnregisterComponent(const QString& progId);
bool IsComponentRegistered(const QString& progId);
// Throws ComponentError when the name is unknown or the maker fails or gives nothing.
ComponentPtr CreateComponent(const QString& progId);

template <class T>
std::shared_ptr<T> CreateComponentAs(const QString& progId) {
  ComponentPtr object = CreateComponent(progId);
  auto typed = std::dynamic_pointer_cast<T>(object);
  if (!typed)
    throw ComponentError(
        QStringLiteral("component %1 does not offer the interface asked for").arg(progId));
  return typed;
}

// The suite's object factory: one per process, made on first use. Creating through it is
// the same as creating by name; it exists because callers of the suite go through it.
class ObjectFactory {
 public:
  ComponentPtr CreateObject(const QString& progId) { return CreateComponent(progId); }
  template <class T>
  std::shared_ptr<T> CreateObjectAs(const QString& progId) {
    return CreateComponentAs<T>(progId);
  }
};
ObjectFactory& Factory();

// Replaces one component for the lifetime of the guard and puts the previous maker back.
class ScopedComponent {
 public:
  ScopedComponent(const QString& progId, ComponentMaker maker);
  ~ScopedComponent();
  ScopedComponent(const ScopedComponent&) = delete;
  ScopedComponent& operator=(const ScopedComponent&) = delete;

 private:
  QString progId_;
  ComponentMaker previous_;
};

// For components defined above this layer: a static object of this type registers a maker
// when its translation unit is linked in.
struct ComponentRegistration {
  ComponentRegistration(const QString& progId, ComponentMaker maker) {
    RegisterComponent(progId, std::move(maker));
  }
};

// The suite's names for the components this layer provides.
namespace progid {
inline constexpr const char* kShareProps = "TarnPropsMgr.ShareProps";
inline constexpr const char* kAppConnection = "TarnConnection.AppConnection";
inline constexpr const char* kSecurityInfo = "TarnEBSBase.SecurityInfo";
inline constexpr const char* kSystemProfile = "TarnEBSBase.SystemProfile";
inline constexpr const char* kItemInfo = "TarnEBSGLItem.ItemInfo";
inline constexpr const char* kGLData = "TarnEBCGLView.GLData";
inline constexpr const char* kStockData = "TarnMStockRpt.Data";
inline constexpr const char* kLog = "ZlLogMsg.Log";
inline constexpr const char* kAssistant = "ZlAssistant.Assistant";
inline constexpr const char* kFrmResLoader = "TarnFrmRes.FrmResLoader";
}  // namespace progid

}  // namespace tsq
