// The user's 取消 on a server: a batch run under a BatchWatch is cancelled (SQLCancel) when the
// watch says no, fails with "查询已取消", and the connection answers the next query. The SQLite
// ODBC driver stands in for a server that takes long, with its step interface, so that rows
// arrive one by one while the statement still runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include "OdbcFixture.h"
#include "browse/BusyWork.h"
#include "common/TestSupport.h"
#include "db/AppConnection.h"
#include "db/BatchWatch.h"
#include "db/DbError.h"

namespace tsq::test {
namespace {

// Runs for minutes unless stopped; with `everyRows` > 0 it hands back a row every that many
// steps, so that its rows are fetched while it still runs.
QString Slow(qint64 everyRows = 0) {
  QString sql = QStringLiteral(
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x < 2000000000) ");
  return sql + (everyRows > 0 ? QStringLiteral("SELECT x FROM c WHERE x % %1 = 0").arg(everyRows)
                              : QStringLiteral("SELECT count(*) FROM c"));
}

class OdbcCancel : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!RegisterSqliteOdbc()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
  }
  AppConnectionPtr open(const QString& extra = QString()) {
    return AppConnection::OpenOdbc(QStringLiteral("Driver=SQLite3;Database=%1;NoCreat=0;StepAPI=1")
                                       .arg(scratch_.path("t.db")) +
                                   extra);
  }
  // The message of the batch's DbError, or "(ran to its end)".
  static QString failureOf(AppConnection& db, const QString& sql) {
    try {
      db.Execute(sql);
    } catch (const DbError& e) {
      return e.message();
    }
    return QStringLiteral("(ran to its end)");
  }
  static void expectUsable(AppConnection& db) {
    RecordsetPtr rs = db.Execute("select 6*7 as answer");
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->Value("answer").toInt(), 42);
  }
  ScratchDir scratch_;
};

TEST_F(OdbcCancel, TheWatchStopsTheStatementWhileItRunsAndWhileItsRowsAreFetched) {
  AppConnectionPtr db = open();
  db->Execute("create table kept(a int)");
  struct Case {
    const char* what;
    QString sql;
    // Whether the watch goes on, given the rows so far and how often it was asked.
    std::function<bool(qint64 rows, int asked)> goOn;
    qint64 rowsHeard;  // at least, when it stopped
  };
  const Case cases[] = {
      // Stopped while the server computes, before any row.
      {"running", Slow(), [](qint64, int asked) { return asked < 3; }, 0},
      // Stopped once rows have come: the watch hears them as they are fetched.
      {"fetching", Slow(2000000), [](qint64 rows, int) { return rows < 3; }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int asked = 0;
    qint64 lastRows = 0;
    bool rowsGrew = true;
    QString message;
    {
      BatchWatch watch([&](qint64 rows) {
        rowsGrew = rowsGrew && rows >= lastRows;
        lastRows = rows;
        return c.goOn(rows, ++asked);
      });
      message = failureOf(*db, c.sql);
      EXPECT_TRUE(watch.Stopped());
    }
    EXPECT_EQ(message, BatchWatch::StoppedMessage());
    EXPECT_TRUE(rowsGrew) << "the rows so far never go back";
    EXPECT_GE(lastRows, c.rowsHeard);
    // Nothing asked the watch after it said no, and the connection goes on.
    const int askedWhenStopped = asked;
    expectUsable(*db);
    EXPECT_EQ(asked, askedWhenStopped);
    db->Execute("insert into kept values (1)");
  }
  EXPECT_EQ(db->Execute("select count(*) as n from kept")->Value("n").toInt(), 2);
}

TEST_F(OdbcCancel, AWatchThatLetsTheBatchRunGetsEveryRowAndTheTimeoutStillHolds) {
  AppConnectionPtr db = open(";QueryTimeout=1");
  {
    BatchWatch watch([](qint64) { return true; });
    RecordsetPtr rs = db->Execute(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x < 5000) "
        "SELECT x FROM c");
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->RecordCount(), 5000);
    EXPECT_FALSE(watch.Stopped());
    // A watch that never says no does not keep a statement past the query timeout.
    const QString message = failureOf(*db, Slow());
    EXPECT_TRUE(message.contains("did not answer the query within 1 seconds"))
        << message.toStdString();
    EXPECT_FALSE(watch.Stopped());
  }
  expectUsable(*db);
}

// The result window's work over a server: Esc while the statement runs stops it, the button
// and the busy pointer go, and the window's status names the work.
TEST_F(OdbcCancel, EscInTheWindowCancelsTheServersStatement) {
  AppConnectionPtr db = open();
  QMainWindow window;
  auto* status = new QLabel(QStringLiteral("就绪"));
  window.statusBar()->addWidget(status);
  window.show();
  QApplication::processEvents();
  bool cancelled = false;
  QString message;
  QString during;
  {
    BusyWork work(window, *status, window.statusBar(), QStringLiteral("正在获取数据"));
    // Esc waits in the queue until the work lets the window answer, as a typed key does.
    QApplication::postEvent(&window,
                            new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    message = failureOf(*db, Slow());
    cancelled = work.Cancelled();
    during = status->text();
  }
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(message, "查询已取消");
  EXPECT_TRUE(during.startsWith("正在获取数据")) << during.toStdString();
  EXPECT_EQ(window.findChild<QPushButton*>("cmdCancelWork"), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(window.isVisible()) << "Esc stopped the statement, not the window";
  expectUsable(*db);
}

}  // namespace
}  // namespace tsq::test
