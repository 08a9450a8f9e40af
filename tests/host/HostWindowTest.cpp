// The demo host never acts as another user than the one asked for, and after a database
// fails to open it offers nothing that cannot work and shows nothing of the previous one.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "common/DemoDatabase.h"
#include "common/TestSupport.h"
#include "host/host/HostWindow.h"
#include "suite/prompt/PromptService.h"

namespace tsq {
namespace {

const char* kNeedLogin[] = {"cmdShow", "cmdShowAvail", "cmdGetQty", "cmdSignQtyLimited"};

template <typename T>
T* Child(QWidget& w, const char* name) {
  T* child = w.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

TEST(HostWindow, AnUnknownUserIsRefusedNotReplaced) {
  ScopedScriptedPrompts prompts;
  host::HostWindow window(test::DemoDatabasePath(), 99);
  const QString login = Child<QLabel>(window, "lblLogin")->text();
  EXPECT_TRUE(login.contains("用户 99")) << login.toStdString();
  EXPECT_FALSE(login.contains("已登录")) << login.toStdString();
  EXPECT_EQ(Child<QComboBox>(window, "cmbUser")->currentIndex(), -1);
  for (const char* name : kNeedLogin) EXPECT_FALSE(Child<QPushButton>(window, name)->isEnabled());
}

TEST(HostWindow, ADatabaseThatFailsToOpenDisablesWhatNeedsItAndClearsOldAnswers) {
  ScopedScriptedPrompts prompts;
  test::ScratchDir dir;
  host::HostWindow window(test::DemoDatabasePath(), 1);
  for (const char* name : kNeedLogin) EXPECT_TRUE(Child<QPushButton>(window, name)->isEnabled());
  Child<QLineEdit>(window, "txtStock")->setText("01.01");
  Child<QLineEdit>(window, "txtItem")->setText("1.01.001.001");
  Child<QPushButton>(window, "cmdGetQty")->click();
  Child<QPushButton>(window, "cmdSignQtyLimited")->click();
  ASSERT_FALSE(Child<QLabel>(window, "lblQty")->text().isEmpty());
  ASSERT_FALSE(Child<QLabel>(window, "lblLimited")->text().isEmpty());

  prompts->QueueFile(dir.path("missing.db"));
  Child<QPushButton>(window, "cmdDatabase")->click();
  const QString login = Child<QLabel>(window, "lblLogin")->text();
  EXPECT_TRUE(login.contains("数据库不能打开")) << login.toStdString();
  EXPECT_TRUE(login.contains("missing.db")) << login.toStdString();
  for (const char* name : kNeedLogin) EXPECT_FALSE(Child<QPushButton>(window, name)->isEnabled());
  EXPECT_TRUE(Child<QLabel>(window, "lblQty")->text().isEmpty());
  EXPECT_TRUE(Child<QLabel>(window, "lblLimited")->text().isEmpty());
  EXPECT_EQ(Child<QTableWidget>(window, "tblRows")->rowCount(), 0);
  EXPECT_EQ(Child<QLabel>(window, "lblOK")->text(), "OK = False");

  // A good database again brings everything back.
  prompts->QueueFile(test::DemoDatabasePath());
  Child<QPushButton>(window, "cmdDatabase")->click();
  for (const char* name : kNeedLogin) EXPECT_TRUE(Child<QPushButton>(window, name)->isEnabled());
  EXPECT_TRUE(Child<QLabel>(window, "lblLogin")->text().startsWith("已登录"));
}

}  // namespace
}  // namespace tsq
