#pragma once

#include <QString>
#include <memory>

#include "suite/prompt/PromptService.h"

namespace tsq::test {

// A login for a test: fills this process's "PropsString" (UserID, DBPath, AcctName,
// Language=chs), opens the database as the application connection (as a new
// StockQueryFace would) and, when asked, answers prompts by script. The destructor puts the
// previous PropsString back and forgets the connection, the rights object and the
// suite's kept connections, so the next test starts from nothing.
class ScopedLogin {
 public:
  ScopedLogin(const QString& databasePath, int userId, bool scriptedPrompts = true);
  ~ScopedLogin();
  ScopedLogin(const ScopedLogin&) = delete;
  ScopedLogin& operator=(const ScopedLogin&) = delete;

  // Whether the database opened (the user's existence is not checked here).
  bool connected() const { return connected_; }
  // The scripted prompts, or nullptr when real ones were asked for.
  ScriptedPromptService* prompts() { return prompts_ ? &**prompts_ : nullptr; }
  const QString& propsString() const { return propsString_; }

 private:
  QString previous_;
  QString propsString_;
  bool connected_ = false;
  std::unique_ptr<ScopedScriptedPrompts> prompts_;
};

// Sets this process's PropsString (the host's part of a login).
void SetPropsString(const QString& propsString);

}  // namespace tsq::test
