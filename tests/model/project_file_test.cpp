/*
 * Tests how ProjectRecords reads and writes a project file: a fixed-size header followed by
 * fixed-size task records, with a picture folder named after the file. ByteImage places values at
 * the offsets of the layout table, so a test can write a file by hand, open it, change it, save it
 * and compare the result byte for byte with ByteDifference. A refused file must stay untouched and
 * leave the project empty. A partial record at the end is named in a prompter message and kept in
 * a .bak copy at the first save. RecordingPictureDatabase logs the order in which opening, saving
 * and closing drive the picture database.
 */
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "model/picture_folder.h"
#include "model/project_picture_database.h"
#include "model/project_records.h"
#include "model/task_commands.h"
#include "platform/md5.h"
#include "platform/text_field.h"
#include "tests/support/byte_image.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/temp_dir.h"

using namespace fotorake;

namespace
{
// The header and record sizes the tests assume; HeaderImage writes them into the header, so a file
// built here passes the size check that OpenProjectFile makes.
constexpr std::size_t kHeaderSize = 2254;
constexpr std::size_t kRecordSize = 3500;
// Start of the options block inside a record; option fields are given relative to it, so kOptions
// + 2120 is byte 3488 of the record.
constexpr std::size_t kOptions = 1368;

// A project file header built from the layout table.
ByteImage HeaderImage(std::uint32_t idCounter, std::uint32_t recordSize = 3500, std::uint32_t headerSize = 2254)
{
    // The header fields the tests read back are the magic at 0, the id counter at 7, the record
    // size at 11, the header size at 15 and the created time at 114.
    ByteImage header(kHeaderSize);
    // The magic takes bytes 0 to 6, which is why the bad-magic case overwrites byte 6; tests pass
    // wrong sizes here to provoke BadHeaderSizes.
    header.Text(0, "CFR0110").U32(7, idCounter).U32(11, recordSize).U32(15, headerSize).U32(114, 1'000'000'000);
    return header;
}

// One record with the id at 0, the name at 4, the url at 68 and the state at 3496, plus option
// values. The test reads back levels 4 from options offset 2120 and pictureScope 2 from 2119.
ByteImage TaskImage(std::uint32_t id, std::string_view name, std::string_view url, std::uint8_t state)
{
    ByteImage task(kRecordSize);
    task.U32(0, id).Text(4, name).Text(68, url).U8(3496, state);
    task.I32(kOptions + 0, 3).U8(kOptions + 2118, 1).U8(kOptions + 2119, 2).I32(kOptions + 2120, 4);
    return task;
}

// Returns 0 when stat fails.
ino_t InodeOf(const std::filesystem::path& file)
{
    struct stat status
    {
    };
    return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

// The record's bytes as they sit in memory, padding included. Comparing them with a saved record
// only works because TaskRecord has the file's record layout, which
// WrittenRecordsFollowTheLayoutTable checks.
std::string BytesOf(const TaskRecord& record)
{
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// Records what the project asks of its picture database; each answer can be made to fail.
class RecordingPictureDatabase final : public ProjectPictureDatabase
{
public:
    // Each call appends one line to calls and returns succeed. Setting succeed to false makes
    // create, open and flush fail.
    bool Create(const std::filesystem::path& folder) override
    {
        calls.push_back("create " + folder.string());
        return succeed;
    }
    bool OpenOrCreate(const std::filesystem::path& folder) override
    {
        calls.push_back("open " + folder.string());
        return succeed;
    }
    bool Flush() override
    {
        calls.emplace_back("flush");
        return succeed;
    }
    // Close returns nothing, so it is only logged.
    void Close() override { calls.emplace_back("close"); }

    std::vector<std::string> calls;
    bool succeed = true;
};
} // namespace

// Only the last extension is replaced, so dots earlier in the name or in a folder stay. A name
// without an extension gets .files appended, and an empty path stays empty. Every non-empty result
// ends with a separator.
TEST(PictureFolder, ReplacesTheFileNameExtensionWithFiles)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/pics/Project0001.FRP", "/pics/Project0001.files/"},
        {"/pics/a.b.FRP", "/pics/a.b.files/"},
        {"/home/x.y/project", "/home/x.y/project.files/"},
        {"relative.FRP", "relative.files/"},
        {"", ""},
    };
    for (const auto& [file, folder] : cases)
        EXPECT_EQ(PictureFolderFor(file).string(), folder) << file;
}

TEST(ProjectFile, OpensAFileBuiltFromTheHeaderTable)
{
    TempDir dir;
    const auto file = dir / "Walls.FRP";
    // Counter 7 matches the highest task id in the file.
    ByteImage header = HeaderImage(7);
    header.U8(126 + 2125, 9); // reserved options block: kept, never interpreted
    WriteFileBytes(file, header.Bytes() + TaskImage(0, "Walls", "", 0).Bytes() +
                             TaskImage(7, "gallery", "http://example.com/g/", 1).Bytes());
    ProjectRecords project;
    ScriptedPrompter prompter;
    // OpenProjectFile returns 1 on success and 0 on refusal. With no password flag in the header,
    // nothing is asked.
    ASSERT_EQ(project.OpenProjectFile(file, prompter), 1);
    EXPECT_TRUE(prompter.questions.empty()) << "no password asked";
    ASSERT_EQ(project.RecordCount(), 2u);
    EXPECT_EQ(project.IdCounter(), 7u);
    EXPECT_EQ(project.Header().created, 1'000'000'000u);
    EXPECT_FALSE(project.Header().HasPassword());
    const TaskRecord* task = project.FindTask(7);
    ASSERT_NE(task, nullptr);
    EXPECT_STREQ(task->url, "http://example.com/g/");
    EXPECT_EQ(task->state, 1);
    EXPECT_EQ(task->options.levels, 4);
    EXPECT_EQ(task->options.pictureScope, 2);
    EXPECT_FALSE(project.IsDirty());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Walls.files")) << "picture folder made when missing";

    // A saved change keeps the header's other fields, the reserved block included.
    RenameTask(project, 0, "Walls 2");
    // RenameTask marks the project dirty, so this save really writes. The first kHeaderSize bytes
    // must equal the hand-built header, the reserved byte at 2251 included.
    ASSERT_EQ(project.SaveProject(), 1);
    const std::string saved = ReadFileBytes(file);
    EXPECT_EQ(ByteDifference(header.Bytes(), saved.substr(0, kHeaderSize)), "");
    // 2254 + 2 × 3500 = 9254 bytes, so no record was added or dropped.
    EXPECT_EQ(saved.size(), kHeaderSize + 2 * kRecordSize);
}

// Every case must return 0, leave no records and no file path, and leave the file's bytes as they
// were.
TEST(ProjectFile, RefusesForeignDamagedOrEmptyFiles)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        StoreError error;
    };
    // The root record, appended after each header that should otherwise be accepted.
    const std::string root = TaskImage(0, "p", "", 0).Bytes();
    std::string badMagic = HeaderImage(0).Bytes() + root;
    // Only the last magic byte differs, so the magic check alone must refuse the file.
    badMagic[6] = '1';
    // Thirteen bytes stop inside the record-size field at 11 to 14, so BadHeaderSizes. Two
    // thousand bytes pass the sizes but fall short of 2254, so ShortHeader. The last two cases are
    // refused while LastError stays None, because neither holds a whole record after the header.
    const Case cases[] = {
        {"bad magic", badMagic, StoreError::BadMagic},
        {"shorter than the magic", "CFR", StoreError::BadMagic},
        {"wrong header size", HeaderImage(0, 3500, 2253).Bytes() + root, StoreError::BadHeaderSizes},
        {"wrong record size", HeaderImage(0, 3499, 2254).Bytes() + root, StoreError::BadHeaderSizes},
        {"ends inside the sizes", HeaderImage(0).Bytes().substr(0, 13), StoreError::BadHeaderSizes},
        {"ends inside the header", HeaderImage(0).Bytes().substr(0, 2000), StoreError::ShortHeader},
        {"no record", HeaderImage(0).Bytes(), StoreError::None},
        {"only part of a record", HeaderImage(0).Bytes() + root.substr(0, 3499), StoreError::None},
    };
    for (const auto& c : cases)
    {
        TempDir dir;
        WriteFileBytes(dir / "p.FRP", c.bytes);
        ProjectRecords project;
        // NewProject first gives the project a root record, so a count of 0 afterwards shows that
        // a refused open clears what was there.
        project.NewProject();
        ScriptedPrompter prompter;
        EXPECT_EQ(project.OpenProjectFile(dir / "p.FRP", prompter), 0) << c.what;
        EXPECT_EQ(project.LastError(), c.error) << c.what;
        EXPECT_EQ(project.RecordCount(), 0u) << c.what;
        EXPECT_TRUE(project.FilePath().empty());
        EXPECT_EQ(ByteDifference(c.bytes, ReadFileBytes(dir / "p.FRP")), "") << "a refused file is not touched";
    }
}

