#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tsq::test {

// One run of the built `stockquery` program, as a person without a display starts it.
struct ProgramRun {
  int exitCode = -1;
  bool finished = false;  // false: it did not end within the time given (it hung)
  QByteArray out;
  QString err;
};

struct RunOptions {
  // Shell text put before the program (limits, a redirection target for standard output
  // given as "> FILE" in `stdoutTo`).
  QString shellPrefix;
  QString stdoutTo;
  QByteArray input;
  // A program the run goes through (setpriv ..., env ...), put before ours.
  QStringList wrapper;
  QString workingDir;
  int timeoutMs = 120000;
};

ProgramRun RunProgram(const QStringList& args, const RunOptions& options = {});

// The program's path, and the source tree's root.
QString ProgramPath();
QString SourceDir();

}  // namespace tsq::test
