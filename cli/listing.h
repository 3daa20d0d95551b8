#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fotorake
{

// One cell of a tab-separated listing: tabs and line breaks inside a value become blanks so that every
// item stays on its line and in its column.
[[nodiscard]] std::string ListingCell(std::string_view value);

struct CliContext;
// The id of what a command made: the number on its line, or {"id": N} with --format json.
void PrintNewId(const CliContext& context, std::int64_t id);

} // namespace fotorake
