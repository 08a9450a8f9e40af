/*
 * Answers rights questions against the GLData component. CheckRight asks one object kept for the
 * process, which is made on first need and dropped by ResetRightsObject. When the answer is no or
 * anything throws, CheckRight shows the refusal through ShowNoRight. HoldsRight makes a new object
 * for each question and shows nothing.
 */
#include "entry/Rights.h"

#include "entry/Texts.h"
#include "suite/SuiteComponents.h"

namespace tsq {

namespace {
std::shared_ptr<GLData>& rightsObject() {
  static std::shared_ptr<GLData> object;
  return object;
}
}  // namespace

bool CheckRight(int subsystem, int function, int right) {
  bool allowed = false;
  try {
    auto& object = rightsObject();
    // A creation that throws leaves the cached pointer null, so the next call tries again.
    if (!object) object = CreateComponentAs<GLData>(progid::kGLData);
    allowed = object->AccessCheck(subsystem, function, right);
  } catch (const std::exception&) {
    allowed = false;
  }
  if (!allowed) ShowNoRight(NoRightText());
  return allowed;
}

QString NoRightText() { return Txt(QStringLiteral("没有权限,请与系统管理员联系")); }

bool HoldsRight(int subsystem, int function, int right) {
  try {
    return CreateComponentAs<GLData>(progid::kGLData)->AccessCheck(subsystem, function, right);
  } catch (const std::exception&) {
    return false;
  }
}

void ShowNoRight(const QString& message) {
  try {
    auto assistant = CreateComponentAs<Assistant>(progid::kAssistant);
    assistant->Description = message;
    assistant->Show(0);
  } catch (const std::exception&) {
    // The refusal stands even when it cannot be shown.
  }
}

void ResetRightsObject() { rightsObject().reset(); }

}  // namespace tsq
