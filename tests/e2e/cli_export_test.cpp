/*
 * End-to-end tests that crawl a local test server into a project through the command line, then
 * export the project and check the folder that export writes. ExportSite serves one gallery page
 * with two preview-and-original pairs and five more pictures whose paths hold an encoded slash,
 * the name "con", a control character, a 300-character name and trailing dots, so the crawl stores
 * nine pictures. The tests check the host-named tree with its JSON sidecars, that a second export
 * copies nothing, the preview pairs the library records, and the errors for bad options and
 * unwritable folders. FilesBelow lists the written files but leaves out the export list, so
 * repeated exports compare equal.
 */
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/picture_addresses.h"
#include "tests/support/cli_folder.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_pictures.h"

using namespace fotorake;

namespace
{
// Far longer than the usual 255-byte limit on a file name, so export has to shorten it; the test
// expects 246 n's.
const std::string kLongName = std::string(300, 'n') + ".jpg";

// A gallery whose previews link their originals, with addresses no file system takes as they are.
class ExportSite
{
public:
    ExportSite()
    {
        std::string page = "<html><body>";
        int colour = 0;
        // Gives each picture a slightly larger JPEG than the one before, so no two served pictures
        // are the same. It returns the path so the call can sit directly in the markup.
        const auto serve = [&](const std::string& path)
        {
            server.Route(path, TextReply(MakeJpeg(40 + colour, 30 + colour).bytes, "image/jpeg"));
            ++colour;
            return path;
        };
        // Each name gives a link to "/full/<name>%20view.jpg" around an image of
        // "/thumbs/<name>.jpg", which is the preview-to-original pairing the library test expects.
        for (const std::string name : {"sea", "hill"})
        {
            page += "<a href=\"" + serve("/full/" + name + "%20view.jpg") + "\"><img src=\"" +
                    serve("/thumbs/" + name + ".jpg") + "\"></a>";
        }
        // These five are shown without links, so they have no original.
        for (const std::string& path : std::vector<std::string>{"/img/a%2Fb.jpg", "/img/con.jpg", "/img/ctl%01char.jpg",
                                                                "/img/" + kLongName, "/img/dots...jpg"})
            page += "<img src=\"" + serve(path) + "\">";
        server.Route("/gallery/index.html", TextReply(page + "</body></html>"));
    }

    HttpTestServer server;
    // This depends on server being declared above it, because members are initialised in
    // declaration order.
    const std::string start = server.Url("/gallery/index.html");
};

class CliExport : public CliFixture
{
protected:
    // Every file below the folder by its path relative to it, the export list left out.
    [[nodiscard]] std::set<std::string> FilesBelow(const std::filesystem::path& root) const
    {
        std::set<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        {
            // The export writes this list file itself, so it is skipped; the comparison then
            // covers only pictures and sidecars.
            if (entry.is_regular_file() && entry.path().filename() != ".fotorake-export")
                files.insert(std::filesystem::relative(entry.path(), root).generic_string());
        }
        return files;
    }
};

// Runs python3 through the shell and reports true only on exit status 0, so a missing python3 also
// counts as invalid JSON.
bool IsValidJson(const std::filesystem::path& file)
{
    const std::string command =
        "python3 -c 'import json,sys; json.load(open(sys.argv[1], encoding=\"utf-8\"))' '" + file.string() + "'";
    return std::system(command.c_str()) == 0;
}
} // namespace

