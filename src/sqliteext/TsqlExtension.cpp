// The T-SQL dialect as a loadable SQLite extension: the TSQL collation that the embedded
// database's text columns are declared with, and the dialect's functions and aggregates, so
// that the standard sqlite3 shell or a graphical SQLite browser can open and query the file:
//   sqlite3 demo.db
//   sqlite> .load /path/to/tsql
// SQLite derives the entry point's name from the file name (tsql.so -> sqlite3_tsql_init).
//
// The extension calls the SQLite library it is linked with, the system's libsqlite3, which
// is also the library of the Debian shell and browsers; a program with SQLite built in would
// need the extension built against its own copy.
#include <sqlite3.h>

#include "db/sqlite/SqliteDialect.h"

extern "C" __attribute__((visibility("default"))) int sqlite3_tsql_init(sqlite3* db, char**,
                                                                        const void*) {
  tsq::RegisterTsqlDialect(db);
  return SQLITE_OK;
}
