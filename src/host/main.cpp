#include <QApplication>
#include <QTextStream>
#include <cstdio>

#include "host/Commands.h"

namespace tsq::host {

namespace {
std::vector<Command>& registry() {
  static std::vector<Command> commands;
  return commands;
}
}  // namespace

void RegisterCommand(Command command) { registry().push_back(std::move(command)); }
const std::vector<Command>& Commands() { return registry(); }

}  // namespace tsq::host

namespace {

void printUsage(QTextStream& out) {
  out << "usage: stockquery <command> [options]\n\ncommands:\n";
  for (const auto& command : tsq::host::Commands()) out << "  " << command.usage << "\n";
}

const tsq::host::Command* find(const QString& name) {
  for (const auto& command : tsq::host::Commands())
    if (command.name == name) return &command;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  // Command-line work needs no display; windows are opened by the commands that need them.
  QApplication app(argc, argv);
  QApplication::setOrganizationName("Tarn");
  QApplication::setApplicationName("TarnStockQuery");
  QStringList args = QApplication::arguments().mid(1);
  QTextStream err(stderr);
  QString name = args.isEmpty() ? QStringLiteral("host") : args.takeFirst();
  if (name == "--help" || name == "-h" || name == "help") {
    QTextStream out(stdout);
    printUsage(out);
    return 0;
  }
  const tsq::host::Command* command = find(name);
  if (!command) {
    err << "stockquery: unknown command '" << name << "'\n";
    printUsage(err);
    return 2;
  }
  return command->run(args);
}
