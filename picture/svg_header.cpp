#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "picture/gzip_inflate.h"
#include "picture/header_readers.h"
#include "picture/picture_type.h"

namespace fotorake
{

namespace
{
// A root element behind more prologue than this is not looked for.
constexpr std::size_t kMaxPrologueBytes = 64 * 1024;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void SkipSpace(std::string_view& text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
}

// Drops everything up to and including the terminator; false when the text ends first.
bool SkipPast(std::string_view& text, std::string_view terminator)
{
    const std::size_t at = text.find(terminator);
    if (at == std::string_view::npos)
        return false;
    text.remove_prefix(at + terminator.size());
    return true;
}

// A document type declaration ends at the first '>' outside its internal subset.
bool SkipDoctype(std::string_view& text)
{
    bool inSubset = false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '[')
            inSubset = true;
        else if (text[i] == ']')
            inSubset = false;
        else if (text[i] == '>' && !inSubset)
        {
            text.remove_prefix(i + 1);
            return true;
        }
    }
    return false;
}

struct SvgRoot
{
    std::string_view width;
    std::string_view height;
    std::string_view viewBox;
};

// Reads the attributes of the root element up to its end or the end of the text.
void ReadRootAttributes(std::string_view text, SvgRoot& root)
{
    for (;;)
    {
        SkipSpace(text);
        if (text.empty() || text.front() == '>' || text.front() == '/')
            return;
        std::size_t nameEnd = 0;
        while (nameEnd < text.size() && !IsSpace(text[nameEnd]) && text[nameEnd] != '=' && text[nameEnd] != '>')
            ++nameEnd;
        const std::string_view name = text.substr(0, nameEnd);
        text.remove_prefix(nameEnd);
        SkipSpace(text);
        if (text.empty() || text.front() != '=')
            return;
        text.remove_prefix(1);
        SkipSpace(text);
        if (text.empty() || (text.front() != '"' && text.front() != '\''))
            return;
        const char quote = text.front();
        text.remove_prefix(1);
        const std::size_t valueEnd = text.find(quote);
        if (valueEnd == std::string_view::npos)
            return;
        const std::string_view value = text.substr(0, valueEnd);
        text.remove_prefix(valueEnd + 1);
        if (name == "width")
            root.width = value;
        else if (name == "height")
            root.height = value;
        else if (name == "viewBox")
            root.viewBox = value;
    }
}

// Finds the root element past the XML declaration, comments, processing instructions and the
// document type; true when it is svg (with or without a namespace prefix).
bool FindSvgRoot(std::string_view text, SvgRoot& root)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    for (;;)
    {
        SkipSpace(text);
        if (text.starts_with("<?"))
        {
            if (!SkipPast(text, "?>"))
                return false;
        }
        else if (text.starts_with("<!--"))
        {
            if (!SkipPast(text, "-->"))
                return false;
        }
        else if (text.starts_with("<!DOCTYPE") || text.starts_with("<!doctype"))
        {
            if (!SkipDoctype(text))
                return false;
        }
        else if (text.starts_with("<"))
        {
            text.remove_prefix(1);
            std::size_t nameEnd = 0;
            while (nameEnd < text.size() && !IsSpace(text[nameEnd]) && text[nameEnd] != '>' && text[nameEnd] != '/')
                ++nameEnd;
            std::string_view name = text.substr(0, nameEnd);
            if (nameEnd == text.size())
                return false; // the name may go on beyond the data
            if (const std::size_t colon = name.find(':'); colon != std::string_view::npos)
                name.remove_prefix(colon + 1);
            if (name != "svg")
                return false;
            ReadRootAttributes(text.substr(nameEnd), root);
            return true;
        }
        else
            return false;
    }
}

std::optional<double> ParseNumber(std::string_view& text)
{
    SkipSpace(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || !std::isfinite(value))
        return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

// A length in CSS pixels; none for a percentage (relative to a viewport we do not have) or nonsense.
std::optional<double> ParseLength(std::string_view text)
{
    const auto number = ParseNumber(text);
    if (!number || *number <= 0)
        return std::nullopt;
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    struct Unit
    {
        std::string_view name;
        double pixels;
    };
    static constexpr Unit kUnits[] = {{"", 1},           {"px", 1},  {"in", 96}, {"cm", 96 / 2.54}, {"mm", 96 / 25.4},
                                      {"pt", 96.0 / 72}, {"pc", 16}, {"em", 16}, {"ex", 8}};
    for (const Unit& unit : kUnits)
    {
        if (text == unit.name)
            return *number * unit.pixels;
    }
    return std::nullopt;
}

// The width and height of the view box, when it has four numbers and a positive area.
std::optional<std::pair<double, double>> ParseViewBox(std::string_view text)
{
    double numbers[4] = {};
    for (double& number : numbers)
    {
        SkipSpace(text);
        if (!text.empty() && text.front() == ',')
            text.remove_prefix(1);
        const auto value = ParseNumber(text);
        if (!value)
            return std::nullopt;
        number = *value;
    }
    if (numbers[2] <= 0 || numbers[3] <= 0)
        return std::nullopt;
    return std::pair{numbers[2], numbers[3]};
}

std::uint32_t WholePixels(double pixels)
{
    constexpr double kLargest = 0x7FFFFFFF;
    return static_cast<std::uint32_t>(std::clamp(std::round(pixels), 1.0, kLargest));
}

// The document's text: the data itself, or as much of its gzip stream as the data holds.
std::string_view DocumentText(ByteView data, std::string& inflated)
{
    const std::span<const std::uint8_t> bytes(data.At(0), data.Size());
    if (IsGzip(bytes))
    {
        const InflateEnd end = InflateGzip(bytes, kMaxPrologueBytes, inflated);
        return end == InflateEnd::Corrupt ? std::string_view() : std::string_view(inflated);
    }
    return {reinterpret_cast<const char*>(data.At(0)), std::min(data.Size(), kMaxPrologueBytes)};
}
} // namespace

bool IsSvg(ByteView data)
{
    std::string inflated;
    SvgRoot root;
    return FindSvgRoot(DocumentText(data, inflated), root);
}

int ReadSvgHeader(ByteView data, HeaderFacts& facts)
{
    std::string inflated;
    SvgRoot root;
    if (!FindSvgRoot(DocumentText(data, inflated), root))
        return IMG_ERROR;
    facts.frames = 1;
    // A missing side follows from the other and the view box's proportions, as browsers size it.
    const auto width = ParseLength(root.width);
    const auto height = ParseLength(root.height);
    const auto box = ParseViewBox(root.viewBox);
    if (width && height)
    {
        facts.width = WholePixels(*width);
        facts.height = WholePixels(*height);
    }
    else if (width && box)
    {
        facts.width = WholePixels(*width);
        facts.height = WholePixels(*width * box->second / box->first);
    }
    else if (height && box)
    {
        facts.width = WholePixels(*height * box->first / box->second);
        facts.height = WholePixels(*height);
    }
    else if (box)
    {
        facts.width = WholePixels(box->first);
        facts.height = WholePixels(box->second);
    }
    return 0;
}

} // namespace fotorake
