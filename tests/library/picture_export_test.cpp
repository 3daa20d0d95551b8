/*
 * Tests exporting library pictures into a user's folder. It covers how each name is made safe and
 * shortened, how layout and naming pick the relative path, and how ExportPictures copies or
 * hard-links files. It also covers skipping what was already exported, numbering clashes, writing
 * JSON or XMP sidecars, cancelling, and reporting errors. ExportFolder writes real picture files
 * under a temporary picture folder and exports its records into out. Tests run a second export
 * into the same folder to check what an earlier export left, and Files() lists the results without
 * the manifest file.
 */
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "library/export_name.h"
#include "library/export_sidecar.h"
#include "library/picture_export.h"
#include "library/utf8_text.h"
#include "platform/progress.h"
#include "tests/library/library_folder.h"
#include "tests/library/picture_fixture.h"
#include "tests/support/progress_doubles.h"
#include "tests/support/small_disk.h"

using namespace fotorake;

namespace
{
// A file name as given and the name SafeExportName must make of it.
struct NameCase
{
    std::string given;
    std::string safe;
};

// Long enough that every name built from it must be cut.
const std::string kLongStem(300, 'a');
// 150 two-byte characters: with ".jpg" a cut at byte 251 would split one.
std::string TwoByteStem()
{
    std::string stem;
    for (int i = 0; i < 150; ++i)
        stem += "\xC3\xA9";
    return stem;
}

// Text counts as well formed exactly when ValidUtf8 gives it back unchanged.
bool IsWellFormedUtf8(const std::string& text)
{
    return ValidUtf8(text) == text;
}

// Pictures with real files in a picture folder, exported into `out`.
struct ExportFolder
{
    // Each picture gets a real file in folder A that holds content, and its size is set from
    // content's length. The returned reference points into records, and a later push_back may move
    // it, so tests use it before adding again.
    PictureRecord& Add(std::string_view fileName, std::string referrer, const std::string& content,
                       std::string_view notes = "", std::int32_t taskId = 1)
    {
        const std::string saved = LibraryFolder::StoredName(next, ".jpg");
        std::filesystem::create_directories(pictures / "A");
        WriteFileBytes(pictures / "A" / saved.substr(2), content);
        // The stored name uses next before the increment and the id uses it after, so the first
        // picture has id 1 and a stored name ending in Aa.jpg.
        PictureRecord picture = Saved(Named(MakePicture(static_cast<std::uint32_t>(++next), taskId), fileName), saved);
        picture.referrer = std::move(referrer);
        CopyToField(picture.notes, notes);
        picture.type = 5;
        picture.size = static_cast<std::int32_t>(content.size());
        records.push_back(picture);
        return records.back();
    }

    // An empty folder means out, so tests set a folder only to export somewhere else.
    ExportResult Export(ExportOptions options = {})
    {
        if (options.folder.empty())
            options.folder = out;
        return ExportPictures(records, pictures, options, progress);
    }

    // Every file below `out` by its path relative to it, the manifest left out.
    [[nodiscard]] std::set<std::string> Files() const
    {
        std::set<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(out))
        {
            if (entry.is_regular_file() && entry.path().filename() != kExportManifest)
                files.insert(std::filesystem::relative(entry.path(), out).generic_string());
        }
        return files;
    }

    static constexpr std::string_view kExportManifest = ".fotorake-export";
    TempDir dir;
    std::filesystem::path pictures = dir / "p.files";
    std::filesystem::path out = dir / "out";
    ProgressRecorder<Progress> progress;
    std::vector<PictureRecord> records;
    int next = 0;
};
} // namespace

