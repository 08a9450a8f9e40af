#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace tsq {
class AppConnection;
}

namespace tsq::demo {

struct CopySummary {
  int tables = 0;       // tables that received rows
  qint64 rows = 0;      // rows copied
  QStringList skipped;  // tables of the file that the target lacks or that already had rows
};

// Copies the rows of every table of an embedded database file into the tables of the same
// name and columns on `target`, as INSERT batches of literal values. A table the target
// lacks, or one that already holds rows (filled by a schema script), is left alone and
// named in `skipped`. `progress` hears one line per table. Throws DbError naming the table.
CopySummary CopyDatabaseRows(AppConnection& target, const QString& sqlitePath,
                             const std::function<void(const QString&)>& progress = {});

// The SQL Server scripts of the resources: the schema first, then the other
// "*-sqlserver.sql" scripts in name order.
QStringList SqlServerScripts();

// Runs a SQL Server script on the connection, batch by batch (batches end at lines that
// hold only GO). Throws DbError naming the script.
void RunServerScript(AppConnection& server, const QString& script, const QString& scriptName);

// Makes an empty SQL Server database a demo account set: the schema scripts, then the rows
// of the embedded demo database at `sqlitePath` (made by CreateDemoDatabase). Refuses a
// server that is not SQL Server and a database that already holds tables.
CopySummary FillServerDatabase(AppConnection& server, const QString& sqlitePath,
                               const std::function<void(const QString&)>& progress = {});

}  // namespace tsq::demo
