/*
 * Compares the picture folder with the records for database maintenance. UnrecordedStoredNames
 * lists stored-shaped files in one-character subfolders that are not in the recorded set.
 * RecordOfUnrecordedFile builds a new record for one such name from the file's header and status,
 * and StoredFileMissing tells whether a recorded file is gone.
 */
#include "model/folder_audit.h"

#include <cerrno>
#include <ctime>
#include <fstream>
#include <sys/stat.h>

#include "model/stored_name_index.h"
#include "model/stored_picture_type.h"
#include "picture/image_info.h"
#include "platform/stored_name.h"
#include "platform/text_field.h"

namespace fotorake
{

std::vector<std::string> UnrecordedStoredNames(const std::filesystem::path& folder,
                                               const std::set<std::string, std::less<>>& recorded)
{
    std::vector<std::string> names;
    std::error_code error;
    // With the error-code overload, an unreadable folder yields no entries instead of throwing, so
    // a listing failure only shortens the list.
    for (const auto& subfolder : std::filesystem::directory_iterator(folder, error))
    {
        const std::string folderName = subfolder.path().filename().string();
        if (folderName.size() != 1 || !subfolder.is_directory(error))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(subfolder.path(), error))
        {
            const std::optional<std::string> storedName =
                StoredNameOfFile(folderName[0], entry.path().filename().string());
            if (storedName && entry.is_regular_file(error) && !recorded.contains(*storedName))
                names.push_back(*storedName);
        }
    }
    return names;
}

bool StoredFileMissing(const std::filesystem::path& folder, std::string_view savedName)
{
    const auto file = StoredNameToPath(folder, savedName);
    struct stat status
    {
    };
    // Only ENOENT counts as missing. A failing stat for any other reason, or a name that gives no
    // path, answers false.
    return file && ::stat(file->c_str(), &status) != 0 && errno == ENOENT;
}

std::optional<PictureFileRecord> RecordOfUnrecordedFile(const std::filesystem::path& folder,
                                                        std::string_view storedName)
{
    const auto file = StoredNameToPath(folder, storedName);
    struct stat status
    {
    };
    if (!file || ::stat(file->c_str(), &status) != 0)
        return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    std::string head(ImageInfo::kAnalysedBytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // For a file shorter than kAnalysedBytes, the head is cut to the bytes actually read.
    head.resize(static_cast<std::size_t>(in.gcount()));

    const std::string fileName = file->filename().string();
    ImageInfo facts;
    facts.fileSize = static_cast<std::uint32_t>(status.st_size);
    if (facts.AnalyseHeader(fileName.c_str(), reinterpret_cast<const unsigned char*>(head.data()), head.size()) != 0 ||
        !IsPictureType(facts.type) ||
        std::string_view(facts.storeName).substr(kStoredNameKeyLength) != storedName.substr(kStoredNameKeyLength))
        return std::nullopt;
    if (facts.width == 0 || facts.height == 0)
        (void)facts.ReadSizeFromFile(*file);

    PictureFileRecord record{};
    CopyToField(record.savedName, storedName);
    CopyToField(record.fileName, fileName);
    record.fileDate = static_cast<std::int32_t>(status.st_mtim.tv_sec);
    // The download time is when this record is made; the file's modification time goes to fileDate
    // instead.
    record.downloadTime = static_cast<std::int32_t>(std::time(nullptr));
    record.frames = FrameCountField(facts.frames);
    record.width = static_cast<std::int32_t>(facts.width);
    record.height = static_cast<std::int32_t>(facts.height);
    record.dpi = static_cast<std::int32_t>(facts.dpi);
    record.depth = static_cast<std::uint8_t>(facts.bitsPerPixel);
    record.size = static_cast<std::int32_t>(facts.fileSize);
    record.type = PictureTypeOfStoredName(storedName);
    return record;
}

} // namespace fotorake
