#include "host/ProgramRun.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace tsq::test {

namespace {
QString shellQuoted(const QString& text) {
  return QLatin1Char('\'') + QString(text).replace("'", "'\\''") + QLatin1Char('\'');
}
}  // namespace

QString ProgramPath() { return QStringLiteral(TSQ_STOCKQUERY); }
QString SourceDir() { return QStringLiteral(TSQ_SOURCE_DIR); }

ProgramRun RunProgram(const QStringList& args, const RunOptions& options) {
  QStringList quoted;
  for (const QString& word : options.wrapper) quoted << shellQuoted(word);
  quoted << shellQuoted(ProgramPath());
  for (const QString& arg : args) quoted << shellQuoted(arg);
  QString script = options.shellPrefix + QStringLiteral(" exec ") + quoted.join(' ');
  if (!options.stdoutTo.isEmpty()) script += QStringLiteral(" > ") + shellQuoted(options.stdoutTo);
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // No display: the program must behave as on a server or in CI.
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.remove("QT_QPA_PLATFORM");
  env.remove("TSQ_NO_DISPLAY");
  process.setProcessEnvironment(env);
  if (!options.workingDir.isEmpty()) process.setWorkingDirectory(options.workingDir);
  process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
  ProgramRun run;
  if (!process.waitForStarted()) return run;
  if (!options.input.isEmpty()) process.write(options.input);
  process.closeWriteChannel();
  run.finished = process.waitForFinished(options.timeoutMs);
  if (!run.finished) {
    process.kill();
    process.waitForFinished();
  }
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = process.readAllStandardOutput();
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

}  // namespace tsq::test
