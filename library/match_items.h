#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fotorake
{

// A search text turned into the items a record's text is tested for: lower-cased, split at every ";".
// Each piece before a ";" is an item, an empty one too; the rest after the last ";" is one when it is
// not empty. At most 128 items; the rest of the text is ignored.
[[nodiscard]] std::vector<std::string> MatchItems(std::string_view criterionText);

// 1 when the criterion had no items (its text was empty); else 0 for an empty record text; else 1 when
// any item occurs in the lower-cased record text, 0 when none does. An empty item occurs in every text.
[[nodiscard]] int MatchText(std::string_view recordText, const std::vector<std::string>& items);

// Lower-cases the letters A to Z; every other byte, and so every multibyte character, stays as it is.
[[nodiscard]] std::string LowerCased(std::string_view text);

} // namespace fotorake
