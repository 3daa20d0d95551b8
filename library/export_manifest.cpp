/*
 * Keeps a digest-to-path map of what earlier exports wrote to a folder, read from and written back
 * to the folder's manifest file. Load replaces the map with the file's well-formed lines, and
 * HoldsExisting checks an entry against the disk. Add records a new export, and Save writes the
 * whole map back at once, ordered by digest.
 */
#include "library/export_manifest.h"

#include <algorithm>
#include <fstream>

#include "platform/durable_file.h"

namespace fotorake
{

namespace
{
bool IsDigestText(std::string_view text)
{
    // Only 32 lowercase hexadecimal characters pass; a line with an uppercase digest is passed
    // over.
    return text.size() == 32 && std::all_of(text.begin(), text.end(),
                                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A path read from the folder is outside input: it may only name something below the folder.
bool IsInsideRelativePath(const std::filesystem::path& path)
{
    if (path.empty() || path.is_absolute())
        return false;
    return std::none_of(path.begin(), path.end(), [](const std::filesystem::path& part) { return part == ".."; });
}
} // namespace

void ExportManifest::Load(const std::filesystem::path& folder)
{
    // Clearing first makes a second Load replace the map rather than merge into it.
    paths_.clear();
    std::ifstream in(folder / kExportManifestFile, std::ios::binary);
    std::string line;
    while (std::getline(in, line))
    {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos || !IsDigestText(std::string_view(line).substr(0, tab)))
            continue;
        std::string relative = line.substr(tab + 1);
        if (IsInsideRelativePath(relative))
            paths_[line.substr(0, tab)] = std::move(relative);
    }
}

bool ExportManifest::HoldsExisting(const std::string& digest, const std::filesystem::path& folder) const
{
    const auto found = paths_.find(digest);
    std::error_code error;
    return found != paths_.end() && std::filesystem::is_regular_file(folder / found->second, error);
}

void ExportManifest::Add(const std::string& digest, const std::string& relativePath)
{
    paths_[digest] = relativePath;
}

bool ExportManifest::Save(const std::filesystem::path& folder, std::error_code& error) const
{
    std::string text;
    for (const auto& [digest, path] : paths_)
        text.append(digest).append("\t").append(path).append("\n");
    if (WriteFileDurably(folder / kExportManifestFile, text))
        return true;
    // The reason is taken from errno, or EIO when errno is zero.
    error = std::error_code(errno != 0 ? errno : EIO, std::generic_category());
    return false;
}

} // namespace fotorake
