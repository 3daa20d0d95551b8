#pragma once

#include <QIcon>

#include "ui/main/command_table.h"

namespace fotorake
{

// Our drawn resources, by the number the windows know them by (tab icons, state images, banner...).
[[nodiscard]] QIcon ResourceIcon(int id);
// A command's toolbar and menu icon: the desktop theme's when it has one, else ours; null when the
// command has none.
[[nodiscard]] QIcon CommandIcon(const CommandRow& row);

} // namespace fotorake
