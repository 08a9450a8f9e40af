#pragma once

#include <QString>

namespace tsq::test {

// A small demo database (80 materials, 3000 stock bill lines, seed 1), created once per test
// program in a temporary folder that lives until the program ends. Tests that only read may
// open it directly; a test that writes takes its own copy with CopyDemoDatabase.
// Throws tsq::DbError if the database cannot be created.
const QString& DemoDatabasePath();

// Copies the shared demo database to `targetPath` (which must not exist) and returns it.
QString CopyDemoDatabase(const QString& targetPath);

}  // namespace tsq::test
