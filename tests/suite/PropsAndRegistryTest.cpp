/*
 * Tests the property-string helpers and the component registry. PropsValue reads
 * semicolon-separated name=value pairs: names ignore case, spaces around names and values are
 * trimmed, and braces quote a value, with a doubled closing brace inside. MakePropsString writes
 * pairs that PropsValue reads back, and PropsFindPlain is a looser first-match reading. The
 * registry creates components by a name that ignores case. A ScopedComponent registration stacks
 * over an earlier one and is undone when it leaves scope, and a factory that throws surfaces as a
 * ComponentError. ShareProps objects all see one store keyed by a number and a property name.
 */
#include <gtest/gtest.h>

#include "suite/PropsString.h"
#include "suite/SuiteComponents.h"

namespace tsq {
namespace {

TEST(PropsString, ReadsNamedPairs) {
  struct Case {
    QString text, name, value;  // value null: the name does not occur
  } cases[] = {
      {"UserID=2;DBPath=/srv/a.db;AcctName=演示;Language=chs;", "DBPath", "/srv/a.db"},
      {"UserID=2;DBPath=/srv/a.db", "dbpath", "/srv/a.db"},
      {" UserID = 2 ;DBPath=x;", "UserID", "2"},
      {"HostUserID=9;UserID=2;", "UserID", "2"},
      {"DBPath={DRIVER=FreeTDS;SERVER=db1};UserID=3;", "DBPath", "DRIVER=FreeTDS;SERVER=db1"},
      {"DBPath={a}}b};UserID=3;", "UserID", "3"},
      {"DBPath={a}}b};UserID=3;", "DBPath", "a}b"},
      {"UserID=;", "UserID", ""},
      {";;junk;UserID=4", "UserID", "4"},
      {"UserID=2;", "DBPath", QString()},
      {"", "UserID", QString()},
  };
  // Null and empty are checked apart because QString's == treats a null and an empty string as
  // equal, so "UserID=;" must give empty, not null.
  for (const Case& c : cases) {
    const QString got = PropsValue(c.text, c.name);
    EXPECT_EQ(got.isNull(), c.value.isNull()) << c.text.toStdString();
    EXPECT_EQ(got, c.value) << c.text.toStdString();
  }
  // An opening brace with no closing brace throws instead of reading the rest of the text as the
  // value.
  EXPECT_THROW(PropsValue("DBPath={DRIVER=x;UserID=2;", "UserID"), std::invalid_argument);
}

TEST(PropsString, WritesWhatItReadsBack) {
  const PropsPairs pairs{{"UserID", "12"},
                         {"DBPath", "DRIVER={FreeTDS};SERVER=db1;DATABASE=ais"},
                         {"AcctName", " 带空格的账套 "},
                         {"Language", "chs"}};
  const QString text = MakePropsString(pairs);
  // The round trip covers values holding semicolons, braces, an equals sign and edge spaces.
  for (const auto& [name, value] : pairs) EXPECT_EQ(PropsValue(text, name), value);
  // Plain values are written bare, in the given order, and each pair ends with a semicolon.
  EXPECT_EQ(MakePropsString({{"UserID", "2"}, {"Language", "chs"}}), "UserID=2;Language=chs;");
}

TEST(PropsString, ThePlainReadingFindsTheFirstOccurrence) {
  EXPECT_EQ(PropsFindPlain("UserID=2;Language=cht", "language"), "cht");
  // Unlike PropsValue, the plain reading also matches the name inside HostUserID, so it returns 9.
  // A missing name gives an empty string.
  EXPECT_EQ(PropsFindPlain("HostUserID=9;UserID=2;", "UserID"), "9");
  EXPECT_EQ(PropsFindPlain("UserID=2;", "Language"), "");
}

// The label lets the test tell which registered factory made an object.
class Marker : public Component {
 public:
  explicit Marker(QString text) : name(std::move(text)) {}
  QString name;
};

TEST(ComponentRegistry, CreatesByNameAndLetsAnotherImplementationStandIn) {
  EXPECT_NE(std::dynamic_pointer_cast<SecurityInfo>(CreateComponent("TarnEBSBase.SecurityInfo")),
            nullptr);
  EXPECT_NE(CreateComponentAs<GLData>("tarnebcglview.gldata"), nullptr) << "names ignore case";
  EXPECT_NE(Factory().CreateObjectAs<ShareProps>(progid::kShareProps), nullptr);
  try {
    CreateComponent("TarnNo.SuchThing");
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_TRUE(e.message().contains("TarnNo.SuchThing"));
  }
  // Creating a registered component as a type it is not throws; it does not return null.
  EXPECT_THROW(CreateComponentAs<GLData>(progid::kSecurityInfo), ComponentError);
  {
    // The inner registration uses a name in different case and still shadows this one. Leaving its
    // scope brings back "outer", and leaving both scopes leaves the name unregistered.
    ScopedComponent outer("Test.Marker", [] { return std::make_shared<Marker>("outer"); });
    {
      ScopedComponent inner("TEST.MARKER", [] { return std::make_shared<Marker>("inner"); });
      EXPECT_EQ(CreateComponentAs<Marker>("Test.Marker")->name, "inner");
    }
    EXPECT_EQ(CreateComponentAs<Marker>("Test.Marker")->name, "outer");
  }
  EXPECT_FALSE(IsComponentRegistered("Test.Marker"));
  // The factory's own exception text is carried into the ComponentError together with the
  // component name.
  ScopedComponent failing("Test.Marker",
                          []() -> ComponentPtr { throw std::runtime_error("boom"); });
  try {
    CreateComponent("Test.Marker");
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_TRUE(e.message().contains("Test.Marker"));
    EXPECT_TRUE(e.message().contains("boom"));
  }
}

// a and b are separate objects over one store. The property name ignores case, another number
// finds nothing, and setting a null QVariant removes the value.
TEST(SharedProperties, AreSharedByEveryObjectButKeptPerProcess) {
  auto a = CreateComponentAs<ShareProps>(progid::kShareProps);
  auto b = CreateComponentAs<ShareProps>(progid::kShareProps);
  a->SetProperty(4711, "PropsString", "UserID=2;");
  EXPECT_EQ(b->GetProperty(4711, "propsstring").toString(), "UserID=2;");
  EXPECT_FALSE(b->GetProperty(4712, "PropsString").isValid());
  a->SetProperty(4711, "PropsString", QVariant());
  EXPECT_FALSE(b->GetProperty(4711, "PropsString").isValid());
}

}  // namespace
}  // namespace tsq
