// Our own data components of the suite: shared properties, the application connection,
// security, system profile, data-rights switches, the rights object and the stock data.
#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <QMap>
#include <QPair>
#include <stdexcept>

#include "base/SqlQuote.h"
#include "base/Variant.h"
#include "db/odbc/ConnectionString.h"
#include "suite/BuiltInComponents.h"
#include "suite/PropsString.h"
#include "suite/SuiteComponents.h"

namespace tsq {

namespace {

QString databaseOf(const QString& propsString) {
  QString path;
  try {
    path = LoginDatabase(propsString);
  } catch (const std::invalid_argument& e) {
    throw ComponentError(QString::fromUtf8(e.what()));
  }
  if (path.trimmed().isEmpty())
    throw ComponentError(QStringLiteral("登录信息中没有数据库 (DBPath)"));
  return path.trimmed();
}

QHash<QString, AppConnectionPtr>& suiteConnections() {
  static QHash<QString, AppConnectionPtr> connections;
  return connections;
}

int userOf(const QString& propsString) {
  QString text;
  try {
    text = PropsValue(propsString, props::kUserID);
  } catch (const std::invalid_argument& e) {
    throw ComponentError(QString::fromUtf8(e.what()));
  }
  if (text.trimmed().isEmpty()) throw ComponentError(QStringLiteral("登录信息中没有用户 (UserID)"));
  bool ok = false;
  int id = text.trimmed().toInt(&ok);
  if (!ok || id <= 0 || id > 32767)
    throw ComponentError(QStringLiteral("登录信息中的用户 \"%1\" 不是有效的用户号").arg(text));
  return id;
}

qint64 processId() { return QCoreApplication::applicationPid(); }

class ProcessShareProps : public ShareProps {
 public:
  QVariant GetProperty(qint64 pid, const QString& name) override {
    return store().value(qMakePair(pid, name.toLower()));
  }
  void SetProperty(qint64 pid, const QString& name, const QVariant& value) override {
    if (value.isValid())
      store().insert(qMakePair(pid, name.toLower()), value);
    else
      store().remove(qMakePair(pid, name.toLower()));
  }

 private:
  // One map for the whole process: every object created by name sees what any other wrote.
  static QHash<QPair<qint64, QString>, QVariant>& store() {
    static QHash<QPair<qint64, QString>, QVariant> values;
    return values;
  }
};

class SqliteConnectionSource : public AppConnectionSource {
 public:
  AppConnectionPtr Connect(const QString& propsString) override {
    return AppConnection::Open(databaseOf(propsString));
  }
};

class DbSecurityInfo : public SecurityInfo {
 public:
  int GetCurrentUserID(const QString& propsString) override {
    const int id = userOf(propsString);
    RecordsetPtr rs;
    try {
      rs = SuiteConnection(propsString)
               ->ExecuteWithProtect(
                   QStringLiteral("select FUserID from t_User where FUserID=%1").arg(id));
    } catch (const DbError& e) {
      // A database without the users' table is an empty file or another program's database,
      // not a suite database left half-made: say so before the database's own words.
      const bool noUsers = e.message().contains(QLatin1String("'t_User'"), Qt::CaseInsensitive);
      throw ComponentError(
          QStringLiteral("数据库 %1 不能使用，登录被拒绝：%2%3")
              .arg(odbc::MaskPasswords(databaseOf(propsString)),
                   noUsers ? QStringLiteral("它没有用户表 t_User，不是本系统的账套数据库"
                                            "（空库或其他程序的数据库）。")
                           : QString(),
                   e.message()));
    }
    if (!rs || rs->RecordCount() < 1)
      throw ComponentError(QStringLiteral("用户 %1 不存在于数据库 %2，登录被拒绝")
                               .arg(id)
                               .arg(odbc::MaskPasswords(databaseOf(propsString))));
    return id;
  }
};

class DbSystemProfile : public SystemProfile {
 public:
  QVariant GetProfile(const QString& propsString, const QString& category,
                      const QString& key) override {
    RecordsetPtr rs =
        SuiteConnection(propsString)
            ->ExecuteWithProtect(
                QStringLiteral("select FValue from t_SystemProfile where FCategory=%1 and FKey=%2")
                    .arg(SqlQuote(category), SqlQuote(key)));
    if (!rs || rs->RecordCount() < 1) return QVariant();
    rs->MoveFirst();
    return rs->Value(QStringLiteral("FValue"));
  }
};

class DbItemInfo : public ItemInfo {
 public:
  bool GetDataRight(const QString& propsString, int userId, int kind) override {
    if (kind != kCustomer && kind != kSupplier && kind != kStock)
      throw ComponentError(
          QStringLiteral(
              "GetDataRight: kind %1 is none of 1 (customers), 2 (suppliers), 4 (stocks)")
              .arg(kind));
    RecordsetPtr rs =
        SuiteConnection(propsString)
            ->ExecuteWithProtect(
                QStringLiteral(
                    "select FEnabled from t_UserDataRight where FUserID=%1 and FItemClassID=%2")
                    .arg(userId)
                    .arg(kind));
    if (!rs || rs->RecordCount() < 1) return false;
    rs->MoveFirst();
    return ToLongOr(rs->Value(QStringLiteral("FEnabled")), 0) != 0;
  }
};

// Rights of one user: administrators (group 1) hold every right; everyone else holds the
// union of the masks granted to the user and to each group the user belongs to.
class DbGLData : public GLData {
 public:
  bool AccessCheck(int subsystem, int function, int right) override {
    const QString propsString = CreateComponentAs<ShareProps>(progid::kShareProps)
                                    ->GetProperty(processId(), QStringLiteral("PropsString"))
                                    .toString();
    const int user =
        CreateComponentAs<SecurityInfo>(progid::kSecurityInfo)->GetCurrentUserID(propsString);
    const QString key = databaseOf(propsString) + '|' + QString::number(user);
    if (key != loadedFor_) load(propsString, user, key);
    if (admin_) return true;
    const qint64 mask = masks_.value(qMakePair(subsystem, function), 0);
    return right != 0 && (mask & right) == right;
  }

