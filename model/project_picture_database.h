#pragma once

#include <filesystem>

namespace fotorake
{

// What a project needs of its picture database, which lives in the project's picture folder. The
// picture database implements it; ProjectRecords calls it when a project file is created, opened, saved and
// closed.
class ProjectPictureDatabase
{
public:
    virtual ~ProjectPictureDatabase() = default;

    // Creates a new, empty database in the folder. False when it cannot be created.
    [[nodiscard]] virtual bool Create(const std::filesystem::path& pictureFolder) = 0;
    // Opens the folder's database, or creates a new, empty one when there is none. An existing database
    // that cannot be read is never overwritten: false.
    [[nodiscard]] virtual bool OpenOrCreate(const std::filesystem::path& pictureFolder) = 0;
    // Makes what was written so far reach the disk.
    [[nodiscard]] virtual bool Flush() = 0;
    virtual void Close() = 0;
};

} // namespace fotorake