TEST_F(CliExport, SiteLayoutKeepsTheSitesPathsMakesNamesSafeAndNeverCopiesTwice)
{
    const ExportSite site;
    const CliResult crawl = Cli({"crawl", site.start, "--out", project, "--picture-scope", "site", "--json"});
    ASSERT_EQ(crawl.exitCode, 0) << crawl.err;
    // Nine pictures: two originals, two thumbnails and the five unlinked ones.
    ASSERT_EQ(JsonNumber(crawl.out, "picturesDownloaded"), 9) << crawl.out;

    const std::filesystem::path out = dir / "export";
    const CliResult first = Cli({"export", project, out.string(), "--layout", "site", "--metadata", "json"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, "9 copied, 0 skipped in " + out.string() + ".\n");

    // The folder name carries the server's port, which changes from run to run, so only its prefix
    // is checked.
    std::string hostFolder;
    for (const auto& entry : std::filesystem::directory_iterator(out))
    {
        if (entry.is_directory())
            hostFolder = entry.path().filename().string();
    }
    ASSERT_TRUE(hostFolder.starts_with("127.0.0.1_")) << hostFolder;
    std::set<std::string> expected;
    // 255 - 4 for ".jpg" - 5 for ".json" = 246, so the sidecar's name still fits in 255 bytes.
    const std::string longSafe = std::string(255 - 4 - 5, 'n') + ".jpg"; // room for ".json"
    // "%20" becomes a space, "%2F" and "%01" become "_", "con" gets a leading "_", and the
    // trailing dots stay.
    const std::vector<std::string> paths = {"full/sea view.jpg", "full/hill view.jpg", "thumbs/sea.jpg",
                                            "thumbs/hill.jpg",   "img/a_b.jpg",        "img/_con.jpg",
                                            "img/ctl_char.jpg",  "img/dots...jpg",     "img/" + longSafe};
    for (const std::string& path : paths)
    {
        expected.insert(hostFolder + "/" + path);
        expected.insert(hostFolder + "/" + path + ".json");
    }
    EXPECT_EQ(FilesBelow(out), expected);
    for (const std::string& file : expected)
    {
        if (file.ends_with(".json"))
        {
            EXPECT_TRUE(IsValidJson(out / file)) << file;
        }
    }
    // The sidecar keeps the address still encoded and names the gallery page as referrer.
    const std::string sidecar = ReadFileBytes(out / hostFolder / "full/sea view.jpg.json");
    EXPECT_NE(sidecar.find("\"url\": \"" + site.server.Url("/full/sea%20view.jpg") + "\""), std::string::npos)
        << sidecar;
    EXPECT_NE(sidecar.find("\"referrer\": \"" + site.start + "\""), std::string::npos);

    // Exporting into the same folder again skips all nine pictures and leaves the tree unchanged.
    const CliResult second = Cli({"export", project, out.string(), "--layout", "site", "--metadata", "json"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out, "0 copied, 9 skipped in " + out.string() + ".\n");
    EXPECT_EQ(FilesBelow(out), expected);
}

TEST_F(CliExport, TheLibraryKnowsWhichPictureIsThePreviewOfWhich)
{
    const ExportSite site;
    ASSERT_EQ(Cli({"crawl", site.start, "--out", project, "--picture-scope", "site"}).exitCode, 0);
    PictureAddresses addresses;
    addresses.Load(folder);
    std::set<std::string> pairs;
    for (const AddressPair& pair : addresses.StoredPreviewPairs())
        pairs.insert(addresses.AddressOf(pair.preview) + " > " + addresses.AddressOf(pair.original));
    EXPECT_EQ(pairs, (std::set<std::string>{
                         site.server.Url("/thumbs/sea.jpg") + " > " + site.server.Url("/full/sea%20view.jpg"),
                         site.server.Url("/thumbs/hill.jpg") + " > " + site.server.Url("/full/hill%20view.jpg")}));
}

TEST_F(CliExport, BadChoicesAndUnwritableFoldersAreClearErrors)
{
    const ExportSite site;
    ASSERT_EQ(Cli({"crawl", site.start, "--out", project, "--picture-scope", "site"}).exitCode, 0);
    const CliResult badLayout = Cli({"export", project, (dir / "x").string(), "--layout", "tree"});
    // A bad option value exits with 2, while the unwritable folder below exits with 1.
    EXPECT_EQ(badLayout.exitCode, 2);
    EXPECT_NE(badLayout.err.find("--layout takes site|task|flat, got tree"), std::string::npos) << badLayout.err;

    // A regular file, so no folder can be created beneath it.
    WriteFileBytes(dir / "plain-file", "x");
    const CliResult unwritable = Cli({"export", project, (dir / "plain-file" / "out").string()});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_NE(unwritable.err.find("Cannot write to " + (dir / "plain-file" / "out").string()), std::string::npos)
        << unwritable.err;

    // Without --metadata no sidecars are written, so only nine entries appear.
    const CliResult flat =
        Cli({"export", project, (dir / "flat").string(), "--layout", "flat", "--name", "stored", "--link"});
    ASSERT_EQ(flat.exitCode, 0) << flat.err;
    EXPECT_EQ(flat.out, "0 copied, 9 linked, 0 skipped in " + (dir / "flat").string() + ".\n");
    EXPECT_EQ(FilesBelow(dir / "flat").size(), 9U);
}