TEST(ExportName, MakesEveryComponentSafeForEveryFileSystem)
{
    // Separators, control bytes and each of ?<>:|"* become one underscore each. Empty or dot-only
    // names become a single underscore. Reserved device names such as CON, nul, com1 and lPt9 get
    // a leading underscore whatever their case or extension, while console is left alone. Trailing
    // dots and spaces are dropped. Each byte of a malformed UTF-8 sequence becomes an underscore,
    // and a leading dot is kept.
    const std::vector<NameCase> cases = {
        {"sunset.jpg", "sunset.jpg"},
        {"a/b\\c.jpg", "a_b_c.jpg"},
        {"..", "_"},
        {".", "_"},
        {"", "_"},
        {"tab\there\x01\x7f.png", "tab_here__.png"},
        {"new\nline.gif", "new_line.gif"},
        {"what?<is>:this|\"*.jpg", "what__is__this___.jpg"},
        {"CON", "_CON"},
        {"nul.jpg", "_nul.jpg"},
        {"com1.tar.gz", "_com1.tar.gz"},
        {"lPt9 .jpg", "_lPt9 .jpg"},
        {"console.jpg", "console.jpg"},
        {"trailing. . ", "trailing"},
        {"dots...jpg", "dots...jpg"},
        {"\xC3\xA9t\xC3\xA9.jpg", "\xC3\xA9t\xC3\xA9.jpg"},
        {"bad\xFF\xC3(.jpg", "bad__(.jpg"},
        {"\xED\xA0\x80surrogate.jpg", "___surrogate.jpg"},
        {".hidden", ".hidden"},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(SafeExportName(c.given), c.safe) << c.given;
}

TEST(ExportName, CutsLongNamesAtACharacterKeepingTheExtension)
{
    // For each stem the name is cut to at most kMaxExportNameBytes but at most one byte short of
    // it, since a two-byte character is never split, and .jpg survives. Numbering shortens the
    // stem again so " (12).jpg" still fits.
    for (const std::string& stem : {kLongStem, TwoByteStem()})
    {
        const std::string safe = SafeExportName(stem + ".jpg");
        EXPECT_LE(safe.size(), kMaxExportNameBytes);
        EXPECT_GE(safe.size(), kMaxExportNameBytes - 1);
        EXPECT_TRUE(safe.ends_with(".jpg"));
        EXPECT_TRUE(IsWellFormedUtf8(safe));
        const std::string numbered = NumberedExportName(safe, 12);
        EXPECT_LE(numbered.size(), kMaxExportNameBytes);
        EXPECT_TRUE(numbered.ends_with(" (12).jpg")) << numbered;
        EXPECT_TRUE(IsWellFormedUtf8(numbered));
        // Room for a sidecar's ".json" is kept when asked.
        EXPECT_LE(SafeExportName(stem + ".jpeg", kMaxExportNameBytes - 5).size() + 5, kMaxExportNameBytes);
    }
    // The number goes before the last extension, or at the end when the name has none.
    EXPECT_EQ(NumberedExportName("photo.jpg", 2), "photo (2).jpg");
    EXPECT_EQ(NumberedExportName("README", 3), "README (3)");
}

TEST(PictureExport, PathsFollowTheLayoutAndTheNaming)
{
    struct PathCase
    {
        ExportLayout layout;
        ExportNaming naming;
        std::string address;
        std::string fileName;
        std::string notes;
        std::string expected;
    };
    // Site layout lowercases the host, writes the port after an underscore, and decodes percent
    // escapes. A segment that decodes to .. is dropped, and escaped slashes stay inside one
    // component as underscores. show.php gains .jpg while big.JPEG keeps its own extension. Notes
    // name the file while keeping its extension, and with empty notes the file name is used.
    const std::vector<PathCase> cases = {
        {ExportLayout::Site, ExportNaming::Original, "http://Pics.Example:8080/gal/img/a%20b.jpg", "a%20b.jpg", "",
         "pics.example_8080/gal/img/a b.jpg"},
        // Without the picture's address the page gives host and folders.
        {ExportLayout::Site, ExportNaming::Original, "", "x.jpg", "", "h.example/gal/x.jpg"},
        {ExportLayout::Site, ExportNaming::Original, "http://h.example/%2e%2e/a%2Fb/..%2F/c.jpg", "c.jpg", "",
         "h.example/a_b/.._/c.jpg"},
        {ExportLayout::Site, ExportNaming::Original, "http://h.example/show.php?id=3", "show.php", "",
         "h.example/show.php.jpg"},
        {ExportLayout::Site, ExportNaming::Original, "http://h.example/big.JPEG", "big.JPEG", "", "h.example/big.JPEG"},
        {ExportLayout::Flat, ExportNaming::Notes, "", "x.jpg", "Sunset / at sea", "Sunset _ at sea.jpg"},
        {ExportLayout::Flat, ExportNaming::Notes, "", "x.jpg", "", "x.jpg"},
        {ExportLayout::Task, ExportNaming::Stored, "", "x.jpg", "", "My_Task/Bq3xR8kZtYw2mN0pLcAa.jpg"},
    };
    ExportFolder f;
    // One picture is reused for every case. Its page gives h.example/gal when the address is
    // empty.
    PictureRecord& picture = f.Add("x.jpg", "http://h.example/gal/page.html", "content");
    for (const PathCase& c : cases)
    {
        CopyToField(picture.fileName, c.fileName);
        CopyToField(picture.notes, c.notes);
        ExportOptions options;
        options.layout = c.layout;
        options.naming = c.naming;
        // The task name contains a slash, to show the task folder is made safe like any other
        // component.
        options.taskName = [](std::int32_t) { return std::string("My/Task"); };
        EXPECT_EQ(ExportRelativePath(picture, options, c.address).generic_string(), c.expected) << c.address;
    }
}

TEST(PictureExport, NumbersClashesNeverReplacesAndSkipsWhatWasExported)
{
    ExportFolder f;
    // The two a.jpg pictures come from pages in the same folder and so clash. The user's own file
    // already sits at b's target. gone is removed and not exported, so three pictures are copied.
    f.Add("a.jpg", "http://h.example/g/1.html", "first a");
    f.Add("a.jpg", "http://h.example/g/2.html", "second a");
    f.Add("b.jpg", "http://h.example/g/1.html", "b");
    f.Add("gone.jpg", "http://h.example/g/1.html", "gone").state = kPictureRemoved;
    std::filesystem::create_directories(f.out / "h.example/g");
    WriteFileBytes(f.out / "h.example/g/b.jpg", "the user's own file");

    ExportResult result = f.Export();
    EXPECT_EQ(result.message, "3 copied, 0 skipped in " + f.out.string() + ".");
    // Clashes take the next number and never replace a file: the second a becomes a (2).jpg, and b
    // goes to b (2).jpg beside the user's file.
    EXPECT_EQ(f.Files(), (std::set<std::string>{"h.example/g/a.jpg", "h.example/g/a (2).jpg", "h.example/g/b.jpg",
                                                "h.example/g/b (2).jpg"}));
    EXPECT_EQ(ReadFileBytes(f.out / "h.example/g/b.jpg"), "the user's own file");
    EXPECT_EQ(ReadFileBytes(f.out / "h.example/g/a (2).jpg"), "second a");
    EXPECT_EQ(f.progress.Caption(), "Exporting pictures");
    EXPECT_EQ(f.progress.Total(), 3);

    // A second export into the same folder copies nothing and counts all three as skipped.
    result = f.Export();
    EXPECT_EQ(result.message, "0 copied, 3 skipped in " + f.out.string() + ".");
    // A file the user removed is exported again; the others stay skipped, whatever the layout now.
    std::filesystem::remove(f.out / "h.example/g/a.jpg");
    ExportOptions flat;
    flat.layout = ExportLayout::Flat;
    result = f.Export(flat);
    EXPECT_EQ(result.copied, 1);
    EXPECT_EQ(result.skipped, 2);
    // The one copied is the first a, whose exported file was removed. It now lands at out/a.jpg
    // under the flat layout.
    EXPECT_EQ(ReadFileBytes(f.out / "a.jpg"), "first a");
}

TEST(PictureExport, ChoosesByTaskAndCheckMarkAndCountsUnreadablePictures)
{
    ExportFolder f;
    f.Add("one.jpg", "http://h.example/", "1", "", 1).state = kPictureChecked;
    f.Add("two.jpg", "http://h.example/", "2", "", 1);
    f.Add("three.jpg", "http://h.example/", "3", "", 2).state = kPictureChecked;
    // evil's stored name is changed so that it climbs out of the picture folder. Its file is never
    // read, and it counts as failed instead of copied.
    PictureRecord& hostile = f.Add("evil.jpg", "http://h.example/", "4", "", 2);
    CopyToField(hostile.savedName, "A\\..\\..\\etc\\passwd.jpg");
    ExportOptions options;
    options.layout = ExportLayout::Flat;
    options.taskId = 1;
    options.checkedOnly = true;
    // Task 1 with checkedOnly picks only one.jpg, because two.jpg is unchecked.
    EXPECT_EQ(f.Export(options).copied, 1);
    EXPECT_EQ(f.Files(), (std::set<std::string>{"one.jpg"}));
    options.taskId = 2;
    options.checkedOnly = false;
    // Task 2 without the check filter takes three.jpg and evil.jpg, and one.jpg from the earlier
    // export stays.
    const ExportResult result = f.Export(options);
    EXPECT_EQ(result.copied, 1);
    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(f.Files(), (std::set<std::string>{"one.jpg", "three.jpg"}));
}

TEST(PictureExport, SidecarsAreValidAndEscaped)
{
    ExportFolder f;
    // Notes and referrer carry quotes, angle brackets, a control byte, an ampersand, and a byte
    // that is not UTF-8.
    PictureRecord& picture = f.Add("pic.jpg", "http://h.example/p?a=1&b=\"2\"", "pixels", "say \"hi\" <b>\x01 & \xFF");
    picture.width = 640;
    picture.height = 480;
    picture.downloadTime = 1700000000;
    ExportOptions options;
    options.layout = ExportLayout::Flat;
    options.metadata = ExportMetadata::Json;
    // pictureAddress supplies the picture's own address. Its last component names the flat file
    // (photo.jpg rather than pic.jpg), and its backslash must be escaped in the JSON.
    options.pictureAddress = [](std::string_view) { return std::string("http://h.example/big\\photo.jpg"); };
    ASSERT_EQ(f.Export(options).copied, 1);
    const std::set<std::string> files = f.Files();
    ASSERT_EQ(files.size(), 2U);
    const std::string json = ReadFileBytes(f.out / "photo.jpg.json");
    EXPECT_NE(json.find("\"notes\": \"say \\\"hi\\\" <b>\\u0001 & \xEF\xBF\xBD\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"referrer\": \"http://h.example/p?a=1&b=\\\"2\\\"\""), std::string::npos);
    EXPECT_NE(json.find("\"url\": \"http://h.example/big\\\\photo.jpg\""), std::string::npos);
    EXPECT_NE(json.find("\"kind\": \"JPG\""), std::string::npos);
    // downloadTime is written as a UTC time in ISO 8601 form.
    EXPECT_NE(json.find("\"downloaded\": \"2023-11-14T22:13:20Z\""), std::string::npos);
    EXPECT_NE(json.find("\"md5\": \"" /* of "pixels" */ "d399848208da8b80a306af0fd62bb03f\""), std::string::npos)
        << json;
    EXPECT_NE(json.find("\"width\": 640"), std::string::npos);

    // A 300-byte name leaves room for its sidecar's extension.
    const std::string longAddress = "http://h.example/" + kLongStem + ".jpg";
    options.pictureAddress = [&](std::string_view) { return longAddress; };
    options.metadata = ExportMetadata::Xmp;
    const std::filesystem::path xmpOut = f.dir / "xmp";
    options.folder = xmpOut;
    // With XMP and a 300-byte name, every file in xmpOut, picture and sidecar alike, stays within
    // the limit. dc:source still keeps the full address.
    ASSERT_EQ(f.Export(options).copied, 1);
    for (const auto& entry : std::filesystem::directory_iterator(xmpOut))
    {
        EXPECT_LE(entry.path().filename().string().size(), kMaxExportNameBytes);
        if (entry.path().extension() == ".xmp")
        {
            const std::string xmp = ReadFileBytes(entry.path());
            EXPECT_NE(xmp.find("<dc:source>" + longAddress + "</dc:source>"), std::string::npos) << xmp;
            // XML escapes quotes, brackets and the ampersand, drops the control byte, and replaces
            // the bad byte.
            EXPECT_NE(xmp.find(">say &quot;hi&quot; &lt;b&gt; &amp; \xEF\xBF\xBD</rdf:li>"), std::string::npos) << xmp;
        }
    }
}

TEST(PictureExport, CancelLeavesOnlyWholeFilesAndRemembersThem)
{
    ExportFolder f;
    for (int i = 0; i < 4; ++i)
        f.Add("p" + std::to_string(i) + ".jpg", "http://h.example/", std::string(100, 'a' + i));
    // The progress double cancels after two steps. Only the two whole files exist, with no partly
    // written third file.
    f.progress.cancelAfter = 2;
    ExportOptions options;
    options.layout = ExportLayout::Flat;
    const ExportResult cancelled = f.Export(options);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.copied, 2);
    EXPECT_TRUE(cancelled.message.ends_with("Export cancelled.")) << cancelled.message;
    EXPECT_EQ(f.Files(), (std::set<std::string>{"p0.jpg", "p1.jpg"}));

    f.progress.cancelAfter = -1;
    // The next export skips the two files already written and copies the other two.
    const ExportResult rest = f.Export(options);
    EXPECT_EQ(rest.copied, 2);
    EXPECT_EQ(rest.skipped, 2);
}

