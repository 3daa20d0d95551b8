/*
 * Converts between a picture's stored name "c\name.ext", its file on disk under subfolder c, and
 * its temporary name in the Incoming folder. Every conversion goes through DiskFileNameOf or
 * StoredNameOfFile. These check the folder character, the 20-character name and the extension
 * against one table, so text of any other shape yields nullopt and never becomes a path. The table
 * is read in both directions, record extension to disk extension and back.
 */
#include "platform/stored_name.h"

#include <array>
#include <string>

namespace fotorake
{

namespace
{
bool IsNameCharacter(char c)
{
    // Only letters, digits, '+' and '-' pass, so no dot, slash or backslash can reach a path built
    // from a name.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-';
}

constexpr std::size_t kNameLength = 20;

struct ExtensionPair
{
    std::string_view stored; // in the record
    std::string_view onDisk; // of the file
};

// The record's field holds 26 characters, so extensions longer than three letters are kept there as a
// three-letter code and the file on disk gets the real one, which other programs go by.
constexpr std::array<ExtensionPair, 15> kStoredExtensions = {{
    {".gif", ".gif"},
    {".bmp", ".bmp"},
    {".png", ".png"},
    {".jpg", ".jpg"},
    {".avi", ".avi"},
    {".mpg", ".mpg"},
    {".tif", ".tif"},
    {".pcx", ".pcx"},
    {".mov", ".mov"},
    {".rm", ".rm"},
    {".asf", ".asf"},
    {".wbp", ".webp"},
    {".avf", ".avif"},
    {".svg", ".svg"},
    {".svz", ".svgz"},
}};

// Exactly kNameLength characters, each a name character.
bool IsNamePart(std::string_view text)
{
    if (text.size() != kNameLength)
        return false;
    for (char c : text)
    {
        if (!IsNameCharacter(c))
            return false;
    }
    return true;
}

// The file name on disk of a well-shaped stored name, without its folder: "name.webp".
std::optional<std::string> DiskFileNameOf(std::string_view storedName)
{
    // The shape is checked first: at least 22 characters, a name character, a backslash, then 20
    // name characters. Whatever follows must equal a stored extension. For a folder character,
    // backslash, 20 name characters and ".wbp", the result is those 20 characters followed by
    // ".webp".
    if (storedName.size() < 2 + kNameLength || !IsNameCharacter(storedName[0]) || storedName[1] != '\\' ||
        !IsNamePart(storedName.substr(2, kNameLength)))
        return std::nullopt;
    const std::string_view extension = storedName.substr(2 + kNameLength);
    for (const ExtensionPair& known : kStoredExtensions)
    {
        // Matching is exact and case-sensitive, so ".JPG" or any extra trailing character yields
        // nullopt.
        if (extension == known.stored)
            return std::string(storedName.substr(2, kNameLength)) + std::string(known.onDisk);
    }
    return std::nullopt;
}
} // namespace

bool IsStoredNameShape(std::string_view storedName)
{
    return DiskFileNameOf(storedName).has_value();
}

std::optional<std::filesystem::path> StoredNameToPath(const std::filesystem::path& folder, std::string_view storedName)
{
    const std::optional<std::string> file = DiskFileNameOf(storedName);
    if (!file)
        return std::nullopt;
    // The folder character is itself the subfolder's name; IsNameCharacter has already kept it
    // from being a dot or a separator.
    return folder / std::string(1, storedName[0]) / *file;
}

std::optional<std::string> StoredFileName(std::string_view storedName)
{
    return DiskFileNameOf(storedName);
}

std::optional<std::string> StoredNameOfFile(char folder, std::string_view fileName)
{
    // A name shorter than 20 characters fails IsNamePart here, before substr(kNameLength) could
    // throw std::out_of_range.
    if (!IsNameCharacter(folder) || !IsNamePart(fileName.substr(0, kNameLength)))
        return std::nullopt;
    const std::string_view extension = fileName.substr(kNameLength);
    for (const ExtensionPair& known : kStoredExtensions)
    {
        // The reverse of DiskFileNameOf: a disk ".webp" becomes ".wbp" in the stored name, and a
        // disk ".wbp" matches nothing.
        if (extension == known.onDisk)
            return std::string(1, folder) + "\\" + std::string(fileName.substr(0, kNameLength)) +
                   std::string(known.stored);
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> IncomingPicturePath(const std::filesystem::path& folder,
                                                         std::string_view storedName)
{
    const std::optional<std::string> file = DiskFileNameOf(storedName);
    if (!file)
        return std::nullopt;
    // No subfolder here: the folder character is prefixed to the disk file name, giving "c" +
    // "name.webp" directly under Incoming.
    return folder / kIncomingFolder / (std::string(1, storedName[0]) + *file);
}

std::optional<std::string> StoredNameOfIncoming(std::string_view fileName)
{
    // The first character is taken as the folder and the rest must be a disk file name, the
    // reverse of IncomingPicturePath.
    if (fileName.empty())
        return std::nullopt;
    return StoredNameOfFile(fileName[0], fileName.substr(1));
}

bool IsSafeFileName(std::string_view fileName)
{
    // These rejections exclude names that resolve to the folder itself or its parent, a separator
    // of either kind, and a NUL, which would end the name early at any C-string system call.
    if (fileName.empty() || fileName == "." || fileName == "..")
        return false;
    return fileName.find_first_of("/\\") == std::string_view::npos && fileName.find('\0') == std::string_view::npos;
}

} // namespace fotorake
