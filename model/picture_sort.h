#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "model/picture_record.h"

namespace fotorake
{

// The stable sorting behind the picture lists. Each function takes the records in their current order
// and returns that order's positions rearranged: result[i] is the current position of the record that
// goes i-th. Records that compare equal keep their current relative order, in both directions; a
// record goes first in descending order only when its value is strictly greater.

// By one of the eleven keys (1 … 11).
[[nodiscard]] std::vector<std::uint32_t> SortedPositions(std::span<const PictureRecord* const> records, int key,
                                                         bool ascending);
// By taskId, ascending: the grouping by task.
[[nodiscard]] std::vector<std::uint32_t> PositionsGroupedByTask(std::span<const std::int32_t> taskIds);

// The value the area key compares: width × height as a signed 32-bit product, wrapping as it overflows.
[[nodiscard]] std::int32_t AreaValue(std::int32_t width, std::int32_t height);

} // namespace fotorake
