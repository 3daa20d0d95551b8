#include "picture/svg_document_check.h"

#include <algorithm>
#include <map>
#include <string>

namespace fotorake
{

namespace
{
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The entity declarations of the internal subset. Each general entity's value is taken as it stands:
// one that refers to another entity, a parameter entity or an external one is refused, so expansion can
// only be linear and never reads a file.
SvgCheck ReadEntities(std::string_view subset, std::map<std::string, std::size_t, std::less<>>& entities)
{
    std::size_t at = 0;
    while ((at = subset.find("<!ENTITY", at)) != std::string_view::npos)
    {
        at += 8;
        while (at < subset.size() && IsSpace(subset[at]))
            ++at;
        if (at < subset.size() && subset[at] == '%')
            return SvgCheck::LoadsOutside; // parameter entities can pull in declarations from elsewhere
        std::size_t nameEnd = at;
        while (nameEnd < subset.size() && !IsSpace(subset[nameEnd]))
            ++nameEnd;
        const std::string name(subset.substr(at, nameEnd - at));
        at = nameEnd;
        while (at < subset.size() && IsSpace(subset[at]))
            ++at;
        if (at >= subset.size() || (subset[at] != '"' && subset[at] != '\''))
            return SvgCheck::LoadsOutside; // SYSTEM or PUBLIC: the value lives in another file
        const char quote = subset[at];
        const std::size_t valueEnd = subset.find(quote, at + 1);
        if (valueEnd == std::string_view::npos)
            return SvgCheck::ExpandsTooMuch;
        const std::string_view value = subset.substr(at + 1, valueEnd - at - 1);
        if (value.find('&') != std::string_view::npos || value.find('%') != std::string_view::npos)
            return SvgCheck::ExpandsTooMuch;
        entities[name] = value.size();
        at = valueEnd + 1;
    }
    return SvgCheck::Accepted;
}

// The internal subset of the document type declaration, if the document has one.
std::string_view InternalSubset(std::string_view text, std::size_t& bodyStart)
{
    bodyStart = 0;
    const std::size_t doctype = text.find("<!DOCTYPE");
    if (doctype == std::string_view::npos)
        return {};
    const std::size_t open = text.find_first_of("[>", doctype);
    if (open == std::string_view::npos || text[open] == '>')
    {
        bodyStart = open == std::string_view::npos ? text.size() : open + 1;
        return {};
    }
    const std::size_t close = text.find("]", open);
    const std::size_t end = close == std::string_view::npos ? text.size() : close;
    bodyStart = std::min(text.size(), end + 1);
    return text.substr(open + 1, end - open - 1);
}

// Counts elements and their nesting; comments, CDATA and processing instructions hold no elements.
SvgCheck CheckElements(std::string_view text, const SvgLimits& limits)
{
    std::size_t elements = 0;
    std::size_t depth = 0;
    std::size_t at = 0;
    while ((at = text.find('<', at)) != std::string_view::npos)
    {
        const std::string_view rest = text.substr(at);
        if (rest.starts_with("<!--"))
        {
            const std::size_t end = text.find("-->", at + 4);
            at = end == std::string_view::npos ? text.size() : end + 3;
            continue;
        }
        if (rest.starts_with("<![CDATA["))
        {
            const std::size_t end = text.find("]]>", at + 9);
            at = end == std::string_view::npos ? text.size() : end + 3;
            continue;
        }
        const std::size_t close = text.find('>', at);
        if (close == std::string_view::npos)
            break;
        const std::string_view tag = text.substr(at, close - at + 1);
        at = close + 1;
        if (tag.starts_with("<?") || tag.starts_with("<!"))
            continue;
        if (tag.starts_with("</"))
        {
            depth -= depth > 0 ? 1 : 0;
            continue;
        }
        if (++elements > limits.maxElements)
            return SvgCheck::TooLarge;
        if (!tag.ends_with("/>") && ++depth > limits.maxDepth)
            return SvgCheck::TooLarge;
    }
    return SvgCheck::Accepted;
}
} // namespace

SvgCheck CheckSvgDocument(std::string_view text, const SvgLimits& limits)
{
    if (text.size() > limits.maxBytes)
        return SvgCheck::TooLarge;
    std::size_t bodyStart = 0;
    const std::string_view subset = InternalSubset(text, bodyStart);
    std::map<std::string, std::size_t, std::less<>> entities;
    if (const SvgCheck declared = ReadEntities(subset, entities); declared != SvgCheck::Accepted)
        return declared;
    if (!entities.empty())
    {
        // Every reference to a declared entity adds its value's length.
        std::size_t added = 0;
        const std::string_view body = text.substr(bodyStart);
        for (std::size_t at = body.find('&'); at != std::string_view::npos; at = body.find('&', at + 1))
        {
            const std::size_t end = body.find(';', at);
            if (end == std::string_view::npos)
                break;
            const auto entity = entities.find(body.substr(at + 1, end - at - 1));
            if (entity != entities.end() && (added += entity->second) > limits.maxEntityExpansion)
                return SvgCheck::ExpandsTooMuch;
        }
    }
    return CheckElements(text.substr(bodyStart), limits);
}

} // namespace fotorake
