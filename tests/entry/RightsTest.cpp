/*
 * Tests CheckRight and the current user against the demo database, logged in through ScopedLogin
 * as a given user. CheckRight asks the rights component, and each refusal is shown to the user
 * through the prompt service, which the login fixture records. A rights component that throws
 * counts as no right. A user missing from the database resolves to 0.
 */
#include <gtest/gtest.h>

#include "common/DemoDatabase.h"
#include "common/LoginFixture.h"
#include "entry/LoginContext.h"
#include "entry/Rights.h"
#include "suite/BuiltInComponents.h"
#include "suite/SuiteComponents.h"

namespace tsq {
namespace {

TEST(CheckRight, AsksOneRightsObjectAndTellsTheUserOfARefusal) {
  int made = 0;
  // Counts creations of the rights component; three checks must make only one.
  ScopedComponent counting(progid::kGLData, [&made] {
    ++made;
    return builtin::MakeGLData();
  });
  test::ScopedLogin login(test::DemoDatabasePath(), 2);
  EXPECT_TRUE(CheckRight(rights::kSubsystem, rights::kStockQuery, rights::kQuery));
  EXPECT_FALSE(CheckRight(rights::kSubsystem, rights::kStockQuery, rights::kExport));
  EXPECT_FALSE(CheckRight(rights::kSubsystem, rights::kStockQuery, rights::kPrint));
  EXPECT_EQ(made, 1);
  const auto& requests = login.prompts()->Requests();
  ASSERT_EQ(requests.size(), 2u);
  // Two refusals, each shown as an assistant prompt with the same text; the granted query shows
  // nothing.
  for (const auto& r : requests) {
    EXPECT_EQ(r.kind, PromptRequest::Kind::Assistant);
    EXPECT_EQ(r.text, "没有权限,请与系统管理员联系");
  }
}

TEST(CheckRight, AFailingRightsComponentMeansNoRight) {
  ScopedComponent failing(progid::kGLData,
                          []() -> ComponentPtr { throw ComponentError("rights store offline"); });
  test::ScopedLogin login(test::DemoDatabasePath(), 1);
  EXPECT_FALSE(CheckRight(rights::kSubsystem, rights::kStockQuery, rights::kQuery));
  EXPECT_EQ(login.prompts()->Texts(), QStringList({"没有权限,请与系统管理员联系"}));
}

// The login's user on the demo database, through the security component.
TEST(LoginOnDemo, CurrentUserIsTheLoginsUserWhenItExists) {
  for (int user : {1, 2, 3, 12, 21}) {
    test::ScopedLogin login(test::DemoDatabasePath(), user);
    EXPECT_EQ(GetCurrentUserID(), user);
  }
  // User 99 is not in the demo database, so the current user resolves to 0, which is not an
  // administrator.
  test::ScopedLogin unknown(test::DemoDatabasePath(), 99);
  EXPECT_EQ(GetCurrentUserID(), 0);
  EXPECT_FALSE(IsAdminUser());
}

// The administrator test's text ends in "= 1and t_Group.FGroupID = 1 ", which SQL Server
// reads as the number 1 followed by AND; the embedded database must read it the same way.
TEST(LoginOnDemo, AdministratorTestRunsOnTheEmbeddedDatabase) {
  struct Case {
    int user;
    bool admin;
  } cases[] = {{1, true}, {2, false}, {3, false}, {12, false}, {21, false}};
  for (const Case& c : cases) {
    test::ScopedLogin login(test::DemoDatabasePath(), c.user);
    EXPECT_EQ(IsAdminUser(), c.admin) << c.user;
  }
}

}  // namespace
}  // namespace tsq
