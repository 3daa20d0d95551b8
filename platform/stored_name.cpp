#include "platform/stored_name.h"

#include <array>
#include <string>

namespace
{
bool IsNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-';
}

constexpr std::array<std::string_view, 11> kStoredExtensions = {".gif", ".bmp", ".png", ".jpg", ".avi", ".mpg",
                                                                ".tif", ".pcx", ".mov", ".rm",  ".asf"};
} // namespace

bool IsStoredNameShape(std::string_view storedName)
{
    constexpr std::size_t kNameLength = 20;
    if (storedName.size() < 2 + kNameLength || !IsNameCharacter(storedName[0]) || storedName[1] != '\\')
        return false;
    for (std::size_t i = 2; i < 2 + kNameLength; ++i)
    {
        if (!IsNameCharacter(storedName[i]))
            return false;
    }
    const std::string_view extension = storedName.substr(2 + kNameLength);
    for (std::string_view known : kStoredExtensions)
    {
        if (extension == known)
            return true;
    }
    return false;
}

std::optional<std::filesystem::path> StoredNameToPath(const std::filesystem::path& folder, std::string_view storedName)
{
    if (!IsStoredNameShape(storedName))
        return std::nullopt;
    return folder / std::string(1, storedName[0]) / std::string(storedName.substr(2));
}

std::optional<std::filesystem::path> IncomingPicturePath(const std::filesystem::path& folder,
                                                         std::string_view storedName)
{
    if (!IsStoredNameShape(storedName))
        return std::nullopt;
    return folder / kIncomingFolder / (std::string(1, storedName[0]) + std::string(storedName.substr(2)));
}

std::optional<std::string> StoredNameOfIncoming(std::string_view fileName)
{
    if (fileName.empty())
        return std::nullopt;
    std::string storedName = std::string(1, fileName[0]) + "\\" + std::string(fileName.substr(1));
    if (!IsStoredNameShape(storedName))
        return std::nullopt;
    return storedName;
}

bool IsSafeFileName(std::string_view fileName)
{
    if (fileName.empty() || fileName == "." || fileName == "..")
        return false;
    return fileName.find_first_of("/\\") == std::string_view::npos && fileName.find('\0') == std::string_view::npos;
}
