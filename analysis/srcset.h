#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace fotorake
{

// One candidate of a srcset list: its address and descriptor (0 where none was given).
struct SrcsetCandidate
{
    std::string_view url;
    double width = 0;   // "640w"
    double density = 0; // "2x"
};

// The candidates of a srcset value, in order, read as a browser reads them: an address ends at white
// space, a comma right after it ends the candidate, and descriptors run to the next comma outside
// parentheses. Unknown descriptors are passed over.
void ParseSrcset(std::string_view text, std::vector<SrcsetCandidate>& into);

// The index of the largest candidate, the first on a tie: by width when any candidate gives one, else by
// density (none given counts as 1x). Candidates must not be empty.
[[nodiscard]] std::size_t LargestSrcsetCandidate(std::span<const SrcsetCandidate> candidates);

} // namespace fotorake
