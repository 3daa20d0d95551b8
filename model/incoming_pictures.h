#pragma once

#include <filesystem>
#include <string_view>

namespace fotorake
{

class StoredNameIndex;

// Settles what a killed run left in the picture folder's "Incoming" subfolder: a picture whose record
// was written before the kill is moved to its stored name (the record is only written once the whole
// picture is there); anything else of the temporary-name shape is a part of a picture and is removed.
// Other names are left alone. Call only while no run writes into the folder.
void SettleIncomingPictures(const std::filesystem::path& pictureFolder, const StoredNameIndex& recorded);

// Moves a picture from its temporary name to its stored name, making its subfolder when needed.
[[nodiscard]] bool MoveIncomingPicture(const std::filesystem::path& pictureFolder, std::string_view storedName);

} // namespace fotorake