TEST(ProjectFile, MissingFileOrFolderCannotBeOpened)
{
    TempDir dir;
    ScriptedPrompter prompter;
    // Both a missing file and a directory report OpenFailed.
    for (const auto& path : {dir / "none.FRP", dir.Path()})
    {
        ProjectRecords project;
        EXPECT_EQ(project.OpenProjectFile(path, prompter), 0);
        EXPECT_EQ(project.LastError(), StoreError::OpenFailed);
    }
}

TEST(ProjectFile, RaggedTailIsNamedInAWarningAndKeptInABackupAtTheFirstSave)
{
    TempDir dir;
    const auto file = dir / "p.FRP";
    const std::string root = TaskImage(0, "p", "", 0).Bytes();
    const std::string task = TaskImage(7, "Birds", "http://127.0.0.1/birds/", 0).Bytes();
    // One byte short, as `truncate -s -1` leaves it.
    const std::string found = HeaderImage(7).Bytes() + root + task.substr(0, kRecordSize - 1);
    WriteFileBytes(file, found);
    ProjectRecords project;
    ScriptedPrompter prompter;
    // The open still succeeds: the partial record is dropped and only the root record stays,
    // unchanged byte for byte.
    ASSERT_EQ(project.OpenProjectFile(file, prompter), 1);
    EXPECT_EQ(project.RecordCount(), 1u);
    EXPECT_EQ(ByteDifference(root, BytesOf(project.Records()[0])), "");
    ASSERT_EQ(prompter.messages.size(), 1u);
    // The message gives the bytes found against the record size, plus the id and name read from
    // the partial bytes. Those fit because the id and name end at byte 68.
    EXPECT_NE(prompter.messages[0].find("partial task record (3499 of 3500 bytes), task 7 \"Birds\""),
              std::string::npos)
        << prompter.messages[0];
    // It also names the backup path, the file name plus .bak, although the backup is not written
    // yet.
    EXPECT_NE(prompter.messages[0].find(file.string() + ".bak"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "p.FRP.bak")) << "nothing is written before a save";

    RenameTask(project, 0, "q");
    ASSERT_EQ(project.SaveProject(), 1);
    // The save writes only whole records, so the file is now a header and one record, while the
    // backup holds the bytes exactly as found.
    EXPECT_EQ(ReadFileBytes(file).size(), kHeaderSize + kRecordSize);
    EXPECT_TRUE(ReadFileBytes(dir / "p.FRP.bak") == found);

    // Later saves leave the evidence alone; a whole file opens without a word.
    RenameTask(project, 0, "r");
    ASSERT_EQ(project.SaveProject(), 1);
    EXPECT_TRUE(ReadFileBytes(dir / "p.FRP.bak") == found);
    ScriptedPrompter quiet;
    ASSERT_EQ(project.OpenProjectFile(file, quiet), 1);
    EXPECT_TRUE(quiet.messages.empty());
}

