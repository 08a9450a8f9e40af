/*
 * Tests the login-context routines by pinning the exact SQL each one sends and how it reads the
 * answer. The SQL runs through a connection that records every batch and either replies with a
 * chosen record set or throws a DbError. In the LoginRoutines fixture, each test calls answerWith
 * or failWith before the routine under test, because the routine uses whatever connection is set
 * at that moment; TearDown clears it. The security component is replaced so the current user is 7,
 * which is why that number appears in the expected SQL. Later tests cover a failing user lookup,
 * quantity formatting, the debug switch file and message boxes.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTextStream>

#include "RecordingBackend.h"
#include "common/TestSupport.h"
#include "entry/LoginContext.h"
#include "suite/SuiteComponents.h"
#include "suite/prompt/PromptService.h"

namespace tsq {
namespace {

// Security component that reports the same user ID whatever it is asked.
class FixedUser : public SecurityInfo {
 public:
  explicit FixedUser(int id) : id_(id) {}
  int GetCurrentUserID(const QString&) override { return id_; }

 private:
  int id_;
};

// The login routines against a database that records what it is sent and answers with
// chosen values; the current user is fixed at 7.
class LoginRoutines : public ::testing::Test {
 protected:
  // Starts each test with a connection that answers every batch with a null record set, so the
  // fixture always has a connection set.
  void SetUp() override { answerWith(nullptr); }
  // Clears the global connection, whose backend points at this fixture's batches list, so no later
  // test uses it.
  void TearDown() override { SetConnection(nullptr); }

  // The lambda returns the same record set for every batch, so one call feeds every query the
  // routine sends.
  void answerWith(RecordsetPtr rs) {
    SetConnection(test::RecordingConnection(&batches, [rs](const QString&) { return rs; }));
  }
  // Every batch sent throws DbError with the message, to check each routine's fallback on a
  // failing query.
  void failWith(const QString& message) {
    SetConnection(test::RecordingConnection(
        &batches, [message](const QString&) -> RecordsetPtr { throw DbError(message); }));
  }

  QStringList batches;
  // Held as a member so the replacement security component stays registered for the whole test.
  ScopedComponent user{progid::kSecurityInfo, [] { return std::make_shared<FixedUser>(7); }};
};

TEST_F(LoginRoutines, AdminTestSendsItsTextWithNoBlankBeforeAnd) {
  answerWith(test::OneColumn("FUserID", {7}));
  EXPECT_TRUE(IsAdminUser());
  ASSERT_EQ(batches.size(), 1);
  // Compared character for character, CRLF breaks and "7and" included, so any reformatting of the
  // query fails here.
  EXPECT_EQ(batches[0],
            "select t_User.FUserID from t_Group, t_User \r\n"
            " where t_Group.FUserID = t_User.FUserID \r\n"
            " And t_User.FUserID = 7and t_Group.FGroupID = 1 ");
  // No rows and a query error both count as not administrator.
  answerWith(test::OneColumn("FUserID", {}));
  EXPECT_FALSE(IsAdminUser());
  failWith("no such table: t_Group");
  EXPECT_FALSE(IsAdminUser());
}

// Worked: 0 and 2 are even and exempt, 1 and 3 are odd and not; a null value is not exempt either.
TEST_F(LoginRoutines, DataRightExemptionFollowsTheParityOfTheVokeType) {
  struct Case {
    QVariant voke;
    bool exempt;
  } cases[] = {{0, true}, {1, false}, {2, true}, {3, false}, {QVariant::fromValue(nullptr), false}};
  for (const Case& c : cases) {
    answerWith(test::OneColumn("FDataVokeType", {c.voke}));
    EXPECT_EQ(IsDataRightFree(), c.exempt) << c.voke.toString().toStdString();
  }
  // Every case sends the same text, so only the last batch is checked.
  EXPECT_EQ(batches.last(), "select FDataVokeType from t_user where FUserID=7");
  answerWith(test::OneColumn("FDataVokeType", {}));
  EXPECT_FALSE(IsDataRightFree()) << "an unknown user is not exempt";
}

// The right is read as a bit mask: 4 (100), 5, 6, 7 and 12 (1100) have the bit of value 4 set,
// while 0 to 3 and 8 (1000) do not.
TEST_F(LoginRoutines, ItemClassRightIsBitFour) {
  struct Case {
    int right;
    bool has;
  } cases[] = {{4, true},  {5, true},  {6, true},  {7, true},  {12, true},
               {0, false}, {1, false}, {2, false}, {3, false}, {8, false}};
  for (const Case& c : cases) {
    answerWith(test::OneColumn("FUserItemClassRight", {c.right}));
    EXPECT_EQ(HasItemClassRight(4), c.has) << c.right;
  }
  EXPECT_EQ(batches.last(),
            "Select FUserItemClassRight From t_UserItemClassRight Where FUserID =7 And "
            "FItemClassID = 4");
  answerWith(test::OneColumn("FUserItemClassRight", {}));
  EXPECT_FALSE(HasItemClassRight(4));
  failWith("disk I/O error");
  EXPECT_FALSE(HasItemClassRight(4));
}

// A missing row gives the default, which is an empty string when none is passed. A failing query
// gives an invalid QVariant even when a default of 5 is passed.
TEST_F(LoginRoutines, SystemProfileValueFallsBackOnlyWhenTheRowIsMissing) {
  answerWith(test::OneColumn("FValue", {"2024"}));
  EXPECT_EQ(GetSystemProfileValue("StartYear", "IC").toString(), "2024");
  EXPECT_EQ(batches.last(),
            "Select FValue From t_SystemProfile Where FCategory = 'IC'  And FKey = 'StartYear'");

  answerWith(test::OneColumn("FValue", {}));
  QVariant missing = GetSystemProfileValue("NoSuchKey", "IC");
  EXPECT_EQ(missing.typeId(), QMetaType::QString);
  EXPECT_EQ(missing.toString(), "");
  EXPECT_EQ(GetSystemProfileValue("NoSuchKey", "IC", 5).toInt(), 5);

  failWith("no such table: t_SystemProfile");
  EXPECT_FALSE(GetSystemProfileValue("StartYear", "IC", 5).isValid()) << "an error gives Empty";

  // A key holding an apostrophe stays inside its literal.
  answerWith(test::OneColumn("FValue", {}));
  GetSystemProfileValue("x' or '1'='1", "IC");
  EXPECT_TRUE(batches.last().endsWith("FKey = 'x'' or ''1''=''1'"));
}

// After SetConnectionFailure each routine returns its neutral value instead of throwing, while
// Connection() itself throws a DbError carrying the failure text.
TEST_F(LoginRoutines, RoutinesWithoutAConnectionGiveTheirNeutralValue) {
  SetConnectionFailure("the database /nowhere/acct.db cannot be opened");
  EXPECT_FALSE(IsAdminUser());
  EXPECT_FALSE(IsDataRightFree());
  EXPECT_FALSE(HasItemClassRight(4));
  EXPECT_FALSE(GetSystemProfileValue("ICClosed", "IC").isValid());
  try {
    Connection();
    FAIL() << "no connection must be an error";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.message().contains("/nowhere/acct.db"));
  }
}

// The factory throws on creation, and GetCurrentUserID turns that into 0 instead of letting it
// escape.
TEST(LoginUser, AnyFailureOfTheSecurityComponentMeansUserZero) {
  ScopedComponent failing(progid::kSecurityInfo,
                          []() -> ComponentPtr { throw ComponentError("用户 99 不存在"); });
  EXPECT_EQ(GetCurrentUserID(), 0);
}

// Worked: "1234.5" with 0 decimals rounds to 1,235, and "1234567.125" with 2 gives 1,234,567.13.
// Trailing zeros and a bare point are then dropped, so "0.10" with 4 decimals shows as 0.1.
TEST(QuantityText, DropsTrailingZerosAndAnEmptyFraction) {
  struct Case {
    QString value;
    int decimals;
    QString text;
  } cases[] = {{"1234.5", 3, "1,234.5"},           {"1234", 3, "1,234"},
               {"1234.567", 3, "1,234.567"},       {"0", 2, "0"},
               {"-1234.50", 2, "-1,234.5"},        {"1234.5", 0, "1,235"},
               {"1234567.125", 2, "1,234,567.13"}, {"0.10", 4, "0.1"}};
  for (const Case& c : cases)
    EXPECT_EQ(FormatQtyText(c.value, c.decimals), c.text)
        << c.value.toStdString() << " with " << c.decimals;
}

// TSQ_DEBUG_INI points GetDebugLevel at a scratch file. Section and key match regardless of case
// and blanks around "=" are allowed. A missing file, section or key, an empty value or a
// non-numeric value each give 0.
TEST(DebugLevel, ReadsParaDebugOfTheSwitchFile) {
  test::ScratchDir dir;
  const QString path = dir.path("RptTest.Ini");
  qputenv("TSQ_DEBUG_INI", path.toUtf8());
  struct Case {
    const char* content;  // nullptr: no file
    int level;
  } cases[] = {{nullptr, 0},
               {"[Para]\nDebug=3\n", 3},
               {"[para]\r\ndebug = 2\r\n", 2},
               {"[Other]\nDebug=5\n[Para]\nLevel=1\n", 0},
               {"[Para]\nDebug=\n", 0},
               {"[Para]\nDebug=abc\n", 0}};
  for (const Case& c : cases) {
    // Removing first lets the nullptr case run with no file even after earlier cases wrote one.
    QFile::remove(path);
    if (c.content) {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.content);
    }
    EXPECT_EQ(GetDebugLevel(), c.level) << (c.content ? c.content : "(no file)");
  }
  // Unset so later tests are not pointed at this scratch path.
  qunsetenv("TSQ_DEBUG_INI");
}

// Style 1 + 48 becomes OK/Cancel buttons with the warning icon, as the recorded request shows; the
// queued answer is returned unchanged.
TEST(MessageBox, ShowsThroughThePromptServiceWithAnEmptyTitle) {
  ScopedScriptedPrompts prompts;
  prompts->QueueAnswer(kAnswerCancel);
  EXPECT_EQ(ShowMessage("找不到符合条件的记录", 1 + 48), kAnswerCancel);
  ASSERT_EQ(prompts->Requests().size(), 1u);
  EXPECT_EQ(prompts->Requests()[0].text, "找不到符合条件的记录");
  EXPECT_EQ(prompts->Requests()[0].title, "");
  EXPECT_EQ(prompts->Requests()[0].buttons, kOkCancel);
  EXPECT_EQ(prompts->Requests()[0].icon, PromptIcon::Warning);
}

}  // namespace
}  // namespace tsq
