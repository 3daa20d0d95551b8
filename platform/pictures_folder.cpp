/*
 * Finds the user's pictures folder: PicturesFolder locates user-dirs.dirs from XDG_CONFIG_HOME or
 * HOME, reads at most 64 KiB of it and lets PicturesDirFromUserDirs pick the XDG_PICTURES_DIR
 * value with $HOME replaced, falling back to ~/Pictures and then the home folder when a candidate
 * is not an existing folder.
 */
#include "platform/pictures_folder.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace fotorake
{

namespace
{
constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
constexpr std::string_view kHomeVariable = "$HOME";
// user-dirs.dirs holds a dozen short lines; a larger file is not read whole.
constexpr std::streamsize kMostBytes = 64 * 1024;

bool IsFolder(const std::filesystem::path& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

std::filesystem::path FromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    // Only absolute values are taken; a relative or empty variable counts as unset.
    return value != nullptr && value[0] == '/' ? std::filesystem::path(value) : std::filesystem::path();
}
} // namespace

std::filesystem::path PicturesDirFromUserDirs(std::string_view text, const std::filesystem::path& home)
{
    std::filesystem::path found;
    while (!text.empty())
    {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is consumed whole, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (!line.starts_with(kKey))
            continue;
        line.remove_prefix(kKey.size());
        // The value is written in double quotes: "$HOME/Pictures" or an absolute path.
        if (line.size() < 2 || line.front() != '"' || line.find('"', 1) == std::string_view::npos)
            continue;
        // The value runs to the next quote, so anything after that quote on the line is ignored.
        std::string_view value = line.substr(1, line.find('"', 1) - 1);
        if (value.starts_with(kHomeVariable))
        {
            value.remove_prefix(kHomeVariable.size());
            // Without a home such a line is skipped and any earlier match stays; with home /h,
            // "$HOME/Pics" gives /h/Pics.
            if (home.empty())
                continue;
            found = home.string() + std::string(value);
        }
        else if (value.starts_with("/"))
            found = std::string(value);
        // A later line overrides an earlier one, as the shell reading the file would.
    }
    return found;
}

std::filesystem::path PicturesFolder()
{
    const std::filesystem::path home = FromEnvironment("HOME");
    std::filesystem::path config = FromEnvironment("XDG_CONFIG_HOME");
    if (config.empty() && !home.empty())
        config = home / ".config";
    if (!config.empty())
    {
        std::ifstream in(config / "user-dirs.dirs", std::ios::binary);
        std::string text(static_cast<std::size_t>(kMostBytes), '\0');
        in.read(text.data(), kMostBytes);
        // When the file is missing gcount is 0 and the text is empty, so no folder is named.
        text.resize(static_cast<std::size_t>(in.gcount()));
        const std::filesystem::path named = PicturesDirFromUserDirs(text, home);
        if (IsFolder(named))
            return named;
    }
    if (IsFolder(home / "Pictures"))
        return home / "Pictures";
    return home;
}

} // namespace fotorake
