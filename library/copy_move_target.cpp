/*
 * Keeps the folder last used for copying or moving in the settings store, and builds the name a
 * picture gets in such a folder from its original file name and its stored file's name.
 */
#include "library/copy_move_target.h"

#include "platform/settings_store.h"
#include "platform/stored_name.h"

namespace fotorake
{

namespace
{
constexpr const char* kSection = "COPYMOVE";
constexpr const char* kKey = "DEFAULTPATH";
} // namespace

std::string LoadDefaultPath(const SettingsStore& settings)
{
    return settings.GetString(kSection, kKey, "");
}

void StoreDefaultPath(SettingsStore& settings, const std::filesystem::path& chosen)
{
    const std::string text = chosen.string();
    const std::size_t lastSeparator = text.rfind('/');
    // With no '/' the remembered folder becomes empty; otherwise the text through the last '/' is
    // kept, so a chosen file path stores its folder.
    settings.Set(kSection, kKey,
                 lastSeparator == std::string::npos ? std::string() : text.substr(0, lastSeparator + 1));
}

std::optional<std::filesystem::path> TargetPath(const std::filesystem::path& folder, std::string_view fileName,
                                                std::string_view savedName)
{
    const std::optional<std::string> storedFile = StoredFileName(savedName);
    if (!storedFile || fileName.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
        return std::nullopt;
    const std::size_t dot = fileName.rfind('.');
    // Only the last extension goes: archive.tar.gz keeps archive.tar before the underscore and the
    // stored name are added.
    std::string name(dot == std::string_view::npos ? fileName : fileName.substr(0, dot));
    name += '_';
    name += *storedFile;
    return folder / name;
}

} // namespace fotorake
