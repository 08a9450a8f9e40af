#include "entry/OpenLogin.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "base/MessageText.h"
#include "base/SqlQuote.h"
#include "db/AppConnection.h"
#include "db/DbError.h"
#include "db/odbc/ConnectionString.h"
#include "entry/LoginContext.h"
#include "entry/LoginLanguage.h"
#include "entry/Texts.h"
#include "suite/PropsString.h"
#include "suite/SuiteComponents.h"

namespace tsq {

void OpenLoginOnDatabase(const QString& databasePath, const QString& userId) {
  const bool server = odbc::LooksLikeConnectionString(databasePath);
  if (!server && !QFileInfo(databasePath).isFile())
    throw DbError(QStringLiteral("database %1 does not exist").arg(CutForMessage(databasePath)));
  if (!IsSqlInteger(userId.trimmed()))
    throw DbError(QStringLiteral("user '%1' is not a user id").arg(CutForMessage(userId)));
  const QString props = MakePropsString({{props::kUserID, userId.trimmed()},
                                         {props::kDBPath, databasePath},
                                         {props::kAcctName, QString()},
                                         {props::kLanguage, QStringLiteral("chs")}});
  CreateComponentAs<ShareProps>(QString::fromLatin1(progid::kShareProps))
      ->SetProperty(QCoreApplication::applicationPid(), QStringLiteral("PropsString"), props);
  UseLoginLanguage();
  SetConnection(AppConnection::Open(databasePath));
  QString why;
  if (!VerifyLogin(&why)) throw DbError(why);
}

}  // namespace tsq