TEST(ProjectFile, ATailTooShortForATaskIdIsStillReported)
{
    TempDir dir;
    const auto file = dir / "p.FRP";
    const std::string root = TaskImage(0, "p", "", 0).Bytes();
    // Two stray bytes leave no room for the four-byte id, so the message gives the count and says
    // the data was left out instead of naming a task.
    WriteFileBytes(file, HeaderImage(0).Bytes() + root + "ab");
    ProjectRecords project;
    ScriptedPrompter prompter;
    ASSERT_EQ(project.OpenProjectFile(file, prompter), 1);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_NE(prompter.messages[0].find("partial task record (2 of 3500 bytes), which was left out"), std::string::npos)
        << prompter.messages[0];
}

TEST(ProjectFile, WrittenRecordsFollowTheLayoutTable)
{
    TempDir dir;
    const auto file = dir / "p.FRP";
    ProjectRecords project;
    project.NewProject();
    // The template name "new task 1" in the expected record shows it is named after the id it will
    // get.
    TaskRecord task = *NewTaskTemplate(project);
    CopyToField(task.url, "http://example.com/");
    CopyToField(task.options.account, "me");
    CopyToField(task.options.password, "pw");
    CopyToField(task.options.pageInclude, "a;b");
    CopyToField(task.options.pageExclude, "c");
    CopyToField(task.options.pictureInclude, "jpg");
    CopyToField(task.options.pictureExclude, "thumb");
    task.options.needsLogin = 1;
    task.options.levels = 3;
    task.options.pageScope = 0;
    task.options.pictureScope = 1;
    task.options.scripts = 0;
    task.options.originalsOnly = 1;
    // With four-byte reserved numbers starting at 1092, reserved[2] lies at record offset 1100, as
    // the expected image writes it.
    task.reserved[2] = 0x01020304;
    task.state = 1;
    // AddTask returns the id it takes from the counter, 1 here, which is also the counter value
    // the header must hold.
    ASSERT_EQ(project.AddTask(task), 1);
    ASSERT_EQ(project.CreateProjectFile(file), 1);
    ASSERT_EQ(project.SaveProject(), 1);

    ByteImage header = HeaderImage(1);
    // The created time is set when the project is made, so the expected header copies it from the
    // project.
    header.U32(114, project.Header().created);
    ByteImage expected(kRecordSize);
    expected.U32(0, 1).Text(4, "new task 1").Text(68, "http://example.com/").U32(1092 + 8, 0x01020304);
    expected.I32(kOptions + 0, 0).U8(kOptions + 5, 1).Text(kOptions + 6, "me").Text(kOptions + 38, "pw");
    expected.Text(kOptions + 70, "a;b").Text(kOptions + 582, "c").Text(kOptions + 1094, "jpg");
    expected.Text(kOptions + 1606, "thumb").U8(kOptions + 2118, 0).U8(kOptions + 2119, 1);
    expected.I32(kOptions + 2120, 3).U8(kOptions + 2125, 0).U8(kOptions + 2126, 1).U8(3496, 1);
    const std::string saved = ReadFileBytes(file);
    ASSERT_EQ(saved.size(), kHeaderSize + 2 * kRecordSize);
    EXPECT_EQ(ByteDifference(header.Bytes(), saved.substr(0, kHeaderSize)), "");
    // The root record is checked against the record in memory, not against a hand-built image.
    EXPECT_EQ(ByteDifference(BytesOf(project.Records()[0]), saved.substr(kHeaderSize, kRecordSize)), "");
    EXPECT_EQ(ByteDifference(expected.Bytes(), saved.substr(kHeaderSize + kRecordSize)), "");
}

