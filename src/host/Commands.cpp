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

const Command* FindCommand(const QString& name) {
  for (const auto& command : registry())
    if (command.name == name) return &command;
  return nullptr;
}

}  // namespace tsq::host
