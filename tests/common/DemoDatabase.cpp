/*
 * Builds the shared demo database once and hands out its path or a copy. The function-local
 * statics keep the temporary folder alive until the program ends.
 */
#include "common/DemoDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "db/DbError.h"
#include "db/demo/DemoDatabase.h"

namespace tsq::test {

const QString& DemoDatabasePath() {
  static std::unique_ptr<QTemporaryDir> folder;
  static QString path;
  // An empty path means the database is not built yet. The path is set only after creation
  // succeeds, so a throw leaves the next call to try again.
  if (path.isEmpty()) {
    folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/tsq-demo-XXXXXX");
    if (!folder->isValid()) throw DbError("cannot create a temporary folder for the demo database");
    tsq::demo::DemoOptions options;
    options.seed = 1;
    options.materials = 80;
    options.billEntries = 3000;
    QString target = folder->filePath("demo.db");
    tsq::demo::CreateDemoDatabase(target, options);
    path = target;
  }
  return path;
}

QString CopyDemoDatabase(const QString& targetPath) {
  if (!QFile::copy(DemoDatabasePath(), targetPath))
    throw DbError("cannot copy the demo database to " + targetPath);
  return targetPath;
}

}  // namespace tsq::test