TEST(ProjectFile, RemovingATaskShortensTheFileByOneRecord)
{
    TempDir dir;
    const auto file = dir / "p.FRP";
    ProjectRecords project;
    project.NewProject();
    for (int i = 0; i < 3; ++i)
        static_cast<void>(project.AddTask(*NewTaskTemplate(project)));
    ASSERT_EQ(project.CreateProjectFile(file), 1);
    ASSERT_EQ(project.SaveProject(), 1);
    const auto before = std::filesystem::file_size(file);
    // Removing id 2, the second of three added tasks, must shrink the saved file by exactly one
    // record.
    project.RemoveTask(2);
    ASSERT_EQ(project.SaveProject(), 1);
    EXPECT_EQ(before - std::filesystem::file_size(file), kRecordSize);

    ProjectRecords reopened;
    ScriptedPrompter prompter;
    ASSERT_EQ(reopened.OpenProjectFile(file, prompter), 1);
    EXPECT_EQ(reopened.IdCounter(), 3u) << "the counter survives, so ids are not reused";
    // The next id is 4, one past the saved counter, although id 2 is free.
    EXPECT_EQ(reopened.AddTask(*NewTaskTemplate(reopened)), 4);
}

TEST(ProjectFile, UnchangedProjectIsNotWritten)
{
    TempDir dir;
    const auto file = dir / "p.FRP";
    const std::string bytes = HeaderImage(0).Bytes() + TaskImage(0, "p", "", 0).Bytes();
    WriteFileBytes(file, bytes);
    const auto inode = InodeOf(file);
    ProjectRecords project;
    ScriptedPrompter prompter;
    ASSERT_EQ(project.OpenProjectFile(file, prompter), 1);
    RenameTask(project, 0, "p"); // the same name: no change
    // SaveProject reports success even when it writes nothing.
    EXPECT_EQ(project.SaveProject(), 1);
    EXPECT_EQ(InodeOf(file), inode) << "a save replaces the file, so an unchanged inode means no save";
    EXPECT_EQ(ByteDifference(bytes, ReadFileBytes(file)), "");
}

