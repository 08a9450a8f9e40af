#pragma once

#include <QStringList>
#include <functional>

namespace tsq::host {

// A sub-command of the `stockquery` program. Each lives in its own file and registers
// itself, so adding one touches no shared table.
struct Command {
  QString name;
  QString usage;
  // Arguments after the command name; returns the exit status.
  std::function<int(const QStringList& args)> run;
};

void RegisterCommand(Command command);
const std::vector<Command>& Commands();
// The command of that name, or nullptr.
const Command* FindCommand(const QString& name);

struct CommandRegistration {
  explicit CommandRegistration(Command command) { RegisterCommand(std::move(command)); }
};

}  // namespace tsq::host
