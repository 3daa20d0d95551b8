#pragma once

namespace fotorake
{

// The orders of a picture list. The numbers are the ones the menus, the detail columns (1 to 6) and the
// remembered settings use.
enum SortKey : int
{
    kSortTaskOrder = 0, // grouping by task alone, before any key was applied
    kSortName = 1,      // fileName, byte by byte
    kSortSize = 2,
    kSortType = 3,
    kSortCreated = 4,    // fileDate
    kSortDownloaded = 5, // downloadTime
    kSortNotes = 6,      // byte by byte
    kSortReferrer = 7,   // by character
    kSortWidth = 8,
    kSortHeight = 9,
    kSortArea = 10,       // width × height as a signed 32-bit product
    kSortDefinition = 11, // dpi
};

inline constexpr int kFirstSortKey = kSortName;
inline constexpr int kLastSortKey = kSortDefinition;

[[nodiscard]] constexpr bool IsSortKey(int key)
{
    return key >= kFirstSortKey && key <= kLastSortKey;
}

} // namespace fotorake