TEST(ProjectFile, PictureDatabaseFollowsTheProjectFile)
{
    TempDir dir;
    const auto file = dir / "p.FRP";
    // PictureFolderFor gives a path ending in a separator, so the expected log text includes it.
    const std::string folder = (dir / "p.files/").string();
    RecordingPictureDatabase pictures;
    {
        // With a database, CreateProjectFile creates it in the picture folder, SaveProject flushes
        // it and CloseProjectFiles closes it, in that order.
        ProjectRecords project(&pictures);
        project.NewProject();
        ASSERT_EQ(project.CreateProjectFile(file), 1);
        ASSERT_EQ(project.SaveProject(), 1);
        project.CloseProjectFiles();
        EXPECT_EQ(pictures.calls, (std::vector<std::string>{"create " + folder, "flush", "close"}));
    }
    pictures.calls.clear();
    ScriptedPrompter prompter;
    ProjectRecords project(&pictures);
    ASSERT_EQ(project.OpenProjectFile(file, prompter), 1);
    // An open followed by no save brings no flush; ResetProject closes what the open opened.
    project.ResetProject();
    EXPECT_EQ(pictures.calls, (std::vector<std::string>{"open " + folder, "close"}));

    pictures.calls.clear();
    pictures.succeed = false;
    // A failed database open fails the whole open and leaves no records. The log holds only the
    // open, so nothing was closed.
    EXPECT_EQ(project.OpenProjectFile(file, prompter), 0);
    EXPECT_EQ(project.RecordCount(), 0u);
    EXPECT_EQ(pictures.calls, (std::vector<std::string>{"open " + folder}));
    project.NewProject();
    // A failed create leaves the file path empty.
    EXPECT_EQ(project.CreateProjectFile(dir / "q.FRP"), 0);
    EXPECT_TRUE(project.FilePath().empty());
    EXPECT_EQ(project.RecordCount(), 1u) << "a failed create keeps the records";
}

TEST(ProjectFile, SaveWithoutAFileFails)
{
    ProjectRecords project;
    project.NewProject();
    RenameTask(project, 0, "changed");
    // With no file path the save fails with WriteFailed and the project stays dirty, so the change
    // is not lost.
    EXPECT_EQ(project.SaveProject(), 0);
    EXPECT_EQ(project.LastError(), StoreError::WriteFailed);
    EXPECT_TRUE(project.IsDirty());
}
