#include "db/sqlite/SqliteDialect.h"

#include <QString>
#include <sqlite3.h>

namespace tsq {

namespace {

// SQL Server's default collation: case-insensitive, and trailing blanks do not count.
int compareTsql(void*, int leftLength, const void* left, int rightLength, const void* right) {
  auto trimmedLength = [](const char* text, int length) {
    while (length > 0 && text[length - 1] == ' ') --length;
    return length;
  };
  const char* l = static_cast<const char*>(left);
  const char* r = static_cast<const char*>(right);
  QString a = QString::fromUtf8(l, trimmedLength(l, leftLength));
  QString b = QString::fromUtf8(r, trimmedLength(r, rightLength));
  return QString::compare(a, b, Qt::CaseInsensitive);
}

}  // namespace

void RegisterTsqlDialect(sqlite3* db) {
  sqlite3_create_collation(db, "TSQL", SQLITE_UTF8, nullptr, compareTsql);
}

}  // namespace tsq
