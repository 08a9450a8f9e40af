#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

struct sqlite3;

namespace tsq::demo {

// Size and seed of a demo account set. The same options always give the same database.
struct DemoOptions {
  quint32 seed = 1;
  int materials = 400;      // at least kMinMaterials
  int billEntries = 50000;  // stock bill lines, 0 or more
  bool overwrite = false;   // replace an existing file
};

inline constexpr int kMinMaterials = 20;
inline constexpr int kMaxMaterials = 1000000;
inline constexpr int kMaxBillEntries = 50000000;

// What a generation produced, for the command line and the benchmark.
struct DemoSummary {
  int materials = 0;
  int stocks = 0;
  int bills = 0;
  int billEntries = 0;
  int purchaseOrders = 0;
  int salesOrders = 0;
  int inventoryRows = 0;
  QStringList extraScripts;  // data scripts of other parts run after the demo rows
};

// Creates the demo database at `path`: the schema, a Chinese manufacturing and trading company
// with materials, stocks, users and rights, opening balances, stock bills and orders, the
// current stock rebuilt from them, and then every other data script "*-sqlite.sql" of the
// resources in name order. The file appears only when everything succeeded (it is written
// beside the target and renamed at the end). Throws DbError naming what was wrong: invalid
// options, an existing file without `overwrite`, a folder that cannot be written.
DemoSummary CreateDemoDatabase(const QString& path, const DemoOptions& options = DemoOptions());

// Checks the options; throws DbError with a readable message.
void ValidateDemoOptions(const DemoOptions& options);

// The text of a data script of the resources (":/data/<name>"); throws DbError if missing.
QString DataScript(const QString& name);

// The resource data scripts "*-sqlite.sql" other than the schema, in name order.
QStringList ExtraSqliteScripts();

// Runs every statement of a script on an open connection. Throws DbError naming the script.
void RunScript(sqlite3* db, const QString& script, const QString& scriptName);

}  // namespace tsq::demo
