#pragma once

#include <filesystem>

namespace fotorake
{

// The folder of the running program (from /proc/self/exe); empty when it cannot be determined.
[[nodiscard]] std::filesystem::path ProgramFolder();
// $XDG_DATA_HOME/Fotorake, or ~/.local/share/Fotorake when unset.
[[nodiscard]] std::filesystem::path DataFolder();
// The profile file "Fotorake.prf" of the settings folder, which is made when missing. When the folder has
// no profile file but the program's folder has one (where the profiles were once kept), that one is
// copied in first: it is read as before and saved in the settings folder from then on.
[[nodiscard]] std::filesystem::path SettingsProfileFile(const std::filesystem::path& settingsFolder);
// SettingsProfileFile of the default settings folder ($XDG_CONFIG_HOME/Tarnwell), for a front end that
// has no folder of its own given.
[[nodiscard]] std::filesystem::path DefaultProfileFile();

} // namespace fotorake
