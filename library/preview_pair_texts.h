#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/picture_addresses.h"

namespace fotorake
{

class PictureRecordList;

// The file name of the library's picture stored under a name; nothing when the library has none there.
using FileNameLookup = std::function<std::optional<std::string>(std::string_view savedName)>;

// What a picture's properties say of its preview pairs: "Preview of NAME" for each original it is a
// preview of, "Original of NAME" for each of its previews, NAME being the other picture's file name.
// Pairs whose other picture is no longer in the library say nothing.
[[nodiscard]] std::vector<std::string> PreviewPairTexts(const std::vector<AddressPair>& storedPairs,
                                                        std::string_view savedName, const FileNameLookup& fileNameOf);

// The lookup over a picture list: a pass over it, which the few pairs of one picture can afford; removed
// pictures are not found.
[[nodiscard]] std::optional<std::string> FileNameInList(const PictureRecordList& pictures, std::string_view savedName);

} // namespace fotorake
