#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "library/library_context.h"
#include "model/picture_folder.h"
#include "model/picture_library.h"
#include "platform/settings_store.h"
#include "platform/text_field.h"
#include "tests/support/progress_doubles.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/temp_dir.h"

namespace fotorake
{

// A project's picture folder with an open picture database whose pictures have real files, and the
// context the library's operations run in.
class LibraryFolder
{
public:
    LibraryFolder() { EXPECT_EQ(base.CreatePictureBase(folder / kPictureDatabaseFile), 1); }

    // A stored name of the program's shape, different for every n.
    static std::string StoredName(int n, std::string_view extension = ".jpg")
    {
        std::string name = "A\\Bq3xR8kZtYw2mN0pLc";
        name += static_cast<char>('A' + n / 26 % 26);
        name += static_cast<char>('a' + n % 26);
        return name + std::string(extension);
    }

    // Adds a picture whose file holds `content`; its id.
    std::uint32_t Add(std::string_view fileName, std::int32_t taskId = 1, const std::string& savedName = {},
                      bool writeFile = true)
    {
        const std::string saved = savedName.empty() ? StoredName(next_++) : savedName;
        PictureFileRecord record{};
        record.taskId = taskId;
        CopyToField(record.savedName, saved);
        CopyToField(record.fileName, fileName);
        record.size = 100;
        record.type = 5;
        if (writeFile && saved.size() > 2 && saved[1] == '\\')
        {
            std::filesystem::create_directories(folder / saved.substr(0, 1));
            WriteFileBytes(folder / saved.substr(0, 1) / saved.substr(2), "picture " + saved);
        }
        const auto added = base.AddPicture(record, nullptr);
        EXPECT_TRUE(added);
        return added ? added->id : 0;
    }

    // The file of a picture added with a stored name of the program's shape.
    [[nodiscard]] std::filesystem::path FileOf(std::uint32_t id) const
    {
        const std::string saved(FieldText(base.PictureList().FindById(id)->savedName));
        return folder / saved.substr(0, 1) / saved.substr(2);
    }

    void SetState(std::uint32_t id, std::uint8_t state)
    {
        PictureRecord picture = *base.PictureList().FindById(id);
        picture.state = state;
        ASSERT_EQ(base.UpdatePicture(picture, nullptr), 1);
    }

    [[nodiscard]] std::uint8_t StateOf(std::uint32_t id) const { return base.PictureList().FindById(id)->state; }

    // The states as stored: the database read again from its file.
    [[nodiscard]] std::uint8_t StoredStateOf(std::uint32_t id) const
    {
        PictureLibrary reread;
        EXPECT_EQ(reread.OpenPictureBase(folder / kPictureDatabaseFile), 1);
        const auto picture = reread.PictureList().FindById(id);
        return picture ? picture->state : 255;
    }

    TempDir dir;
    const std::filesystem::path folder = dir / "p.files";
    const bool folderMade = std::filesystem::create_directories(folder);
    PictureLibrary base;
    ScriptedPrompter prompter;
    RecordingSearch progress;
    IniSettingsStore settings{dir / "Fotorake.conf"};
    LibraryContext context{base, folder, prompter, progress, settings};

private:
    int next_ = 0;
};

} // namespace fotorake
