#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <system_error>

namespace fotorake
{

// What earlier exports put into a folder, kept there as kExportManifestFile so that exporting again
// copies only pictures that are new. One line per picture: the MD5 of its content in hexadecimal, a tab
// and its path relative to the folder. A line that does not have that shape is passed over, so a
// damaged manifest costs at most a copy made again, never a picture left out.
inline constexpr std::string_view kExportManifestFile = ".fotorake-export";

class ExportManifest
{
public:
    // Reads the folder's manifest; none, or an unreadable one, holds nothing.
    void Load(const std::filesystem::path& folder);
    // True when a picture of this digest was exported and its file is still where it was put.
    [[nodiscard]] bool HoldsExisting(const std::string& digest, const std::filesystem::path& folder) const;
    void Add(const std::string& digest, const std::string& relativePath);
    // Replaces the folder's manifest durably; false with the reason in `error`.
    [[nodiscard]] bool Save(const std::filesystem::path& folder, std::error_code& error) const;

private:
    std::map<std::string, std::string> paths_; // digest -> relative path
};

} // namespace fotorake
