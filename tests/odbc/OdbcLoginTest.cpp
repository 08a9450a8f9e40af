// A login whose PropsString names a database behind ODBC: the connection string or the
// data source, with the database login; the component connects, checks the user and
// answers GetQty there, and never shows the password. The SQLite ODBC driver stands in for
// the server, with the dialect's extension loaded for the demo database's collation.
#include <gtest/gtest.h>

#include <QFile>

#include "OdbcFixture.h"
#include "TarnStockQuery/StockQueryFace.h"
#include "base/Variant.h"
#include "common/DemoDatabase.h"
#include "common/LoginFixture.h"
#include "db/AppConnection.h"
#include "entry/LoginContext.h"
#include "entry/QtySql.h"
#include "suite/SuiteComponents.h"

namespace tsq::test {
namespace {

TEST(OdbcLogin, ThePropsStringNamesTheServerByConnectionStringOrDataSource) {
  if (!RegisterSqliteOdbc()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
  if (!QFile::exists(DemoDsnDatabasePath())) CopyDemoDatabase(DemoDsnDatabasePath());
  ScopedScriptedPrompts prompts;
  const QString connection = QStringLiteral("Driver=SQLite3;Database=%1;LoadExt=%2")
                                 .arg(DemoDsnDatabasePath(), SqliteExtensionPath());
  // A stock and material that hold stock, and the answer the embedded database gives.
  auto embedded = AppConnection::OpenSqlite(DemoDatabasePath());
  RecordsetPtr pair = embedded->Execute(
      "select top 1 s.FNumber as s, i.FNumber as i from ICInventory v join t_Stock s on "
      "s.FItemID = v.FStockID join t_ICItem i on i.FItemID = v.FItemID where v.FQty <> 0 "
      "order by v.FItemID");
  ASSERT_TRUE(pair);
  const QString stock = ToText(pair->Value("s")), item = ToText(pair->Value("i"));
  const double want = ToDouble(embedded->Execute(QtySql(stock, item, QString()))->Value(0));
  ASSERT_NE(want, 0);

  const QString logins[] = {
      "UserID=1;ConnectionString={" + connection + "};UID=clerk;PWD=s3cret;Language=chs;",
      "UserID=1;DSN=TsqDemo;UID=clerk;PWD=s3cret;Language=chs;",
      "UserID=1;DBPath={DSN=TsqDemo;PWD=s3cret};Language=chs;",
  };
  for (const QString& props : logins) {
    SCOPED_TRACE(props.toStdString());
    SetPropsString(props);
    ResetSuiteConnections();
    {
      StockQueryFace face;
      QString why;
      EXPECT_TRUE(VerifyLogin(&why)) << why.toStdString();
      const AppConnectionPtr db = Connection();
      EXPECT_TRUE(db->DatabaseName().contains("PWD=***")) << db->DatabaseName().toStdString();
      EXPECT_FALSE(db->DatabaseName().contains("s3cret"));
      EXPECT_DOUBLE_EQ(face.GetQty(stock, item), want);
    }
    // A user the server does not know is refused, and the message hides the password.
    SetPropsString(QString(props).replace("UserID=1;", "UserID=999;"));
    ResetSuiteConnections();
    {
      StockQueryFace face;
      QString why;
      EXPECT_FALSE(VerifyLogin(&why));
      EXPECT_TRUE(why.contains("999")) << why.toStdString();
      EXPECT_FALSE(why.contains("s3cret")) << why.toStdString();
    }
    SetConnection(nullptr);
    ResetSuiteConnections();
  }
  SetPropsString(QString());
}

}  // namespace
}  // namespace tsq::test
