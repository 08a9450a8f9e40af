/*
 * Tests the data components against the demo logins database: user lookup, system profile values,
 * the period start date, data rights, the per-process rights object, the settings store and the
 * operation log. Each component takes a props string holding UserID and DBPath. Expected values
 * are read straight from the database with RawDb, so the tests follow the demo data. The database
 * tests end with ResetSuiteConnections. The settings and log tests use a fixture that points INI
 * user settings at a scratch directory.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

#include "common/DemoDatabase.h"
#include "common/LoginFixture.h"
#include "common/RawDb.h"
#include "common/TestSupport.h"
#include "suite/FileLog.h"
#include "suite/PropsString.h"
#include "suite/SettingsStore.h"
#include "suite/SuiteComponents.h"

namespace tsq {
namespace {

// Builds the smallest login the components take: only UserID and DBPath.
QString login(const QString& db, const QString& user) {
  return MakePropsString({{props::kUserID, user}, {props::kDBPath, db}});
}

TEST(Security, AcceptsOnlyAUserThatExistsInTheLoginsDatabase) {
  test::ScratchDir dir;
  const QString demo = test::DemoDatabasePath();
  auto security = CreateComponentAs<SecurityInfo>(progid::kSecurityInfo);
  EXPECT_EQ(security->GetCurrentUserID(login(demo, "2")), 2);
  // The user ID is trimmed before it is parsed.
  EXPECT_EQ(security->GetCurrentUserID(login(demo, " 21 ")), 21);
  // Each case must throw, and the error text must name the offending part: an unknown user, a
  // non-numeric or zero ID, a missing UserID or DBPath pair, or a database file that does not
  // exist.
  struct Case {
    QString props;
    QString named;
  } cases[] = {{login(demo, "99"), "99"},
               {login(demo, "2x"), "2x"},
               {login(demo, "0"), "0"},
               {MakePropsString({{props::kDBPath, demo}}), "UserID"},
               {MakePropsString({{props::kUserID, "2"}}), "DBPath"},
               {login(dir.path("gone.db"), "2"), dir.path("gone.db")}};
  for (const Case& c : cases) {
    try {
      security->GetCurrentUserID(c.props);
      ADD_FAILURE() << "accepted " << c.props.toStdString();
    } catch (const std::exception& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.named))
          << c.props.toStdString() << ": " << e.what();
    }
  }
  ResetSuiteConnections();
}

TEST(SystemProfileAndStockData, ReadTheLoginsDatabase) {
  test::ScratchDir dir;
  const QString db = test::CopyDemoDatabase(dir.path("acct.db"));
  test::RawDb raw(db);
  const QString props = login(db, "2");
  auto profile = CreateComponentAs<SystemProfile>(progid::kSystemProfile);
  // The expected start year comes from the table itself, so the test does not fix a year.
  const auto year = raw.rows(
      "select FValue from t_SystemProfile where FCategory='IC' and "
      "FKey='StartYear'");
  ASSERT_EQ(year.size(), 1u);
  EXPECT_EQ(profile->GetProfile(props, "IC", "StartYear").toString(), year[0][0].toString());
  EXPECT_FALSE(profile->GetProfile(props, "IC", "NoSuchKey").isValid());
  // A category holding a quote and comment dashes gives no value rather than an error.
  EXPECT_FALSE(profile->GetProfile(props, "IC'--", "StartYear").isValid());

  const int period = profile->GetProfile(props, "IC", "StartPeriod").toInt();
  // substr takes the first 10 characters of FStartDate, the date part, which GetStartDate is
  // expected to return.
  const auto start = raw.rows(QString("select substr(FStartDate,1,10) from t_PeriodDate where "
                                      "FYear=%1 and FPeriod=%2")
                                  .arg(year[0][0].toString())
                                  .arg(period));
  ASSERT_EQ(start.size(), 1u);
  auto data = CreateComponentAs<StockData>(progid::kStockData);
  EXPECT_EQ(data->GetStartDate(props, period), start[0][0].toString());
  // Period 99 has no row in t_PeriodDate, so it throws.
  EXPECT_THROW(data->GetStartDate(props, 99), ComponentError);
  ResetSuiteConnections();
}

TEST(DataRights, AreOnForStocksOfTheClerks) {
  const QString demo = test::DemoDatabasePath();
  auto info = CreateComponentAs<ItemInfo>(progid::kItemInfo);
  struct Case {
    int user, kind;
    bool restricted;
  } cases[] = {{1, 4, false}, {2, 4, true},  {12, 4, true}, {21, 4, true},
               {3, 4, false}, {2, 1, false}, {2, 2, false}};
  for (const Case& c : cases)
    EXPECT_EQ(info->GetDataRight(login(demo, "1"), c.user, c.kind), c.restricted)
        << c.user << "/" << c.kind;
  EXPECT_THROW(info->GetDataRight(login(demo, "1"), 2, 3), ComponentError);
  ResetSuiteConnections();
}

// The rights object of the login in this process: right masks per user and group.
TEST(RightsObject, GrantsByUserAndGroupAndAdministratorsHoldEverything) {
  // The database is copied so that the inserts and the update change only the scratch copy.
  test::ScratchDir dir;
  const QString db = test::CopyDemoDatabase(dir.path("acct.db"));
  {
    test::RawDb raw(db);
    // User 3 joins group 7, which may export stock-query results.
    raw.exec("insert into t_Group (FGroupID, FUserID) values (7, 3)");
    raw.exec(
        "insert into t_AccessRight (FSubjectType, FSubjectID, FSubSysID, FFuncID, FRights) "
        "values (1, 7, 1099, 15, 16)");
  }
  // User 1 passes every check. User 2 holds 0x200000 on functions 15 and 16 only, so 0x200000|16
  // fails: each bit asked for must be held. User 3 gets 16 on function 15 only through group 7.
  struct Case {
    int user, function, right;
    bool allowed;
  } cases[] = {
      {1, 15, 0x200000, true},
      {1, 15, 16, true},
      {1, 15, 4096, true},
      {1, 16, 32768, true},
      {2, 15, 0x200000, true},
      {2, 16, 0x200000, true},
      {2, 15, 16, false},
      {2, 15, 32768, false},
      {2, 15, 4096, false},
      {2, 17, 0x200000, false},
      {2, 15, 0x200000 | 16, false},
      {3, 15, 0x200000, false},
      {3, 15, 16, true},
      {12, 15, 0x200000, true},
      {21, 16, 0x200000, true},
      {21, 15, 16, false},
  };
  for (const Case& c : cases) {
    // A fresh login per case, so each rights object is created for that user.
    test::ScopedLogin user(db, c.user);
    auto rights = CreateComponentAs<GLData>(progid::kGLData);
    EXPECT_EQ(rights->AccessCheck(1099, c.function, c.right), c.allowed)
        << "user " << c.user << " function " << c.function << " right " << c.right;
  }

  // A rights object keeps what it read until it is refreshed.
  test::ScopedLogin clerk(db, 2);
  auto rights = CreateComponentAs<GLData>(progid::kGLData);
  EXPECT_FALSE(rights->AccessCheck(1099, 15, 16));
  // 2097168 is 0x200000 + 16, so this gives user 2 right 16 on function 15.
  test::RawDb(db).exec(
      "update t_AccessRight set FRights = 2097168 where FSubjectType=0 and "
      "FSubjectID=2 and FFuncID=15");
  // The change is not seen until Refresh reads the rights again.
  EXPECT_FALSE(rights->AccessCheck(1099, 15, 16));
  rights->Refresh();
  EXPECT_TRUE(rights->AccessCheck(1099, 15, 16));
}

class SettingsInScratch : public ::testing::Test {
 protected:
  void SetUp() override {
    // QSettings objects created after this call keep INI user settings under the scratch "cfg"
    // directory.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path("cfg"));
  }
  test::ScratchDir dir;
};

TEST_F(SettingsInScratch, StoreAnswersDefaultsAndKeepsValuesPerApplication) {
  SettingsStore& store = Settings();
  // A key that is not stored gives back the default passed in.
  EXPECT_EQ(store.GetSetting("TarnStockQuery", "CFontSize", 9).toInt(), 9);
  store.SaveSetting("TarnStockQuery", "CFontSize", 12);
  store.SaveSetting("TarnStockQuery", "Columns/FQty", 80);
  EXPECT_EQ(store.GetSetting("TarnStockQuery", "CFontSize", 9).toInt(), 12);
  EXPECT_EQ(store.GetSetting("TarnStockQuery", "Columns/FQty").toInt(), 80);
  // Values are kept per application name, so another application still sees the default.
  EXPECT_EQ(store.GetSetting("OtherApp", "CFontSize", 9).toInt(), 9);
  store.DeleteSetting("TarnStockQuery", "CFontSize");
  EXPECT_EQ(store.GetSetting("TarnStockQuery", "CFontSize", 9).toInt(), 9);
  // An empty application name throws, and the next check shows the stored values survive it.
  EXPECT_THROW(store.SaveSetting("", "CFontSize", 1), std::invalid_argument);
  EXPECT_EQ(store.GetSetting("TarnStockQuery", "Columns/FQty").toInt(), 80) << "nothing lost";
}

TEST_F(SettingsInScratch, LogIsOffUnlessSwitchedOnAndWritesOneLinePerOperation) {
  const QString file = dir.path("logs/ops.log");
  // Across these cases, unset or "0" with the setting off gives no log, "1" or the setting on
  // turns it on, and "off" does not turn off an enabled setting.
  struct Case {
    const char* env;  // nullptr: unset
    bool setting;
    bool enabled;
  } cases[] = {{nullptr, false, false},
               {"0", false, false},
               {"off", true, true},
               {"1", false, true},
               {nullptr, true, true}};
  for (const Case& c : cases) {
    if (c.env)
      qputenv("TSQ_LOG", c.env);
    else
      qunsetenv("TSQ_LOG");
    Settings().SaveSetting("TarnStockQuery", "Log/Enabled", c.setting);
    EXPECT_EQ(CurrentLogSwitch().enabled, c.enabled) << (c.env ? c.env : "unset") << c.setting;
    EXPECT_EQ(CreateComponentAs<LogComponent>(progid::kLog)->IsEnabled(), c.enabled);
  }
  Settings().SaveSetting("TarnStockQuery", "Log/Enabled", false);
  // A file path in TSQ_LOG turns the log on even with the setting off, and lines go to that file.
  qputenv("TSQ_LOG", file.toUtf8());
  auto log = CreateComponentAs<LogComponent>(progid::kLog);
  ASSERT_TRUE(log->IsEnabled());
  // Each LogStart returns its own handle. A line is written only when its handle ends, so the
  // second operation, ended first, is the first line.
  const qint32 first = log->LogStart("TarnStockQuery.BaseDetail.LoadData");
  const qint32 second = log->LogStart("TarnStockQuery.BrowseBase.tvwBase_NodeClick");
  EXPECT_NE(first, second);
  log->LogEnd(second, 7);
  log->LogEnd(first, 120);
  EXPECT_THROW(log->LogEnd(first, 1), ComponentError) << "a handle ends once";
  qunsetenv("TSQ_LOG");

  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // Each line has four tab-separated fields: the operation name, a start timestamp, a non-negative
  // elapsed number and the value passed to LogEnd.
  const QStringList lines = QString::fromUtf8(written.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  const QStringList a = lines[0].split('\t');
  ASSERT_EQ(a.size(), 4);
  EXPECT_EQ(a[0], "TarnStockQuery.BrowseBase.tvwBase_NodeClick");
  EXPECT_TRUE(QDateTime::fromString(a[1], "yyyy-MM-dd HH:mm:ss.zzz").isValid())
      << a[1].toStdString();
  EXPECT_GE(a[2].toDouble(), 0.0);
  EXPECT_EQ(a[3], "7");
  EXPECT_EQ(lines[1].split('\t').value(3), "120");
}

}  // namespace
}  // namespace tsq
