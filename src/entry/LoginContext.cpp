#include "entry/LoginContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "base/SqlLines.h"
#include "base/SqlQuote.h"
#include "base/Variant.h"
#include "db/odbc/ConnectionString.h"
#include "entry/Texts.h"
#include "suite/PropsString.h"
#include "suite/SuiteComponents.h"
#include "suite/prompt/PromptService.h"

namespace tsq {

namespace {

struct LoginState {
  AppConnectionPtr connection;
  QString connectionFailure;
  bool testMode = false;
  qint32 hostUserId = 0;
  QString batchNo = QStringLiteral("");
  qint16 lastDisplayMode = 0;
  qint16 shortNumber = 0;
};

LoginState& state() {
  static LoginState login;
  return login;
}

RecordsetPtr run(const QString& sql) { return Connection()->ExecuteWithProtect(sql, 0, -1, 1); }

// The suite's message-box styles: the low bits choose the buttons, 16/32/48/64 the icon.
PromptIcon iconOfStyle(qint32 style) {
  switch (style & 0x70) {
    case 16:
      return PromptIcon::Critical;
    case 32:
      return PromptIcon::Question;
    case 48:
      return PromptIcon::Warning;
    case 64:
      return PromptIcon::Information;
    default:
      return PromptIcon::None;
  }
}

}  // namespace

AppConnectionPtr Connection() {
  if (!state().connection)
    throw DbError(state().connectionFailure.isEmpty()
                      ? QStringLiteral("没有应用连接：还没有创建 StockQueryFace")
                      : state().connectionFailure);
  return state().connection;
}
bool HasConnection() { return static_cast<bool>(state().connection); }
void SetConnection(AppConnectionPtr connection) {
  state().connection = std::move(connection);
  state().connectionFailure.clear();
}
void SetConnectionFailure(const QString& why) {
  state().connection.reset();
  state().connectionFailure = why;
}

bool IsTestMode() { return state().testMode; }
void SetTestMode(bool on) { state().testMode = on; }
qint32 HostUserID() { return state().hostUserId; }
void SetHostUserID(qint32 id) { state().hostUserId = id; }
QString BatchNoText() { return state().batchNo; }
qint16 LastDisplayMode() { return state().lastDisplayMode; }
void SetLastDisplayMode(qint16 mode) { state().lastDisplayMode = mode; }
qint16 ShortNumberFlag() { return state().shortNumber; }
void SetShortNumberFlag(qint16 flag) { state().shortNumber = flag; }

QString GetPropsString() {
  try {
    auto shared = CreateComponentAs<ShareProps>(progid::kShareProps);
    return shared->GetProperty(QCoreApplication::applicationPid(), QStringLiteral("PropsString"))
        .toString();
  } catch (const std::exception&) {
    return QStringLiteral("");
  }
}

qint16 GetCurrentUserID() {
  try {
    auto security = Factory().CreateObjectAs<SecurityInfo>(progid::kSecurityInfo);
    return ToInteger(security->GetCurrentUserID(GetPropsString()));
  } catch (const std::exception&) {
    return 0;
  }
}

QString SystemProfileSql(const QString& key, const QString& category) {
  // The texts go in as quoted literals; the keys the component asks for hold no
  // apostrophe, so their text is the same as written plainly.
  return QStringLiteral("Select FValue From t_SystemProfile Where FCategory = '") +
         SqlEscape(category) + QStringLiteral("'  And FKey = '") + SqlEscape(key) +
         QStringLiteral("'");
}

namespace {
QVariant systemProfileValue(const QString& key, const QString& category,
                            const QVariant* defaultValue) {
  try {
    RecordsetPtr rs = run(SystemProfileSql(key, category));
    if (!rs || rs->RecordCount() < 1)
      return defaultValue ? *defaultValue : QVariant(QStringLiteral(""));
    rs->MoveFirst();
    return rs->Value(QStringLiteral("FValue"));
  } catch (const std::exception&) {
    return QVariant();
  }
}
}  // namespace

QVariant GetSystemProfileValue(const QString& key, const QString& category) {
  return systemProfileValue(key, category, nullptr);
}

QVariant GetSystemProfileValue(const QString& key, const QString& category,
                               const QVariant& defaultValue) {
  return systemProfileValue(key, category, &defaultValue);
}

qint32 GetStartPeriod() {
  try {
    auto profile = Factory().CreateObjectAs<SystemProfile>(progid::kSystemProfile);
    return ToLong(
        profile->GetProfile(GetPropsString(), QStringLiteral("IC"), QStringLiteral("StartPeriod")));
  } catch (const std::exception&) {
    return 0;
  }
}

QString GetStartDate() {
  try {
    const qint32 period = GetStartPeriod();
    auto data = Factory().CreateObjectAs<StockData>(progid::kStockData);
    return data->GetStartDate(GetPropsString(), period);
  } catch (const std::exception&) {
    ShowPrompt(Txt(QStringLiteral("数据存取错误")), Txt(QStringLiteral("Halden提示")), kOkOnly,
               PromptIcon::None);
    return QStringLiteral("");
  }
}

QString AdminUserSql(qint16 userId) {
  return SqlLines({QStringLiteral("select t_User.FUserID from t_Group, t_User "),
                   QStringLiteral(" where t_Group.FUserID = t_User.FUserID "),
                   QStringLiteral(" And t_User.FUserID = ") + QString::number(userId) +
                       QStringLiteral("and t_Group.FGroupID = 1 ")});
}

bool IsAdminUser() {
  try {
    RecordsetPtr rs = run(AdminUserSql(GetCurrentUserID()));
    return rs && rs->RecordCount() > 0;
  } catch (const std::exception&) {
    return false;
  }
}

bool IsDataRightFree() {
  try {
    RecordsetPtr rs = run(QStringLiteral("select FDataVokeType from t_user where FUserID=") +
                          QString::number(GetCurrentUserID()));
    if (!rs) return false;
    rs->MoveFirst();
    return ToLong(rs->Value(QStringLiteral("FDataVokeType"))) % 2 == 0;
  } catch (const std::exception&) {
    return false;
  }
}

bool HasItemClassRight(qint32 itemClassId) {
  try {
    RecordsetPtr rs =
        run(QStringLiteral("Select FUserItemClassRight From t_UserItemClassRight Where FUserID =") +
            QString::number(GetCurrentUserID()) + QStringLiteral(" And FItemClassID = ") +
            QString::number(itemClassId));
    if (!rs) return false;
    rs->MoveFirst();
    if (rs->Eof()) return false;
    return (ToLong(rs->Value(QStringLiteral("FUserItemClassRight"))) & 4) != 0;
  } catch (const std::exception&) {
    return false;
  }
}

QString DebugIniPath() {
  const QString env = qEnvironmentVariable("TSQ_DEBUG_INI");
  return env.isEmpty() ? QDir::homePath() + QStringLiteral("/RptTest.Ini") : env;
}

qint32 GetDebugLevel() {
  // A plain reader of the INI layout, names compared without regard to case as the suite's
  // reader does; a missing file, section or key reads as 0.
  try {
    QFile file(DebugIniPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return 0;
    QTextStream in(&file);
    bool inSection = false;
    while (!in.atEnd()) {
      const QString line = in.readLine().trimmed();
      if (line.startsWith('[')) {
        inSection =
            line.mid(1, line.indexOf(']') - 1).trimmed().compare("Para", Qt::CaseInsensitive) == 0;
        continue;
      }
      if (!inSection) continue;
      const qsizetype eq = line.indexOf('=');
      if (eq < 0 || line.left(eq).trimmed().compare("Debug", Qt::CaseInsensitive) != 0) continue;
      const QString value = line.mid(eq + 1).trimmed();
      return value.isEmpty() ? 0 : ToLong(value);
    }
    return 0;
  } catch (const std::exception&) {
    return 0;
  }
}

qint32 ShowMessage(const QString& text, qint32 style) {
  try {
    PromptRequest request;
    request.text = text;
    request.title = QStringLiteral("");
    request.buttons = style & 0x7;
    request.icon = iconOfStyle(style);
    const int answer = Prompts().Message(request);
    QCoreApplication::processEvents();
    return answer;
  } catch (const std::exception&) {
    return 0;
  }
}

namespace {
bool sameDatabase(const QString& a, const QString& b) {
  if (a == b) return true;
  const QFileInfo fa(a), fb(b);
  return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}
}  // namespace

bool VerifyLogin(QString* why) {
  try {
    const AppConnectionPtr connection = Connection();  // throws why there is none
    const QString propsString = GetPropsString();
    auto security = Factory().CreateObjectAs<SecurityInfo>(progid::kSecurityInfo);
    security->GetCurrentUserID(propsString);
    // The user was checked in the database the login names now; the component's SQL runs
    // on the connection opened when the face was created. They must be the same database.
    // A server's connection is known by its connection string, password masked.
    const QString named = odbc::MaskPasswords(LoginDatabase(propsString));
    if (!sameDatabase(named, connection->DatabaseName())) {
      if (why)
        *why = QStringLiteral("登录的数据库已改为 %1，而打开的是 %2：请重新创建 StockQueryFace")
                   .arg(named, connection->DatabaseName());
      return false;
    }
    return true;
  } catch (const ComponentError& e) {
    if (why) *why = e.message();
  } catch (const DbError& e) {
    if (why) *why = e.message();
  } catch (const std::exception& e) {
    if (why) *why = QString::fromUtf8(e.what());
  }
  return false;
}

}  // namespace tsq
