#pragma once

#include <QString>

namespace tsq::test {

// The SQLite ODBC driver registered for this test program only: an odbcinst.ini naming it
// "SQLite3" and an odbc.ini with the data source "TsqOdbcTest" (database file
// DsnDatabasePath()), in a temporary folder that ODBCSYSINI and ODBCINI point at. A machine
// set up by scripts/setup.sh needs nothing else. Empty when the driver's library is not
// installed.
QString SqliteOdbcDriverLibrary();
// Sets the environment up once; false when the driver is missing.
bool RegisterSqliteOdbc();
QString DsnDatabasePath();
// The data source "TsqDemo": this file, opened with the dialect's SQLite extension loaded
// (the driver's LoadExt), so that the demo database's collation is known. A test copies the
// demo database there first.
QString DemoDsnDatabasePath();
QString SqliteExtensionPath();

}  // namespace tsq::test
