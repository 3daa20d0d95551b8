#include "analysis/markup_tag_reader.h"

#include <array>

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
    [[nodiscard]] bool Has(char c) const { return members[static_cast<unsigned char>(c)]; }
    std::array<bool, 256> members{};
};
constexpr StopTable kTagNameEnd(" \t\n\r\f/>");
constexpr StopTable kAttributeNameEnd(" \t\n\r\f/>=");
constexpr StopTable kUnquotedValueEnd(" \t\n\r\f>");
constexpr StopTable kSpace(" \t\n\r\f");
constexpr StopTable kSpaceOrSlash(" \t\n\r\f/");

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
        const std::size_t lt = page_.find('<', pos_);
        if (lt == std::string_view::npos || lt + 1 >= size)
            break;
        pos_ = lt + 1;
        const char first = page_[pos_];
        if (first == '!' || first == '/' || first == '?')
        {
            const bool comment = page_.substr(pos_, 3) == "!--";
            const std::size_t close = comment ? page_.find("-->", pos_ + 3) : page_.find('>', pos_);
            pos_ = close == std::string_view::npos ? size : close + (comment ? 3 : 1);
            continue;
        }
        if (!IsAsciiLetter(first))
            continue;
        const std::size_t nameStart = pos_;
        while (pos_ < size && !kTagNameEnd.Has(page_[pos_]))
            ++pos_;
        tag.name = page_.substr(nameStart, pos_ - nameStart);
        tag.attributes.clear();
        tag.styleText = {};
        ReadAttributes(tag);
        // Every raw-text name begins with s or t.
        const char nameStartLower = static_cast<char>(tag.name.front() | 0x20);
        for (const std::string_view raw : kRawTextElements)
        {
            if (nameStartLower != 's' && nameStartLower != 't')
                break;
            if (SameNameIgnoringCase(tag.name, raw))
            {
                const std::string_view body = SkipRawText(raw);
                if (raw == "style")
                    tag.styleText = body;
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
    const std::size_t size = page_.size();
    for (;;)
    {
        while (pos_ < size && kSpaceOrSlash.Has(page_[pos_]))
            ++pos_;
        if (pos_ >= size)
            return;
        if (page_[pos_] == '>')
        {
            ++pos_;
            return;
        }
        // A name may begin with '=', so every round moves on by at least one byte.
        const std::size_t nameStart = pos_++;
        while (pos_ < size && !kAttributeNameEnd.Has(page_[pos_]))
            ++pos_;
        MarkupAttribute attribute{page_.substr(nameStart, pos_ - nameStart), {}};
        while (pos_ < size && kSpace.Has(page_[pos_]))
            ++pos_;
        if (pos_ < size && page_[pos_] == '=')
        {
            ++pos_;
            while (pos_ < size && kSpace.Has(page_[pos_]))
                ++pos_;
            if (pos_ < size && (page_[pos_] == '"' || page_[pos_] == '\''))
            {
                const char quote = page_[pos_++];
                const std::size_t close = page_.find(quote, pos_);
                const std::size_t valueEnd = close == std::string_view::npos ? size : close;
                attribute.value = page_.substr(pos_, valueEnd - pos_);
                pos_ = valueEnd == size ? size : valueEnd + 1;
            }
            else
            {
                const std::size_t valueStart = pos_;
                while (pos_ < size && !kUnquotedValueEnd.Has(page_[pos_]))
                    ++pos_;
                attribute.value = page_.substr(valueStart, pos_ - valueStart);
            }
        }
        if (tag.attributes.size() < kMaxAttributes)
            tag.attributes.push_back(attribute);
    }
}

std::string_view MarkupTagReader::SkipRawText(std::string_view name)
{
    const std::size_t size = page_.size();
    const std::size_t bodyStart = pos_;
    for (std::size_t lt = page_.find('<', pos_); lt != std::string_view::npos; lt = page_.find('<', lt + 1))
    {
        if (lt + 2 + name.size() <= size && page_[lt + 1] == '/' &&
            SameNameIgnoringCase(page_.substr(lt + 2, name.size()), name))
        {
            pos_ = lt;
            return page_.substr(bodyStart, lt - bodyStart);
        }
    }
    pos_ = size;
    return page_.substr(bodyStart);
}
