// stockquery [host] [--db FILE] [--user ID] [--screenshot FILE.png [--window host|stock|avail]]:
// the demo host window. Without a display it says so and prints the default stock report.
#include <QApplication>
#include <QTextStream>
#include <QTimer>

#include "filter/FilterReportPath.h"
#include "filter/LoginLookups.h"
#include "filter/frmAvailFilter.h"
#include "filter/frmFilter.h"
#include "host/ArgParser.h"
#include "host/Commands.h"
#include "host/host/HostWindow.h"
#include "select/SelectionWindowPath.h"

namespace {

// The program switches to the offscreen platform when there is no display (main.cpp);
// a window opened there could never be seen or closed, so the host prints instead.
bool headless() {
  return qEnvironmentVariableIsSet("TSQ_NO_DISPLAY") || qgetenv("QT_QPA_PLATFORM") == "offscreen";
}

int printDefaultReport(const QString& database, const QString& user, QTextStream& err) {
  for (const auto& command : tsq::host::Commands())
    if (command.name == "report")
      return command.run(
          {"--db", database, "--query", "stock", "--user", user, "--format", "table"});
  err << "stockquery: the report command is not part of this build\n";
  return 1;
}

bool saveShot(QWidget& window, const QString& file, QTextStream& err) {
  window.show();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  if (!window.grab().save(file)) {
    err << "stockquery host: cannot write " << file << "\n";
    return false;
  }
  return true;
}

int runHost(const QStringList& args) {
  QTextStream out(stdout);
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
    out << "stockquery: there is no display (DISPLAY and WAYLAND_DISPLAY are not set), so the "
           "demo host window cannot open.\nThe default stock report of "
        << database << " follows.\n\n";
    out.flush();
    return printDefaultReport(database, user, err);
  }

  tsq::InstallFilterWindows();
  tsq::InstallSelectWindows();
  tsq::host::HostWindow window(database, userId);
  if (!screenshot) {
    window.show();
    return QApplication::exec();
  }
  const QString file = parser.value("screenshot");
  if (shown == "host") return saveShot(window, file, err) ? 0 : 1;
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
  return saveShot(*dialog, file, err) ? 0 : 1;
}

tsq::host::CommandRegistration reg(
    {"host",
     "host [--db FILE] [--user ID] [--screenshot FILE.png [--window host|stock|avail]]   demo "
     "host window (the default command)",
     runHost});

}  // namespace
