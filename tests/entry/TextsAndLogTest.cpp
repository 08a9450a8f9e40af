/*
 * Tests the text helpers, the form font and print font setup, and the operation log wrapper. Each
 * test swaps in components through ScopedComponent, keyed by a progid and built by a factory
 * lambda. The doubles are CountingLoader, RecordingSections and ScriptedLog. The text and log
 * helpers keep state between calls, so tests call ResetTextState or ResetOpLog before they act.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "entry/OpLog.h"
#include "entry/Texts.h"
#include "suite/ErrorRecord.h"
#include "suite/SuiteComponents.h"

namespace tsq {
namespace {

TEST(Texts, TextHookAndLanguage) {
  EXPECT_EQ(Txt("没有权限,请与系统管理员联系"), "没有权限,请与系统管理员联系");
  // GetLanguage gives the same answer for the key whatever its letter case; all three spellings
  // are checked.
  for (const char* key : {"LANGUAGE", "language", "Language"}) EXPECT_EQ(GetLanguage(key), "chs");
}

// Counts its constructions in made, so a test can prove the loader component was never built; its
// font properties carry only Font.Name.
class CountingLoader : public FrmResLoader {
 public:
  static inline int made = 0;
  CountingLoader() { ++made; }
  void LoadFrmResStrings(QWidget*, const QString&, const QString&, const QString&,
                         DictionaryPtr&) override {}
  void SetFrmFont(QWidget*, const QString&) override {}
  Dictionary GetM9FontProps(const QString&) override {
    Dictionary d;
    d.SetValue("Font.Name", "仿宋");
    return d;
  }
};

// The reset comes first so a loader or font cached by an earlier test cannot reach this one.
TEST(Texts, ChineseFormsAreLeftAsTheyAreWithoutALoader) {
  ResetTextState();
  CountingLoader::made = 0;
  ScopedComponent loader(progid::kFrmResLoader, [] { return std::make_shared<CountingLoader>(); });
  QLabel form("库存查询");
  DictionaryPtr dict;
  // With a Chinese caption, LoadFormTexts returns without building the loader: dict stays null,
  // the caption is unchanged and made stays 0.
  LoadFormTexts(&form, dict, "M9INDUSTRY");
  EXPECT_EQ(dict, nullptr);
  EXPECT_EQ(form.text(), "库存查询");
  EXPECT_EQ(CountingLoader::made, 0);
}

TEST(Texts, FormsGetTheSuitesFontWithAnInstalledCjkFallback) {
  ResetTextState();
  QLabel form("库存查询");
  // No loader is registered here, so the suite's font comes first in the family list and the
  // installed CJK family follows as a fallback.
  SetFormFont(&form);
  const QStringList families = form.font().families();
  ASSERT_FALSE(families.isEmpty());
  EXPECT_EQ(families.first(), "宋体");
  EXPECT_TRUE(families.contains("Noto Sans CJK SC"));
  // Reset again so the font state set here does not reach later tests.
  ResetTextState();
}

// Records each call as "index:name:charset", so a test can compare the whole call sequence in
// order.
class RecordingSections : public PrintFontSections {
 public:
  void SetHeaderFont(int i, const QString& name, int charset) override {
    header << QString("%1:%2:%3").arg(i).arg(name).arg(charset);
  }
  void SetFooterFont(int i, const QString& name, int charset) override {
    footer << QString("%1:%2:%3").arg(i).arg(name).arg(charset);
  }
  QStringList header, footer;
};

TEST(Texts, PrintFontsFillAllTenSectionsWithDefaultsForMissingValues) {
  ResetTextState();
  ScopedComponent loader(progid::kFrmResLoader, [] { return std::make_shared<CountingLoader>(); });
  RecordingSections sections;
  SetPrintFonts(sections);
  QStringList expected;
  // The name comes from CountingLoader, but 134 is the default charset, because the loader sets
  // only Font.Name.
  for (int i = 0; i <= 9; ++i) expected << QString("%1:仿宋:134").arg(i);
  EXPECT_EQ(sections.header, expected);
  EXPECT_EQ(sections.footer, expected);

  // Without a loader both values fall back to the suite's 宋体 and 134.
  ScopedComponent none(progid::kFrmResLoader,
                       []() -> ComponentPtr { throw ComponentError("no resources"); });
  RecordingSections fallback;
  SetPrintFonts(fallback);
  // Checking the first header and the last footer covers both ends of the ten sections.
  EXPECT_EQ(fallback.header.first(), "0:宋体:134");
  EXPECT_EQ(fallback.footer.last(), "9:宋体:134");
}

// A log whose switch and behaviour a test chooses; it also clobbers the caller's error
// when it fails, as a failing call does.
class ScriptedLog : public LogComponent {
 public:
  // Counts IsEnabled calls so a test can prove the first answer is remembered. These fields are
  // static, so SetUp resets them.
  static inline int enabledAsked = 0;
  static inline bool enabled = true;
  static inline bool failEnd = false;
  bool IsEnabled() override {
    ++enabledAsked;
    return enabled;
  }
  // A nonzero handle, unlike the 0 that LogStart returns when logging is off.
  qint32 LogStart(const QString&) override { return 41; }
  void LogEnd(qint32, qint32) override {
    if (failEnd) {
      CurrentError() = ErrorRecord{57, "log file is locked", 0, "", "ZlLogMsg.Log"};
      throw ComponentError("log file is locked");
    }
  }
};

class OpLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetOpLog();
    ClearCurrentError();
    ScriptedLog::enabledAsked = 0;
    ScriptedLog::enabled = true;
    ScriptedLog::failEnd = false;
  }
  void TearDown() override {
    ResetOpLog();
    ClearCurrentError();
  }
  ScopedComponent log{progid::kLog, [] { return std::make_shared<ScriptedLog>(); }};
};

TEST_F(OpLogTest, ADisabledLogIsNeverAskedAgain) {
  ScriptedLog::enabled = false;
  EXPECT_EQ(LogStart("TarnStockQuery.BrowseBase.tvwBase_NodeClick"), 0);
  EXPECT_EQ(LogStart("TarnStockQuery.BaseDetail.LoadData"), 0);
  LogEnd(0, 1);
  // Two LogStart calls and one LogEnd asked IsEnabled just once.
  EXPECT_EQ(ScriptedLog::enabledAsked, 1);
  ScriptedLog::enabled = true;
  EXPECT_EQ(LogStart("again"), 0) << "dropped for good";
}

TEST_F(OpLogTest, AnEnabledLogHandsOutItsHandles) {
  EXPECT_EQ(LogStart("TarnStockQuery.BrowseBase.tvwBase_NodeClick"), 41);
}

TEST_F(OpLogTest, AMissingLogComponentMeansNoLogging) {
  // A factory that throws stands for an absent component: LogStart returns 0 and LogEnd(0, 0) must
  // not throw.
  ScopedComponent missing(progid::kLog, []() -> ComponentPtr { throw ComponentError("absent"); });
  EXPECT_EQ(LogStart("x"), 0);
  LogEnd(0, 0);
}

TEST_F(OpLogTest, TheCallersPendingErrorSurvivesAFailingLog) {
  ScriptedLog::failEnd = true;
  const qint32 handle = LogStart("TarnStockQuery.BaseDetail.LoadData");
  // Both a pending error and an empty record must come out of LogEnd unchanged, even though
  // ScriptedLog writes error 57 and throws inside it.
  const ErrorRecord pending{3021, "没有当前记录", 0, "", "TarnStockQuery.BaseDetail"};

  struct Case {
    ErrorRecord before;
  } cases[] = {{pending}, {ErrorRecord{}}};
  for (const Case& c : cases) {
    CurrentError() = c.before;
    LogEnd(handle, 5);
    EXPECT_EQ(CurrentError(), c.before) << c.before.number;
  }

  // An exception being handled by the caller is the one it rethrows after the log.
  try {
    // LogEnd runs inside the catch block, so its own failure must not replace the exception that
    // the bare throw rethrows.
    try {
      throw std::runtime_error("conversion failed in row 12");
    } catch (const std::exception&) {
      LogEnd(handle, 5);
      throw;
    }
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "conversion failed in row 12");
  }
}

}  // namespace
}  // namespace tsq
