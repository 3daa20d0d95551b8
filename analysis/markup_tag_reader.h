#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace fotorake
{

// One attribute of a start tag, as written: the name keeps its letter case, the value its quotes
// removed but its character references undecoded.
struct MarkupAttribute
{
    std::string_view name;
    std::string_view value;
};

// A start tag read by MarkupTagReader.
struct MarkupTag
{
    std::string_view name; // as written
    std::vector<MarkupAttribute> attributes;
    std::string_view rawText; // the body of a style or script element
};

// Reads a page's start tags the way a browser tokenises them, unlike the markup scanner: quoted values
// may hold '>', comments hide tags, and the bodies of script, style, textarea and title elements are
// text. Every byte is looked at a bounded number of times, so hostile pages cost time linear in their
// length.
class MarkupTagReader
{
public:
    // Attributes past this many in one tag are passed over.
    static constexpr std::size_t kMaxAttributes = 256;

    explicit MarkupTagReader(std::string_view page) : page_(page) {}

    // The next start tag into `tag` (its storage reused); false at the end of the page.
    [[nodiscard]] bool Next(MarkupTag& tag);
    // The "</a>" end tags passed so far: only that end tag matters to a reader of start tags, to tell
    // what a link wraps.
    [[nodiscard]] std::size_t AnchorEnds() const { return anchorEnds_; }

private:
    void ReadAttributes(MarkupTag& tag);
    // Moves past the body of a raw-text element named `name`, up to its end tag.
    [[nodiscard]] std::string_view SkipRawText(std::string_view name);

    std::string_view page_;
    std::size_t pos_ = 0;
    std::size_t anchorEnds_ = 0;
};

// Whether two names are equal, A-Z and a-z counted the same.
[[nodiscard]] inline bool SameNameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        const char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
    }
    return true;
}

} // namespace fotorake
