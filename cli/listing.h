#pragma once

#include <string>
#include <string_view>

// One cell of a tab-separated listing: tabs and line breaks inside a value become blanks so that every
// item stays on its line and in its column.
[[nodiscard]] std::string ListingCell(std::string_view value);
