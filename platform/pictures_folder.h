#pragma once

#include <filesystem>
#include <string_view>

namespace fotorake
{

// The user's pictures folder as the desktop names it: XDG_PICTURES_DIR of $XDG_CONFIG_HOME/user-dirs.dirs
// (~/.config when unset), else ~/Pictures; the home folder when neither is there, and empty without a
// home. The folder named must exist to be taken.
[[nodiscard]] std::filesystem::path PicturesFolder();

// The XDG_PICTURES_DIR value of a user-dirs.dirs text with $HOME put in; empty when it names none.
[[nodiscard]] std::filesystem::path PicturesDirFromUserDirs(std::string_view text, const std::filesystem::path& home);

} // namespace fotorake
