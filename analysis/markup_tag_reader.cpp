/*
 * Tokenises a page's start tags in one forward pass over a borrowed string_view. Next finds each
 * '<', passes over comments, end tags and declarations while counting anchor end tags, and reads
 * the tag name. It hands the rest of the tag to ReadAttributes, and for raw-text elements calls
 * SkipRawText so that their bodies are never read as tags. Every name, value and body is a view
 * into the page, valid only while the page is.
 */
#include "analysis/markup_tag_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>

namespace fotorake
{
#endif

namespace
{
// Bytes that end a tag name, an attribute name and an unquoted value.
struct StopTable
{
    constexpr explicit StopTable(std::string_view stops)
    {
        for (const char c : stops)
            members[static_cast<unsigned char>(c)] = true;
    }
    // Bytes are indexed as unsigned char, so bytes 128 to 255 land inside the table.
    [[nodiscard]] bool Has(char c) const { return members[static_cast<unsigned char>(c)]; }
    std::array<bool, 256> members{};
};
constexpr StopTable kTagNameEnd(" \t\n\r\f/>");
constexpr StopTable kAttributeNameEnd(" \t\n\r\f/>=");
constexpr StopTable kUnquotedValueEnd(" \t\n\r\f>");
constexpr StopTable kSpace(" \t\n\r\f");
constexpr StopTable kSpaceOrSlash(" \t\n\r\f/");

// The position of the first `wanted` at or after `from`, or size when there is none. Inline and sixteen
// bytes a step: most searches end within a few bytes, where a call of memchr would cost more.
std::size_t FindByte(const char* data, std::size_t size, std::size_t from, char wanted)
{
    std::size_t pos = from;
#if defined(__SSE2__)
    const __m128i pattern = _mm_set1_epi8(wanted);
    // Only whole 16-byte blocks inside size are loaded, and the byte loop below finishes the rest.
    // The lowest set bit of the mask is the first match: a match at byte 5 of the block gives pos
    // + 5.
    for (; pos + 16 <= size; pos += 16)
    {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, pattern)));
        if (mask != 0)
            return pos + static_cast<std::size_t>(std::countr_zero(mask));
    }
#endif
    while (pos < size && data[pos] != wanted)
        ++pos;
    return pos;
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Elements whose body holds no tags.
constexpr std::array<std::string_view, 4> kRawTextElements = {"script", "style", "textarea", "title"};
} // namespace

bool MarkupTagReader::Next(MarkupTag& tag)
{
    const std::size_t size = page_.size();
    while (pos_ < size)
    {
        const std::size_t lt = FindByte(page_.data(), size, pos_, '<');
        // A '<' that is the last byte starts nothing, so reading ends there.
        if (lt + 1 >= size)
            break;
        pos_ = lt + 1;
        const char first = page_[pos_];
        // Comments, end tags and declarations yield no tag and are passed over whole.
        if (first == '!' || first == '/' || first == '?')
        {
            const bool comment = page_.substr(pos_, 3) == "!--";
            // Counts "</a" followed by a byte that ends a tag name, such as "</a>" or "</A "; the
            // | 0x20 folds 'A' into 'a'.
            if (first == '/' && pos_ + 2 < size && (page_[pos_ + 1] | 0x20) == 'a' && kTagNameEnd.Has(page_[pos_ + 2]))
                ++anchorEnds_;
            const std::size_t close =
                comment ? std::min(page_.find("-->", pos_ + 3), size) : FindByte(page_.data(), size, pos_, '>');
            // An unclosed comment or tag sends pos_ to the end; otherwise pos_ moves past "-->" (3
            // bytes) or past '>' (1 byte).
            pos_ = close == size ? size : close + (comment ? 3 : 1);
            continue;
        }
        // A '<' not followed by a letter is text: pos_ already sits one past it, so the search
        // resumes there.
        if (!IsAsciiLetter(first))
            continue;
        const std::size_t nameStart = pos_;
        while (pos_ < size && !kTagNameEnd.Has(page_[pos_]))
            ++pos_;
        tag.name = page_.substr(nameStart, pos_ - nameStart);
        tag.attributes.clear();
        // Cleared because the caller's tag is reused between calls.
        tag.rawText = {};
        ReadAttributes(tag);
        // Every raw-text name begins with s or t.
        const char nameStartLower = static_cast<char>(tag.name.front() | 0x20);
        if (nameStartLower != 's' && nameStartLower != 't')
            return true;
        for (const std::string_view raw : kRawTextElements)
        {
            if (SameNameIgnoringCase(tag.name, raw))
            {
                const std::string_view body = SkipRawText(raw);
                // Textarea and title bodies are skipped too, but their text is not handed out.
                if (raw == "style" || raw == "script")
                    tag.rawText = body;
                break;
            }
        }
        return true;
    }
    pos_ = size;
    return false;
}

void MarkupTagReader::ReadAttributes(MarkupTag& tag)
{
    // Locals rather than members: the compiler need not reload them after every store into `tag`.
    const char* const data = page_.data();
    const std::size_t size = page_.size();
    std::size_t pos = pos_;
    for (;;)
    {
        while (pos < size && kSpaceOrSlash.Has(data[pos]))
            ++pos;
        if (pos >= size)
            break;
        // The '>' is consumed, so pos_ is left just after the tag.
        if (data[pos] == '>')
        {
            ++pos;
            break;
        }
        // A name may begin with '=', so every round moves on by at least one byte.
        const std::size_t nameStart = pos++;
        while (pos < size && !kAttributeNameEnd.Has(data[pos]))
            ++pos;
        MarkupAttribute attribute{std::string_view(data + nameStart, pos - nameStart), {}};
        while (pos < size && kSpace.Has(data[pos]))
            ++pos;
        // Without '=', the attribute keeps an empty value.
        if (pos < size && data[pos] == '=')
        {
            ++pos;
            while (pos < size && kSpace.Has(data[pos]))
                ++pos;
            if (pos < size && (data[pos] == '"' || data[pos] == '\''))
            {
                const char quote = data[pos++];
                // An unclosed quote takes the value up to the end of the page.
                const std::size_t valueEnd = FindByte(data, size, pos, quote);
                attribute.value = std::string_view(data + pos, valueEnd - pos);
                pos = valueEnd == size ? size : valueEnd + 1;
            }
            else
            {
                const std::size_t valueStart = pos;
                while (pos < size && !kUnquotedValueEnd.Has(data[pos]))
                    ++pos;
                attribute.value = std::string_view(data + valueStart, pos - valueStart);
            }
        }
        // Attributes past the limit are still read, so pos keeps moving, but they are dropped.
        if (tag.attributes.size() < kMaxAttributes)
            tag.attributes.push_back(attribute);
    }
    pos_ = pos;
}

std::string_view MarkupTagReader::SkipRawText(std::string_view name)
{
    const std::size_t size = page_.size();
    const std::size_t bodyStart = pos_;
    // Looks for "</" followed by the name in any letter case, e.g. "</SCRIPT" for script. pos_ is
    // left on that '<' so that Next passes over the end tag as it passes over any other.
    for (std::size_t lt = page_.find('<', pos_); lt != std::string_view::npos; lt = page_.find('<', lt + 1))
    {
        if (lt + 2 + name.size() <= size && page_[lt + 1] == '/' &&
            SameNameIgnoringCase(page_.substr(lt + 2, name.size()), name))
        {
            pos_ = lt;
            return page_.substr(bodyStart, lt - bodyStart);
        }
    }
    // With no end tag, the body runs to the end of the page and reading stops.
    pos_ = size;
    return page_.substr(bodyStart);
}

} // namespace fotorake
