#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/picture_base.h"
#include "model/picture_folder.h"
#include "platform/settings_store.h"
#include "platform/text_field.h"
#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"

namespace
{
struct Picture
{
    std::string fileName;
    std::int32_t taskId = 1;
    std::int32_t size = 1000;
    std::string referrer = "http://h/";
    std::uint8_t state = kPictureNormal;
};

// A project made by fotorake-cli whose picture folder holds the given pictures, each with its file.
struct LibraryProject
{
    explicit LibraryProject(const std::vector<Picture>& pictures)
    {
        const CliResult made = Run({"new", project, "--name", "Walls"});
        EXPECT_EQ(made.exitCode, 0) << made.err;
        CPictureBase base;
        EXPECT_EQ(base.CreatePictureBase(folder / kPictureDatabaseFile), 1);
        int n = 0;
        for (const Picture& picture : pictures)
        {
            std::string saved = "A\\Bq3xR8kZtYw2mN0pLc5";
            saved += static_cast<char>('a' + n++);
            saved += ".jpg";
            _PictureFileRecord record{};
            record.taskId = picture.taskId;
            CopyToField(record.savedName, saved);
            CopyToField(record.fileName, picture.fileName);
            CopyToField(record.referrer, picture.referrer);
            record.size = picture.size;
            record.type = 5;
            std::filesystem::create_directories(folder / "A");
            WriteFileBytes(folder / "A" / saved.substr(2), "bytes of " + picture.fileName);
            auto added = base.AddPicture(record, nullptr);
            EXPECT_TRUE(added);
            added->state = picture.state;
            EXPECT_EQ(base.UpdatePicture(*added, nullptr), 1);
        }
    }

    CliResult Run(std::vector<std::string> arguments, const std::string& input = {}) const
    {
        arguments.insert(arguments.begin(),
                         {"--config-dir", dir.Path().string(), "--profiles", (dir / "Fotorake.prf").string()});
        return RunCli(arguments, input);
    }

    // The first column of each listed line after the header.
    static std::vector<std::string> FirstColumn(const std::string& listing)
    {
        std::vector<std::string> ids;
        std::size_t at = listing.find('\n');
        while (at != std::string::npos && at + 1 < listing.size())
        {
            const std::size_t end = listing.find('\n', at + 1);
            ids.push_back(listing.substr(at + 1, listing.find('\t', at + 1) - at - 1));
            at = end;
        }
        return ids;
    }

    std::vector<std::uint8_t> States() const
    {
        CPictureBase base;
        EXPECT_EQ(base.OpenPictureBase(folder / kPictureDatabaseFile), 1);
        std::vector<std::uint8_t> states;
        for (const auto& picture : base.Pictures())
            states.push_back(picture.state);
        return states;
    }

    TempDir dir;
    const std::string project = (dir / "p.FRP").string();
    const std::filesystem::path folder = dir / "p.files";
};

using Lines = std::vector<std::string>;
} // namespace

