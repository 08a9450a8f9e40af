#include <gtest/gtest.h>

#include <stdexcept>

#include "db/odbc/ConnectionString.h"

namespace tsq::odbc {
namespace {

TEST(ConnectionString, PasswordsAreMaskedInEveryForm) {
  struct Case {
    const char* text;
    const char* masked;
  };
  const Case cases[] = {
      {"DSN=ais;UID=sa;PWD=secret", "DSN=ais;UID=sa;PWD=***;"},
      {"Driver=FreeTDS;Server=db1;pwd={se;cr}}et};Database=x",
       "Driver=FreeTDS;Server=db1;pwd=***;Database=x;"},
      {"DSN=ais;Password=secret;", "DSN=ais;Password=***;"},
      {"DSN=ais;UID=sa", "DSN=ais;UID=sa"},  // nothing to mask: unchanged
      {"DSN=ais; PWD = secret ;X=1", "DSN=ais;PWD=***;X=1;"},
      // Unreadable: everything after the key goes.
      {"DSN=ais;PWD={secret;UID=sa", "DSN=ais;PWD=***"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const QString masked = MaskPasswords(QString::fromUtf8(c.text));
    EXPECT_EQ(masked, QString::fromUtf8(c.masked));
    EXPECT_FALSE(masked.contains("secret"));
  }
}

TEST(ConnectionString, ParsesBracesAndRoundTrips) {
  const ConnectionAttributes attributes =
      ParseConnectionString("Driver={ODBC Driver};Server=db1;PWD={a;b}}c};;Database=库存");
  ASSERT_EQ(attributes.size(), 4);
  EXPECT_EQ(AttributeValue(attributes, "driver"), "ODBC Driver");
  EXPECT_EQ(AttributeValue(attributes, "PWD"), "a;b}c");
  EXPECT_EQ(AttributeValue(attributes, "database"), QStringLiteral("库存"));
  EXPECT_TRUE(AttributeValue(attributes, "UID").isNull());
  EXPECT_EQ(ParseConnectionString(MakeConnectionString(attributes)), attributes);
  EXPECT_THROW(ParseConnectionString("PWD={open"), std::invalid_argument);
}

TEST(ConnectionString, TellsConnectionStringsFromPaths) {
  EXPECT_TRUE(LooksLikeConnectionString("DSN=ais"));
  EXPECT_TRUE(LooksLikeConnectionString(" driver = FreeTDS;Server=x"));
  EXPECT_TRUE(LooksLikeConnectionString("FILEDSN=/etc/x.dsn"));
  EXPECT_FALSE(LooksLikeConnectionString("/srv/acct/demo.db"));
  EXPECT_FALSE(LooksLikeConnectionString("DSN.db"));
  EXPECT_FALSE(LooksLikeConnectionString("data/a=b.db"));
  EXPECT_FALSE(LooksLikeConnectionString(""));
}

}  // namespace
}  // namespace tsq::odbc