  void Refresh() override { loadedFor_.clear(); }

 private:
  void load(const QString& propsString, int user, const QString& key) {
    AppConnectionPtr db = SuiteConnection(propsString);
    QList<int> groups;
    RecordsetPtr rs = db->ExecuteWithProtect(
        QStringLiteral("select FGroupID from t_Group where FUserID=%1").arg(user));
    if (rs)
      for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        groups << ToLong(rs->Value(QStringLiteral("FGroupID")));
    QMap<QPair<int, int>, qint64> masks;
    auto collect = [&](int subjectType, int subjectId) {
      RecordsetPtr r = db->ExecuteWithProtect(
          QStringLiteral("select FSubSysID, FFuncID, FRights from t_AccessRight "
                         "where FSubjectType=%1 and FSubjectID=%2")
              .arg(subjectType)
              .arg(subjectId));
      if (!r) return;
      for (r->MoveFirst(); !r->Eof(); r->MoveNext()) {
        auto k = qMakePair(int(ToLong(r->Value(QStringLiteral("FSubSysID")))),
                           int(ToLong(r->Value(QStringLiteral("FFuncID")))));
        masks[k] |= static_cast<qint64>(ToDouble(r->Value(QStringLiteral("FRights"))));
      }
    };
    collect(0, user);
    for (int g : groups) collect(1, g);
    admin_ = groups.contains(1);
    masks_ = masks;
    loadedFor_ = key;
  }

  QString loadedFor_;
  bool admin_ = false;
  QMap<QPair<int, int>, qint64> masks_;
};

class DbStockData : public StockData {
 public:
  QString GetStartDate(const QString& propsString, int startPeriod) override {
    QVariant year =
        CreateComponentAs<SystemProfile>(progid::kSystemProfile)
            ->GetProfile(propsString, QStringLiteral("IC"), QStringLiteral("StartYear"));
    const int startYear = ToLong(year);
    RecordsetPtr rs =
        SuiteConnection(propsString)
            ->ExecuteWithProtect(
                QStringLiteral("select FStartDate from t_PeriodDate where FYear=%1 and FPeriod=%2")
                    .arg(startYear)
                    .arg(startPeriod));
    if (!rs || rs->RecordCount() < 1)
      throw ComponentError(QStringLiteral("t_PeriodDate has no row for year %1, period %2")
                               .arg(startYear)
                               .arg(startPeriod));
    rs->MoveFirst();
    QDateTime date = ToDate(rs->Value(QStringLiteral("FStartDate")));
    if (!date.isValid())
      throw ComponentError(QStringLiteral("t_PeriodDate holds no valid start date for %1/%2")
                               .arg(startYear)
                               .arg(startPeriod));
    return date.date().toString(QStringLiteral("yyyy-MM-dd"));
  }
};

}  // namespace

AppConnectionPtr SuiteConnection(const QString& propsString) {
  const QString path = databaseOf(propsString);
  auto& connections = suiteConnections();
  auto it = connections.find(path);
  if (it != connections.end()) return it.value();
  AppConnectionPtr db = AppConnection::Open(path);
  connections.insert(path, db);
  return db;
}

void ResetSuiteConnections() { suiteConnections().clear(); }

namespace builtin {
ComponentPtr MakeShareProps() { return std::make_shared<ProcessShareProps>(); }
ComponentPtr MakeAppConnectionSource() { return std::make_shared<SqliteConnectionSource>(); }
ComponentPtr MakeSecurityInfo() { return std::make_shared<DbSecurityInfo>(); }
ComponentPtr MakeSystemProfile() { return std::make_shared<DbSystemProfile>(); }
ComponentPtr MakeItemInfo() { return std::make_shared<DbItemInfo>(); }
ComponentPtr MakeGLData() { return std::make_shared<DbGLData>(); }
ComponentPtr MakeStockData() { return std::make_shared<DbStockData>(); }
}  // namespace builtin

}  // namespace tsq
