/*
 * Maps a stored name to a picture type code by comparing the text after its first 23 characters
 * with a fixed extension table, exactly and case-sensitively.
 */
#include "model/stored_picture_type.h"

#include <array>
#include <utility>

namespace fotorake
{

namespace
{
constexpr std::size_t kExtensionStart = 23; // folder, separator, 20 characters and the dot
constexpr std::size_t kShortestTypedName = 25;
} // namespace

std::uint8_t PictureTypeOfStoredName(std::string_view storedName)
{
    // Anything shorter cannot hold the shortest extension: folder, separator, 20 characters, dot
    // and the two letters of "rm" make 25.
    if (storedName.size() < kShortestTypedName)
        return 0;
    static constexpr std::array<std::pair<std::string_view, std::uint8_t>, 14> kTypes = {{
        {"asf", 1},
        {"avi", 2},
        {"bmp", 3},
        {"gif", 4},
        {"jpg", 5},
        {"mov", 6},
        {"mpg", 7},
        {"pcx", 8},
        {"png", 9},
        {"rm", 10},
        {"wbp", 11},
        {"avf", 12},
        {"svg", 13},
        {"svz", 13},
    }};
    // Everything from index 23 on, so a name ending in ".jpeg" yields "jpeg", which matches no
    // entry and gives 0.
    const std::string_view extension = storedName.substr(kExtensionStart);
    for (const auto& [name, code] : kTypes)
    {
        if (extension == name)
            return code;
    }
    return 0;
}

} // namespace fotorake
