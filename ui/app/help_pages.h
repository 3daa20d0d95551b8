#pragma once

#include <QString>
#include <QUrl>

#include "ui/main/command_table.h"

namespace fotorake
{

// The help pages: HTML files beside the program ("help/"), in the installed share folder, or in the
// source tree for a program run from its build folder.
[[nodiscard]] QString HelpFolder();
// The page as a file URL, with an anchor when given.
[[nodiscard]] QUrl HelpPage(const QString& page, const QString& anchor = {});
// The anchor of a command's topic in the command pages.
[[nodiscard]] QUrl CommandHelp(const CommandRow& row);

// The maker's home page, opened by "Fotorake &Homepage".
inline constexpr const char* kHomepageAddress = "https://fotorake.example.org/";

} // namespace fotorake
