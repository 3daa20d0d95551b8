/*
 * Formats a picture's size and stored time as the text the lists show.
 */
#include "library/picture_texts.h"

#include <ctime>

namespace fotorake
{

std::string PictureSizeText(std::int32_t size)
{
    const std::int64_t kilobytes = size <= 0 ? 0 : std::int64_t{size} / 1024 + 1;
    std::string digits = std::to_string(kilobytes);
    // Commas go in from the right every three digits: "1954" gets one at position 1, giving
    // "1,954".
    for (auto position = static_cast<std::ptrdiff_t>(digits.size()) - 3; position > 0; position -= 3)
        digits.insert(static_cast<std::size_t>(position), 1, ',');
    return digits + "KB";
}

std::string PictureTimeText(std::int32_t time)
{
    const auto value = static_cast<std::time_t>(time);
    std::tm local{};
    char text[32] = {};
    // A time that localtime_r cannot convert, or text too long for the buffer, gives an empty
    // string.
    if (localtime_r(&value, &local) == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) == 0)
        return {};
    return text;
}

} // namespace fotorake
