#include "OdbcFixture.h"

#include <dlfcn.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace tsq::test {

QString SqliteOdbcDriverLibrary() {
  for (const char* dir : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc",
                          "/usr/lib/odbc", "/usr/lib64/odbc", "/usr/local/lib/odbc"}) {
    const QString path = QDir(QString::fromLatin1(dir)).filePath("libsqlite3odbc.so");
    if (QFileInfo::exists(path)) return path;
  }
  return QString();
}

namespace {
QTemporaryDir& iniDir() {
  static QTemporaryDir dir;
  return dir;
}
}  // namespace

QString DsnDatabasePath() { return iniDir().filePath("dsn.db"); }
QString DemoDsnDatabasePath() { return iniDir().filePath("demo.db"); }
QString SqliteExtensionPath() { return QStringLiteral(TSQ_SQLITE_EXTENSION); }

bool RegisterSqliteOdbc() {
  static const bool ok = [] {
    const QString library = SqliteOdbcDriverLibrary();
    if (library.isEmpty() || !iniDir().isValid()) return false;
    // The driver loads the installer library to read a data source's settings and unloads
    // it again, leaving that library's settings cache unreachable, which the leak check
    // reports. Kept loaded (as a program that reads its settings itself keeps it), the
    // cache stays reachable.
    dlopen(library.toUtf8().constData(), RTLD_NOW | RTLD_NODELETE);
    dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
    QFile inst(iniDir().filePath("odbcinst.ini"));
    if (!inst.open(QIODevice::WriteOnly)) return false;
    inst.write(
        QStringLiteral("[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=%1\nDontDLClose=1\n\n")
            .arg(library)
            .toUtf8());
    inst.close();
    QFile ini(iniDir().filePath("odbc.ini"));
    if (!ini.open(QIODevice::WriteOnly)) return false;
    ini.write(QStringLiteral("[TsqOdbcTest]\nDriver=SQLite3\nDatabase=%1\n\n"
                             "[TsqDemo]\nDriver=SQLite3\nDatabase=%2\nLoadExt=%3\n\n")
                  .arg(DsnDatabasePath(), DemoDsnDatabasePath(), SqliteExtensionPath())
                  .toUtf8());
    ini.close();
    qputenv("ODBCSYSINI", iniDir().path().toUtf8());
    qputenv("ODBCINI", iniDir().filePath("odbc.ini").toUtf8());
    return true;
  }();
  return ok;
}

}  // namespace tsq::test
