/*
 * Reads srcset values into candidates and picks the largest: ParseSrcset splits each candidate
 * into an address and descriptor text that ReadDescriptors scans for width and density. Each url
 * is a view into the parsed text and lasts only as long as it does.
 */
#include "analysis/srcset.h"

#include <charconv>

#include "analysis/html_space.h"

namespace fotorake
{

namespace
{
// The number in front of a descriptor's one-letter unit; 0 when it is not a positive number.
double DescriptorValue(std::string_view descriptor)
{
    double value = 0;
    // from_chars stops before the unit letter, and everything before it has to be the number:
    // "1.5x" gives 1.5, while "x2x" and "-3w" give 0.
    const char* last = descriptor.data() + descriptor.size() - 1;
    const auto [end, error] = std::from_chars(descriptor.data(), last, value);
    return error == std::errc() && end == last && value > 0 ? value : 0;
}

void ReadDescriptors(std::string_view descriptors, SrcsetCandidate& candidate)
{
    std::size_t pos = 0;
    while (pos < descriptors.size())
    {
        while (pos < descriptors.size() && IsHtmlSpace(descriptors[pos]))
            ++pos;
        const std::size_t start = pos;
        while (pos < descriptors.size() && !IsHtmlSpace(descriptors[pos]))
            ++pos;
        const std::string_view token = descriptors.substr(start, pos - start);
        // A lone letter has no number and is passed over.
        if (token.size() < 2)
            continue;
        // A later descriptor of the same unit overwrites an earlier one.
        if (token.back() == 'w')
            candidate.width = DescriptorValue(token);
        else if (token.back() == 'x')
            candidate.density = DescriptorValue(token);
    }
}
} // namespace

void ParseSrcset(std::string_view text, std::vector<SrcsetCandidate>& into)
{
    into.clear();
    std::size_t pos = 0;
    while (pos < text.size())
    {
        while (pos < text.size() && (IsHtmlSpace(text[pos]) || text[pos] == ','))
            ++pos;
        if (pos >= text.size())
            return;
        const std::size_t urlStart = pos;
        while (pos < text.size() && !IsHtmlSpace(text[pos]))
            ++pos;
        SrcsetCandidate candidate;
        candidate.url = text.substr(urlStart, pos - urlStart);
        // A comma right after the address ends the candidate with no descriptors, and every
        // trailing comma is dropped: "a.jpg,," gives "a.jpg".
        if (candidate.url.back() == ',')
        {
            while (!candidate.url.empty() && candidate.url.back() == ',')
                candidate.url.remove_suffix(1);
        }
        else
        {
            const std::size_t descriptorStart = pos;
            int depth = 0;
            // Commas inside parentheses stay part of the descriptors.
            while (pos < text.size() && (text[pos] != ',' || depth > 0))
            {
                if (text[pos] == '(')
                    ++depth;
                else if (text[pos] == ')' && depth > 0)
                    --depth;
                ++pos;
            }
            ReadDescriptors(text.substr(descriptorStart, pos - descriptorStart), candidate);
        }
        if (!candidate.url.empty())
            into.push_back(candidate);
    }
}

std::size_t LargestSrcsetCandidate(std::span<const SrcsetCandidate> candidates)
{
    bool byWidth = false;
    for (const SrcsetCandidate& candidate : candidates)
        byWidth = byWidth || candidate.width > 0;
    const auto size = [byWidth](const SrcsetCandidate& candidate)
    { return byWidth ? candidate.width : (candidate.density > 0 ? candidate.density : 1.0); };
    std::size_t largest = 0;
    for (std::size_t i = 1; i < candidates.size(); ++i)
    {
        // Strictly greater, so the first of equal sizes stays: 1x, 2x, 2x gives index 1.
        if (size(candidates[i]) > size(candidates[largest]))
            largest = i;
    }
    return largest;
}

} // namespace fotorake
