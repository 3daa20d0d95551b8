#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace fotorake
{

class SettingsStore;

// The folder last used for copying or moving pictures ("COPYMOVE"/"DEFAULTPATH"), kept with its trailing
// separator; empty when none was used yet.
[[nodiscard]] std::string LoadDefaultPath(const SettingsStore& settings);
// Remembers the folder of a chosen folder or file path: the path up to and including its last "/".
void StoreDefaultPath(SettingsStore& settings, const std::filesystem::path& chosen);

// The name a checked picture gets when copied or moved to a folder: its fileName without the last
// extension, "_", and the stored file's own name (sunset.jpg stored as A\Bq3xR8kZtYw2mN0pLc5d.jpg gives
// sunset_Bq3xR8kZtYw2mN0pLc5d.jpg). nullopt when the savedName does not have the stored shape or the
// fileName holds a path separator or a NUL, so that no name from the database can leave the folder.
[[nodiscard]] std::optional<std::filesystem::path> TargetPath(const std::filesystem::path& folder,
                                                              std::string_view fileName, std::string_view savedName);

} // namespace fotorake