TEST(PictureExport, AFolderThatCannotBeWrittenIsAClearErrorAndTouchesNothing)
{
    ExportFolder f;
    f.Add("a.jpg", "http://h.example/", "a");
    WriteFileBytes(f.dir / "file", "not a folder");
    ExportOptions options;
    // The export folder would lie beneath a regular file, so it cannot be created. The error names
    // the folder, and the file keeps its content.
    options.folder = f.dir / "file" / "out";
    const ExportResult result = f.Export(options);
    EXPECT_EQ(result.copied, 0);
    EXPECT_TRUE(result.error.starts_with("Cannot write to " + options.folder.string() + ": ")) << result.error;
    EXPECT_EQ(ReadFileBytes(f.dir / "file"), "not a folder");

    // Nor does an export go into the picture folder, where the library would take its files for strays.
    options.folder = f.pictures / "A" / "out";
    // The refusal comes before any folder is made.
    EXPECT_TRUE(f.Export(options).error.starts_with("Cannot export into the project's picture folder"));
    EXPECT_FALSE(std::filesystem::exists(options.folder));
}

TEST(PictureExport, AFullDiskStopsWithAClearErrorAndNoHalfFile)
{
    ExportFolder f;
    f.Add("small.jpg", "http://h.example/", std::string(1000, 's'));
    // small.jpg is 1000 bytes and fits. large.jpg is 3 << 20 = 3145728 bytes and does not fit on
    // the small disk mounted over out.
    f.Add("large.jpg", "http://h.example/", std::string(3 << 20, 'l'));
    SmallDisk disk(f.out, "1m");
    // The test is skipped where the small disk cannot be mounted.
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason();
    ExportOptions options;
    options.layout = ExportLayout::Flat;
    const ExportResult result = f.Export(options);
    EXPECT_EQ(result.copied, 1);
    // The system's error text is passed on, and no part of large.jpg is left behind.
    EXPECT_NE(result.error.find("No space left on device"), std::string::npos) << result.error;
    EXPECT_EQ(f.Files(), (std::set<std::string>{"small.jpg"}));
    EXPECT_EQ(ReadFileBytes(f.out / "small.jpg"), std::string(1000, 's'));
}

