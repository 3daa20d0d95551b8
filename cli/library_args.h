#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fotorake
{

// The sort key a --sort name stands for: name, size, type, created, downloaded, notes, referrer, width,
// height, area or dpi give 1 to 11.
[[nodiscard]] std::optional<int> SortKeyNamed(std::string_view name);
// A picture id: a decimal number from 1 to 4294967295.
[[nodiscard]] std::optional<std::uint32_t> PictureIdFrom(const std::string& text);
// A task id for --task: 0 (every task) or a task's id.
[[nodiscard]] std::optional<std::int32_t> TaskIdFrom(const std::string& text);

} // namespace fotorake
