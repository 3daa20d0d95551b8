#pragma once

#include <functional>

#include <QString>

#include "ui/main/command_table.h"

class QAction;
class QMenu;

namespace fotorake
{

// Fills a context menu with the commands the table places in it: separators between groups, and the
// commands of a submenu of the menu bar (the wallpaper ones) in a submenu of the same title.
// actionFor gives the action that stands for a command in this menu.
// A text of the table in the user's language.
[[nodiscard]] QString CommandText(std::string_view text);

// The action's text: with a shortcut Qt shows the key itself; a key the lists handle stays in the text.
[[nodiscard]] QString ActionText(const CommandRow& row);

// The object name of a context menu: "taskMenu", "picturesMenu"...
[[nodiscard]] QString ContextMenuName(CommandPlace place);

void FillContextMenu(QMenu& menu, CommandPlace place, const std::function<QAction*(const CommandRow&)>& actionFor);

} // namespace fotorake
