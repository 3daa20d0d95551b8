#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/picture_record.h"

namespace fotorake
{

// What the database maintenance learns by comparing the picture folder with the records. Only names of
// the stored-name shape are ever judged; anything else in the folder is the user's.

// Stored names of the picture files in the folder's one-character subfolders that no record names.
[[nodiscard]] std::vector<std::string> UnrecordedStoredNames(const std::filesystem::path& folder,
                                                             const std::set<std::string, std::less<>>& recorded);

// True when the record's picture file is certainly not there: its name has the stored shape and the
// file system says there is no such file (an error that is not "missing" answers false).
[[nodiscard]] bool StoredFileMissing(const std::filesystem::path& folder, std::string_view savedName);

// A record for a picture file found without one: the facts of its header, the file name as its name,
// its modification time as its file date; no task, page or notes. Nullopt when the file is not a
// picture of the kind its name says, or cannot be read.
[[nodiscard]] std::optional<PictureFileRecord> RecordOfUnrecordedFile(const std::filesystem::path& folder,
                                                                      std::string_view storedName);

} // namespace fotorake