TEST(CliLibrary, PicturesListsSortedPagesOfATask)
{
    LibraryProject p({{"b.jpg", 1, 300}, {"B.jpg", 2, 100}, {"a.jpg", 1, 200}, {"gone.jpg", 1, 50, "", 2}});
    auto result = p.Run({"pictures", p.project, "--sort", "name"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out.substr(0, result.out.find('\n')),
              "id\ttaskId\tstate\tfileName\tsize\ttype\tcreated\tdownloaded\tnotes\twidth\theight\tdpi\tdepth\tframes"
              "\tsavedName\treferrer");
    EXPECT_EQ(LibraryProject::FirstColumn(result.out), (Lines{"2", "3", "1"}));
    result = p.Run({"pictures", p.project, "--task", "1", "--sort", "size", "--desc"});
    EXPECT_EQ(LibraryProject::FirstColumn(result.out), (Lines{"1", "3"}));
    result = p.Run({"pictures", p.project, "--sort", "size", "--page", "2", "--per-page", "2"});
    EXPECT_EQ(LibraryProject::FirstColumn(result.out), (Lines{"1"}));
    result = p.Run({"pictures", p.project, "--page", "9", "--per-page", "2"});
    EXPECT_EQ(LibraryProject::FirstColumn(result.out), Lines{});
    result = p.Run({"--format", "json", "pictures", p.project, "--task", "2"});
    EXPECT_EQ(
        result.out.rfind(R"([{"id":2,"taskId":2,"savedName":"A\\Bq3xR8kZtYw2mN0pLc5b.jpg","fileName":"B.jpg",)", 0), 0u)
        << result.out;
    for (const auto& bad : std::vector<std::vector<std::string>>{
             {"--sort", "colour"}, {"--page", "0"}, {"--per-page", "x"}, {"--task", "-1"}})
    {
        std::vector<std::string> arguments = {"pictures", p.project};
        arguments.insert(arguments.end(), bad.begin(), bad.end());
        EXPECT_EQ(p.Run(arguments).exitCode, 2) << bad[0];
    }
}

TEST(CliLibrary, SearchFindsAndRemembersItsCriteria)
{
    LibraryProject p({{"a.jpg", 1, 1, "http://h/Photo/"},
                      {"b.jpg", 1, 1, ""},
                      {"c.jpg", 1, 1, "http://h/gallery"},
                      {"d.jpg", 1, 1, "http://h/photo", kPictureRemoved}});
    auto result = p.Run({"search", p.project, "--url", "Photo;GALLERY", "--created-after", "1970-01-01"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(LibraryProject::FirstColumn(result.out), Lines{});
    result = p.Run({"search", p.project, "--url", "Photo;GALLERY"});
    EXPECT_EQ(LibraryProject::FirstColumn(result.out), (Lines{"1", "3"}));
    IniSettingsStore settings(p.dir / "Fotorake.conf");
    EXPECT_EQ(settings.GetString("SEARCH", "URL", ""), "Photo;GALLERY");
    EXPECT_EQ(settings.GetString("SEARCH", "CREATEAFTER", ""), "0");
    EXPECT_EQ(p.Run({"search", p.project, "--created-after", "2024-02-30"}).exitCode, 2);
    // With no user profile, nothing filled in is a search for every picture.
    result = p.Run({"search", p.project});
    EXPECT_EQ(LibraryProject::FirstColumn(result.out), (Lines{"1", "2", "3"}));
    ASSERT_EQ(p.Run({"profile", "add", "big", "minWidth=10"}).exitCode, 0);
    result = p.Run({"search", p.project});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Please input some search options.\n");
    result = p.Run({"search", p.project, "--profile", "1"});
    EXPECT_EQ(LibraryProject::FirstColumn(result.out), Lines{}) << "the pictures are 0 pixels wide";
    EXPECT_EQ(p.Run({"search", p.project, "--profile", "7"}).exitCode, 1);
}

TEST(CliLibrary, CheckMarksAndBulkFileCommands)
{
    LibraryProject p({{"a.jpg", 1}, {"b.jpg", 1}, {"c.jpg", 2}});
    auto result = p.Run({"check", p.project, "--task", "1"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "Checked 2 items.\n");
    result = p.Run({"invert", p.project, "--id", "2", "--id", "3"});
    EXPECT_EQ(result.err, "Checked 1 items and Unchecked 1 items.\n");
    EXPECT_EQ(p.States(), (std::vector<std::uint8_t>{1, 0, 1}));
    EXPECT_EQ(p.Run({"uncheck", p.project, "--id", "9"}).exitCode, 1);
    EXPECT_EQ(p.Run({"check", p.project, "--task", "1", "--id", "1"}).exitCode, 2);

    const auto keep = p.dir / "keep";
    std::filesystem::create_directories(keep);
    result = p.Run({"copy-checked", p.project, keep.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "Copy 2 pictures to " + keep.string() + "/.\n");
    EXPECT_EQ(ListFolder(keep), (Lines{"a_Bq3xR8kZtYw2mN0pLc5a.jpg", "c_Bq3xR8kZtYw2mN0pLc5c.jpg"}));
    EXPECT_EQ(p.Run({"move-checked", p.project, keep.string()}).exitCode, 0) << "without --yes nothing moves";
    EXPECT_EQ(p.States(), (std::vector<std::uint8_t>{1, 0, 1}));
    result = p.Run({"--yes", "delete-checked", p.project, "--task", "2"});
    EXPECT_EQ(result.err, "Are you sure to delete these pictures? Yes\nDeleted 1 items.\n");
    EXPECT_EQ(p.States(), (std::vector<std::uint8_t>{1, 0, 2}));
    EXPECT_EQ(p.Run({"copy-checked", p.project, (p.dir / "none").string()}).exitCode, 1);
}

TEST(CliLibrary, SinglePictureCommands)
{
    LibraryProject p({{"a.jpg"}, {"b.jpg"}, {"c.jpg"}});
    const auto keep = p.dir / "keep";
    std::filesystem::create_directories(keep);
    ASSERT_EQ(p.Run({"copy", p.project, "1", keep.string()}).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(keep / "a.jpg"), "bytes of a.jpg");
    // Without DEST the remembered folder and the picture's name; a copy asks before replacing.
    WriteFileBytes(keep / "b.jpg", "older");
    auto result = p.Run({"copy", p.project, "2"});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(ReadFileBytes(keep / "b.jpg"), "older");
    ASSERT_EQ(p.Run({"--yes", "copy", p.project, "2"}).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(keep / "b.jpg"), "bytes of b.jpg");
    EXPECT_EQ(p.Run({"move", p.project, "2", keep.string()}).exitCode, 1) << "b.jpg is there already";
    ASSERT_EQ(p.Run({"move", p.project, "3", (keep / "moved.jpg").string()}).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(keep / "moved.jpg"), "bytes of c.jpg");
    ASSERT_EQ(p.Run({"--yes", "delete", p.project, "1"}).exitCode, 0);
    EXPECT_EQ(p.States(), (std::vector<std::uint8_t>{2, 0, 2}));
    ASSERT_EQ(p.Run({"notes", p.project, "2", "a note"}).exitCode, 0);
    result = p.Run({"--format", "json", "pictures", p.project});
    EXPECT_NE(result.out.find(R"("notes":"a note")"), std::string::npos) << result.out;
    EXPECT_EQ(p.Run({"notes", p.project, "1", "x"}).exitCode, 1) << "a removed picture";
}

TEST(CliLibrary, ReportDatabaseMaintenanceAndTaskRemoval)
{
    LibraryProject p({{"a.jpg", 1, 1048576}, {"b.jpg", 1, 524288}, {"c.jpg", 1, 999, "", kPictureRemoved}});
    auto result = p.Run({"report", p.project});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out.substr(0, result.out.rfind("Create: ")), "Walls\nTotal Pictures: 2\nTotal Size: 1.50 MB\n");
    EXPECT_TRUE(std::filesystem::exists(p.folder / "Report.htm"));

    result = p.Run({"db", "optimize", p.project});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "2 pictures and thumbnails saved.\n");
    EXPECT_EQ(p.States().size(), 2u);
    EXPECT_EQ(p.Run({"db", "defragment", p.project}).exitCode, 2);

    ASSERT_EQ(p.Run({"task", "add", p.project, "http://h/"}).exitCode, 0);
    result = p.Run({"--yes", "task", "remove", p.project, "1"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(p.States(), (std::vector<std::uint8_t>{2, 2}));
    EXPECT_EQ(ListFolder(p.folder / "A"), Lines{});
}
