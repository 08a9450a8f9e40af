/*
 * Runs an external Python reader script on an exported file and returns the JSON object it prints
 * on standard output. Any failure yields an empty object and, when error is non-null, a reason.
 */
#include "common/ExportReader.h"

#include <QJsonDocument>
#include <QProcess>

namespace tsq::test {

QJsonObject ReadExportedFile(const QString& kind, const QString& path, QString* error) {
  const QString script =
      QString::fromLocal8Bit(qgetenv("TSQ_TEST_DATA")) + QStringLiteral("/common/read_export.py");
  QProcess reader;
  // The system's Python, where scripts/setup.sh installs python3-openpyxl.
  reader.start(QStringLiteral("/usr/bin/python3"), {script, kind, path});
  // A two-minute timeout, a crash or a nonzero exit code all count as failure, and standard error
  // goes into the message.
  if (!reader.waitForFinished(120000) || reader.exitStatus() != QProcess::NormalExit ||
      reader.exitCode() != 0) {
    if (error)
      *error = QStringLiteral("reader failed: %1 %2")
                   .arg(reader.errorString(), QString::fromUtf8(reader.readAllStandardError()));
    return {};
  }
  QJsonParseError parse;
  const QJsonDocument doc = QJsonDocument::fromJson(reader.readAllStandardOutput(), &parse);
  if (!doc.isObject()) {
    if (error) *error = QStringLiteral("reader output is not JSON: %1").arg(parse.errorString());
    return {};
  }
  return doc.object();
}

}  // namespace tsq::test
