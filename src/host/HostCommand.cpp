// stockquery [host] [--db FILE] [--user ID] [--screenshot FILE.png [--window host|stock|avail]]:
// the demo host window. Without a display it says so and prints the default stock report.
#include <QApplication>
#include <QTextStream>
#include <QTimer>
#include <optional>

#include "base/CheckedOutput.h"
#include "entry/OpenLogin.h"
#include "filter/FilterReportPath.h"
#include "filter/LoginLookups.h"
#include "filter/frmAvailFilter.h"
#include "filter/frmFilter.h"
#include "host/ArgParser.h"
#include "host/Commands.h"
#include "host/WindowPicture.h"
#include "host/host/HostWindow.h"
#include "select/SelectionWindowPath.h"
#include "suite/prompt/HeadlessPrompts.h"

namespace {

// The program switches to the offscreen platform when there is no display (main.cpp);
// a window opened there could never be seen or closed, so the host prints instead.
bool headless() {
  return qEnvironmentVariableIsSet("TSQ_NO_DISPLAY") || qgetenv("QT_QPA_PLATFORM") == "offscreen";
}

// A summary, not thousands of rows scrolling past: the first rows, the count, the totals
// and how to get everything.
int printDefaultReport(const QString& database, const QString& user, QTextStream& err) {
  if (const tsq::host::Command* report = tsq::host::FindCommand("report"))
    return report->run(
        {"--db", database, "--query", "stock", "--user", user, "--format", "summary"});
  err << "stockquery: the report command is not part of this build\n";
  return 1;
}

// The picture of the window as it stands; none when the window had something to tell,
// which went to standard error instead.
bool saveShot(QWidget& window, const QString& file, const tsq::ScopedHeadlessPrompts& prompts,
              QTextStream& err) {
  window.show();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  if (!prompts.Said().isEmpty()) {
    err << "stockquery host: the window reported a problem; no picture was written\n";
    return false;
  }
  try {
    tsq::host::SaveWindowPicture(window, file);
  } catch (const tsq::OutputError& e) {
    err << "stockquery host: " << e.message() << "\n";
    return false;
  }
  return true;
}

int runHost(const QStringList& args) {
  QTextStream err(stderr);
  tsq::host::ArgParser parser({"db", "user", "screenshot", "window"}, {});
  try {
    parser.parse(args);
  } catch (const std::invalid_argument& e) {
    err << "stockquery host: " << e.what() << "\n";
    return 2;
  }
  const QString user = parser.value("user", "1");
  bool userOk = false;
  const int userId = user.toInt(&userOk);
  const QString shown = parser.value("window", "host");
  if (!userOk || !QStringList{"host", "stock", "avail"}.contains(shown)) {
    err << "usage: stockquery host [--db FILE] [--user ID] [--screenshot FILE.png "
           "[--window host|stock|avail]]\n";
    return 2;
  }
  QString database = parser.value("db");
  try {
    if (database.isEmpty()) database = tsq::host::EnsureDemoDatabase();
  } catch (const std::exception& e) {
    err << "stockquery host: the demo database cannot be created: " << e.what() << "\n";
    return 1;
  }
  const bool screenshot = parser.has("screenshot");
  if (headless() && !screenshot) {
    try {
      tsq::CheckedOutput::Print(
          QStringLiteral("stockquery: there is no display (DISPLAY and WAYLAND_DISPLAY are not "
                         "set), so the demo host window cannot open.\nA summary of the stock "
                         "report of %1 follows.\n\n")
              .arg(database));
    } catch (const tsq::OutputError& e) {
      err << "stockquery host: " << e.message() << "\n";
      return 1;
    }
    tsq::ScopedHeadlessPrompts unattended;
    const int status = printDefaultReport(database, user, err);
    return status == 0 && !unattended.Said().isEmpty() ? 1 : status;
  }
  // The database and the user are checked before any window opens: a file that is missing,
  // empty, locked or no database gets its real cause, and an unknown user is refused
  // rather than replaced by another.
  try {
    tsq::OpenLoginOnDatabase(database, user);
  } catch (const std::exception& e) {
    err << "stockquery host: " << e.what() << "\n";
    return 1;
  }

  // A picture is taken without anybody watching: nothing may wait for an answer.
  std::optional<tsq::ScopedHeadlessPrompts> unattended;
  if (screenshot) unattended.emplace();
  tsq::InstallFilterWindows();
  tsq::InstallSelectWindows();
  tsq::host::HostWindow window(database, userId);
  if (!screenshot) {
    window.show();
    return QApplication::exec();
  }
  const QString file = parser.value("screenshot");
  if (shown == "host") return saveShot(window, file, *unattended, err) ? 0 : 1;
  std::unique_ptr<tsq::FilterDialog> dialog;
  if (shown == "stock")
    dialog = std::make_unique<tsq::frmFilter>();
  else
    dialog = std::make_unique<tsq::frmAvailFilter>();
  dialog->setRptID(shown == "stock" ? 999 : 1125);
  try {
    dialog->Load();
  } catch (const std::exception& e) {
    err << "stockquery host: the filter dialog cannot load: " << e.what() << "\n";
    return 1;
  }
  return saveShot(*dialog, file, *unattended, err) ? 0 : 1;
}

tsq::host::CommandRegistration reg(
    {"host",
     "host [--db FILE] [--user ID] [--screenshot FILE.png [--window host|stock|avail]]   demo "
     "host window (the default command)",
     runHost, true});

}  // namespace
