#include "platform/path_part.h"

namespace fotorake
{

namespace
{
// Names with a "." this far from their end are not taken to have an extension at all.
constexpr std::size_t kCountLimit = 60;
constexpr std::size_t kMaxCountAfterDot = 55;

// Characters between the end and the last "." of the path, counted from the end towards the second
// character and at most up to kCountLimit.
std::size_t CharactersAfterLastDot(std::string_view path)
{
    std::size_t count = 0;
    for (std::size_t i = path.size(); i > 1 && count < kCountLimit; --i)
    {
        if (path[i - 1] == '.')
            break;
        ++count;
    }
    return count;
}
} // namespace

std::string GetPathPart(std::string_view path, unsigned int parts)
{
    if (path.empty() || CharactersAfterLastDot(path) > kMaxCountAfterDot)
        return {};

    std::string_view drive;
    if (path.size() >= 2 && path[1] == ':')
    {
        drive = path.substr(0, 2);
        path.remove_prefix(2);
    }
    const std::size_t lastSeparator = path.find_last_of("/\\");
    const std::size_t nameStart = lastSeparator == std::string_view::npos ? 0 : lastSeparator + 1;
    const std::string_view directory = path.substr(0, nameStart);
    const std::string_view name = path.substr(nameStart);
    const std::size_t dot = name.rfind('.');
    const std::string_view fileName = dot == std::string_view::npos ? name : name.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot);

    std::string result;
    if ((parts & kPathDrive) != 0)
        result += drive;
    if ((parts & kPathDirectory) != 0)
        result += directory;
    if ((parts & kPathFileName) != 0)
        result += fileName;
    if ((parts & kPathExtension) != 0)
        result += extension;
    return result;
}

} // namespace fotorake
