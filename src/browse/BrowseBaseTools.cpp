// The result window's tool bar, menus and context menu, built from the command table
// (BrowseCommands), and the dispatch of their clicks.
#include <QAction>
#include <QMenuBar>
#include <QToolBar>

#include "browse/BrowseBase.h"
#include "browse/BrowseCommands.h"
#include "browse/LedgerGrid.h"
#include "browse/ToolShortcuts.h"
#include "entry/Texts.h"

namespace tsq {

// Each tool is kept under its key in tools_, and its command in commands_; a click goes back
// through BarList_Click by that key, so a key added twice keeps its last action and command.
QAction* BrowseBase::AddTool(const QString& key, const QString& caption, const QString& tooltip,
                             Command command) {
  auto* action = new QAction(caption, this);
  action->setObjectName(key);
  action->setProperty("toolKey", key);
  if (!tooltip.isEmpty()) action->setToolTip(tooltip);
  connect(action, &QAction::triggered, this, [this, key] { BarList_Click(key); });
  tools_[key] = action;
  commands_[key] = command;
  return action;
}

// Menu entries are kept by their own name; the tool key is stored as a property, so SetToggle can
// find them and their clicks reach the tool's command.
QAction* BrowseBase::AddMenuEntry(QMenu* menu, const QString& name, const QString& caption,
                                  const QString& key) {
  auto* action = menu->addAction(caption);
  action->setObjectName(name);
  action->setProperty("toolKey", key);
  connect(action, &QAction::triggered, this, [this, key] { BarList_Click(key); });
  menuEntries_[name] = action;
  return action;
}

void BrowseBase::BuildCommands() {
  bandTool_ = addToolBar(Txt(QStringLiteral("工具栏")));
  bandTool_->setObjectName(QStringLiteral("BandTool"));
  bandTool_->setMovable(false);
  bandTool_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Each tool in the table is made once and then placed on the bar and in the grid's context menu
  // only as its flags say.
  for (const BrowseTool& spec : BrowseTools()) {
    QAction* tool = AddTool(QString::fromLatin1(spec.key), Txt(QString::fromUtf8(spec.caption)),
                            Txt(QString::fromUtf8(spec.tooltip)), spec.command);
    tool->setCheckable(spec.checkable);
    if (spec.onBar) bandTool_->addAction(tool);
    if (spec.inGridMenu) ui_.grid->addAction(tool);
  }
  ui_.grid->setContextMenuPolicy(Qt::ActionsContextMenu);
  BuildMenus();
}

void BrowseBase::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("BarList"));
  for (const BrowseMenu& spec : BrowseMenus()) {
    QMenu* menu = bar->addMenu(Txt(QString::fromUtf8(spec.caption)));
    menu->setObjectName(QString::fromLatin1(spec.name));
    menu->menuAction()->setObjectName(QString::fromLatin1(spec.name));
    for (const BrowseMenuEntry& entry : spec.entries) {
      // An entry with no name is a separator.
      if (!entry.name) {
        menu->addSeparator();
        continue;
      }
      const QString key = QString::fromLatin1(entry.toolKey);
      QAction* action = AddMenuEntry(menu, QString::fromLatin1(entry.name),
                                     Txt(QString::fromUtf8(entry.caption)), key);
      action->setCheckable(entry.checkable);
      // An entry with no tool key has no command and stays hidden.
      if (key.isEmpty()) action->setVisible(false);
      // The shortcut sits on the menu entry only: two actions with one key would cancel
      // each other out.
      for (const BrowseTool& tool : BrowseTools())
        if (tool.shortcut && key == QLatin1String(tool.key))
          action->setShortcut(QKeySequence(QString::fromLatin1(tool.shortcut)));
    }
  }

  // The filter tool's state is set from whether a runner is installed at this point; Load checks
  // again.
  EnableFilterTool();
  // Return stays hidden until Load shows it in return mode.
  tools_["Return"]->setVisible(false);
  ApplyToolShortcuts(menuEntries_);
}

void BrowseBase::EnableFilterTool() {
  const bool filterWired = static_cast<bool>(InstalledFilterDialogRunner());
  tools_["Filter"]->setEnabled(filterWired);
  menuEntries_["mnuView_Filter"]->setEnabled(filterWired);
}

QAction* BrowseBase::Tool(const QString& key) const {
  const auto it = tools_.find(key);
  return it == tools_.end() ? nullptr : it->second;
}

QAction* BrowseBase::MenuEntry(const QString& name) const {
  const auto it = menuEntries_.find(name);
  return it == menuEntries_.end() ? nullptr : it->second;
}

void BrowseBase::SetToggle(const QString& key, bool on) {
  // The tool and its menu entry show the same check, whichever was clicked.
  if (QAction* tool = Tool(key)) tool->setChecked(on);
  // Entries are matched by their toolKey property, not by their name.
  for (auto& [name, entry] : menuEntries_)
    if (entry->property("toolKey").toString() == key) entry->setChecked(on);
}

void BrowseBase::BarList_Click(const QString& key) {
  // An unknown key does nothing, and a command that throws shows its message as a warning.
  const auto command = commands_.find(key);
  if (command == commands_.end()) return;
  try {
    command->second(*this);
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
  }
}

}  // namespace tsq
