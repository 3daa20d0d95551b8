/*
 * Settles the files left in the incoming folder. A recorded picture whose stored file is absent is
 * moved to its stored place, and every other file of the incoming shape is deleted. Names of
 * another shape are left alone.
 */
#include "model/incoming_pictures.h"

#include <string>
#include <system_error>
#include <vector>

#include "model/stored_name_index.h"
#include "platform/stored_name.h"

namespace fotorake
{

bool MoveIncomingPicture(const std::filesystem::path& pictureFolder, std::string_view storedName)
{
    const auto incoming = IncomingPicturePath(pictureFolder, storedName);
    const auto stored = StoredNameToPath(pictureFolder, storedName);
    if (!incoming || !stored)
        return false;
    std::error_code error;
    // The subfolder may not exist yet. Its error is overwritten by the rename, so only the rename
    // decides the result.
    std::filesystem::create_directories(stored->parent_path(), error);
    // A file already under the stored name has no record (the duplicate test let this picture in): the
    // recorded picture replaces it.
    std::filesystem::rename(*incoming, *stored, error);
    return !error;
}

void SettleIncomingPictures(const std::filesystem::path& pictureFolder, const StoredNameIndex& recorded)
{
    std::error_code error;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(pictureFolder / kIncomingFolder, error))
    {
        // Names are gathered before any rename or remove, so the directory is not changed while it
        // is being iterated.
        if (entry.is_regular_file(error))
            names.push_back(entry.path().filename().string());
    }
    for (const std::string& name : names)
    {
        const auto storedName = StoredNameOfIncoming(name);
        if (!storedName)
            continue;
        const auto stored = StoredNameToPath(pictureFolder, *storedName);
        if (recorded.NameInUse(*storedName) && !std::filesystem::exists(*stored, error) &&
            MoveIncomingPicture(pictureFolder, *storedName))
            continue;
        // Reached for an unrecorded name, for one whose stored file already exists, or after a
        // failed move.
        std::filesystem::remove(pictureFolder / kIncomingFolder / name, error);
    }
}

} // namespace fotorake