TEST(PictureExport, HardLinksWhereTheFileSystemAllowsAndCopiesElsewhere)
{
    ExportFolder f;
    f.Add("a.jpg", "http://h.example/", "linked");
    ExportOptions options;
    options.layout = ExportLayout::Flat;
    // hardLinks asks for links instead of copies wherever the file system allows them.
    options.hardLinks = true;
    ExportResult result = f.Export(options);
    EXPECT_EQ(result.linked, 1);
    EXPECT_EQ(result.copied, 0);
    struct stat facts
    {
    };
    ASSERT_EQ(::stat((f.out / "a.jpg").c_str(), &facts), 0);
    // A link count of 2 shows that the picture file and the exported name share one file.
    EXPECT_EQ(facts.st_nlink, 2U);

    const std::filesystem::path other = f.dir / "other";
    // A separately mounted small disk is another file system, where a hard link from the picture
    // folder cannot be made. The export copies instead and says so in its message.
    SmallDisk disk(other, "1m");
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason();
    options.folder = other;
    result = f.Export(options);
    EXPECT_EQ(result.copied, 1);
    EXPECT_TRUE(result.linkFellBackToCopy);
    EXPECT_NE(result.message.find("Hard links are not possible there; pictures were copied."), std::string::npos);
    EXPECT_EQ(ReadFileBytes(other / "a.jpg"), "linked");
}
