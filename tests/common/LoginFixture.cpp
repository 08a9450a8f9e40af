/*
 * Sets up and tears down a test login. The constructor writes the process PropsString through the
 * shared properties component, resets the suite connections and rights, and makes the SQLite
 * database the application connection. The destructor reverses these steps and restores the
 * earlier PropsString.
 */
#include "common/LoginFixture.h"

#include <QCoreApplication>

#include "entry/LoginContext.h"
#include "entry/OpLog.h"
#include "entry/Rights.h"
#include "entry/Texts.h"
#include "suite/PropsString.h"
#include "suite/SuiteComponents.h"

namespace tsq::test {

void SetPropsString(const QString& propsString) {
  CreateComponentAs<ShareProps>(progid::kShareProps)
      ->SetProperty(QCoreApplication::applicationPid(), QStringLiteral("PropsString"), propsString);
}

ScopedLogin::ScopedLogin(const QString& databasePath, int userId, bool scriptedPrompts) {
  if (scriptedPrompts) prompts_ = std::make_unique<ScopedScriptedPrompts>();
  // Saved before it is overwritten, so that the destructor can restore it.
  previous_ = GetPropsString();
  propsString_ = MakePropsString({{props::kUserID, QString::number(userId)},
                                  {props::kDBPath, databasePath},
                                  {props::kAcctName, QStringLiteral("测试账套")},
                                  {props::kLanguage, QStringLiteral("chs")}});
  SetPropsString(propsString_);
  ResetSuiteConnections();
  ResetRightsObject();
  // An open failure is recorded rather than thrown, which leaves connected() false.
  try {
    SetConnection(AppConnection::OpenSqlite(databasePath));
    connected_ = true;
  } catch (const std::exception& e) {
    SetConnectionFailure(QString::fromUtf8(e.what()));
  }
}

ScopedLogin::~ScopedLogin() {
  SetConnection(nullptr);
  ResetSuiteConnections();
  ResetRightsObject();
  ResetTextState();
  ResetOpLog();
  SetPropsString(previous_);
}

}  // namespace tsq::test
