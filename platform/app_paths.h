#pragma once

#include <filesystem>

// The folder of the running program (from /proc/self/exe); empty when it cannot be determined.
[[nodiscard]] std::filesystem::path ProgramFolder();
// $XDG_DATA_HOME/Fotorake, or ~/.local/share/Fotorake when unset.
[[nodiscard]] std::filesystem::path DataFolder();
// The profile file "Fotorake.prf": beside the program when that folder is writable, else in DataFolder().
[[nodiscard]] std::filesystem::path DefaultProfileFile();
