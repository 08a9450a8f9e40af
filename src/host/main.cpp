#include <strings.h>
#include <unistd.h>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <memory>

#include "balances/BackgroundRebuild.h"
#include "base/CheckedOutput.h"
#include "base/MessageText.h"
#include "host/Commands.h"
#include "suite/prompt/HeadlessPrompts.h"

namespace {

void printUsage(QTextStream& out) {
  out << "usage: stockquery <command> [options]\n\ncommands:\n";
  for (const auto& command : tsq::host::Commands()) out << "  " << command.usage << "\n";
}

// The smallest application the command needs: a report written as CSV starts no font or
// window system, which is most of what a short command costs.
std::unique_ptr<QCoreApplication> makeApplication(tsq::host::AppKind kind, int& argc, char** argv) {
  switch (kind) {
    case tsq::host::AppKind::Core:
      return std::make_unique<QCoreApplication>(argc, argv);
    case tsq::host::AppKind::Gui:
      return std::make_unique<QGuiApplication>(argc, argv);
    case tsq::host::AppKind::Widgets:
      break;
  }
  return std::make_unique<QApplication>(argc, argv);
}

// What --help says beyond the commands.
void printRights(QTextStream& out) {
  out << "\nrights: --user ID takes whatever id is typed, and the commands that show or write a\n"
         "report's rows ask that user's rights as the windows do (the query right; the export\n"
         "right for csv, json and xlsx; the print right for pdf; --filter for administrators).\n"
         "They keep honest users from mistakes; they are no boundary: exec runs any batch. What\n"
         "protects the data is the database file's permissions, and on SQL Server the login's\n"
         "grants (docs/sqlserver.md).\n";
}

// The process list shows every user the arguments of a running program: a password given in
// a connection string is blotted out of them once the program has its own copy.
void hidePasswordsInArguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    char* arg = argv[i];
    for (char* at = arg; *at; ++at) {
      const bool pwd = strncasecmp(at, "PWD=", 4) == 0;
      const bool password = strncasecmp(at, "Password=", 9) == 0;
      if ((!pwd && !password) || (at != arg && at[-1] != ';' && at[-1] != ' ')) continue;
      char* value = at + (pwd ? 4 : 9);
      const bool braced = *value == '{';
      for (; *value && (braced || *value != ';'); ++value) *value = '*';
      at = value - 1;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit (ulimit -f) would kill the program in the middle of a write with no
  // word; ignored, the write fails with EFBIG and the writer says which file was too large.
  std::signal(SIGXFSZ, SIG_IGN);
  // Every date a command reads or shows passes the C library's local time, which looks at the
  // system's zone file again for each value while TZ is unset; naming that same zone once
  // makes a long export or picking list several times faster and changes no date.
  if (qEnvironmentVariableIsEmpty("TZ")) {
    qputenv("TZ", ":/etc/localtime");
    tzset();
  }
  // The command and its arguments, read as QCoreApplication::arguments() reads them, before
  // the application is made: the command decides which one it needs.
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  // The commands read this copy; the process list shows argv, so a password goes from it
  // before anything else runs (choosing the application already reads the connection).
  hidePasswordsInArguments(argc, argv);
  QString name = args.isEmpty() ? QStringLiteral("host") : args.takeFirst();
  const tsq::host::Command* command = tsq::host::FindCommand(name);
  const tsq::host::AppKind kind = !command         ? tsq::host::AppKind::Core
                                  : command->needs ? command->needs(args)
                                                   : tsq::host::AppKind::Widgets;
  if (kind != tsq::host::AppKind::Core) {
    // Command-line work needs no display. Without one, Qt runs offscreen so that reports,
    // exports and screenshots still work; TSQ_NO_DISPLAY tells the commands that open
    // windows that nobody could see them.
    const bool haveDisplay = qEnvironmentVariableIsSet("DISPLAY") ||
                             qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
                             qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    if (!haveDisplay) {
      qputenv("QT_QPA_PLATFORM", "offscreen");
      qputenv("TSQ_NO_DISPLAY", "1");
    }
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
      // Qt warns on every start without a runtime folder; give it a private one.
      const QByteArray runtime =
          QDir::tempPath().toUtf8() + "/tsq-runtime-" + QByteArray::number(getuid());
      QDir().mkpath(QString::fromUtf8(runtime));
      QFile::setPermissions(QString::fromUtf8(runtime),
                            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
      qputenv("XDG_RUNTIME_DIR", runtime);
    }
  }
  const std::unique_ptr<QCoreApplication> app = makeApplication(kind, argc, argv);
  QCoreApplication::setOrganizationName("Tarn");
  QCoreApplication::setApplicationName("TarnStockQuery");
  // A report that finds month-end balances stale rebuilds them meanwhile on a connection of
  // its own; the program waits for that at its end.
  tsq::balances::KeepBalancesInBackground();
  QTextStream err(stderr);
  if (name == "--help" || name == "-h" || name == "help") {
    QString usage;
    QTextStream text(&usage);
    printUsage(text);
    printRights(text);
    text.flush();
    try {
      tsq::CheckedOutput::Print(usage);
    } catch (const tsq::OutputError& e) {
      err << "stockquery: " << e.message() << "\n";
      return 1;
    }
    return 0;
  }
  if (!command) {
    err << "stockquery: unknown command '" << tsq::CutForMessage(name) << "'\n";
    printUsage(err);
    return 2;
  }
  if (command->showsWindows) return command->run(args);
  tsq::ScopedHeadlessPrompts unattended;
  const int status = command->run(args);
  if (status == 0 && !unattended.Said().isEmpty()) return 1;
  return status;
}
