/*
 * Generates a gallery with the project's own Python generator, serves it with nginx and runs the
 * command-line crawler on it twice. The first crawl runs with the options as they stand, the
 * second with DOWNLOAD/EXTENDEDLINKS set to 0. Each crawl's stored contents are compared with the
 * pictures the generator's manifests list: the extended and markup lists together for the first
 * crawl, the markup list alone for the second.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/cli_folder.h"
#include "tests/support/nginx_process.h"

using namespace fotorake;

namespace
{
// bench/crawl's gallery with its modern pages, written by its own generator and served by nginx.
class ModernGallery
{
public:
    ModernGallery()
    {
        const std::string command = "python3 '" + std::string(FOTORAKE_SOURCE_DIR) + "/bench/crawl/make_site.py' '" +
                                    (site.Path()).string() + "' 6 2 --extended";
        // A failed generator leaves generated false, which fails the test; a missing nginx only
        // leaves nginx empty, which skips it.
        generated = std::system(command.c_str()) == 0;
        if (generated && !NginxProcess::Program().empty())
            nginx = std::make_unique<NginxProcess>(serverDir.Path(), site.Path());
    }

    // The contents of the pictures a manifest of the generator lists.
    [[nodiscard]] std::set<std::string> Pictures(const std::string& manifest) const
    {
        std::set<std::string> contents;
        std::ifstream in(site / manifest);
        for (std::string path; std::getline(in, path);)
        {
            if (path.ends_with(".png"))
                contents.insert(ReadFileBytes(site / path.substr(1)));
        }
        return contents;
    }

    TempDir site;
    TempDir serverDir;
    bool generated = false;
    std::unique_ptr<NginxProcess> nginx;
};

class ExtendedLinksCrawl : public CliFixture
{
protected:
    // The crawl of the gallery into `name`: the contents stored, each as often as stored.
    std::multiset<std::string> Crawl(const ModernGallery& gallery, const std::string& name)
    {
        const std::string out = (dir / (name + ".FRP")).string();
        const CliResult crawl =
            Cli({"crawl", gallery.nginx->Url("/index.html"), "--out", out, "--connections", "4", "--json"});
        EXPECT_EQ(crawl.exitCode, 0) << crawl.err;
        // Each crawl must report no duplicates, so the multiset below should hold every content
        // once.
        EXPECT_EQ(JsonNumber(crawl.out, "duplicatePictures"), 0) << crawl.out;
        std::multiset<std::string> contents;
        const std::filesystem::path files = dir / (name + ".files");
        for (const auto& entry : std::filesystem::recursive_directory_iterator(files))
        {
            // Only files inside a one-character subfolder of the .files folder count as stored
            // pictures; files directly in it are passed over.
            if (entry.is_regular_file() && entry.path().parent_path() != files &&
                entry.path().parent_path().filename().string().size() == 1)
                contents.insert(ReadFileBytes(entry.path()));
        }
        return contents;
    }
};
} // namespace

TEST_F(ExtendedLinksCrawl, EveryPictureOfAModernGalleryIsStoredOnceAndTheOptionKeepsTheOldSet)
{
    const ModernGallery gallery;
    ASSERT_TRUE(gallery.generated);
    if (!gallery.nginx)
        GTEST_SKIP() << "nginx is not installed";
    const std::set<std::string> markup = gallery.Pictures("wanted-markup.txt");
    std::set<std::string> every = gallery.Pictures("wanted-extended.txt");
    ASSERT_EQ(markup.size(), 1u + 6 * 4);
    ASSERT_EQ(every.size(), 6u * 13);
    // The first crawl must store the union of both manifests, each content once.
    every.insert(markup.begin(), markup.end());

    const std::multiset<std::string> extended = Crawl(gallery, "extended");
    EXPECT_EQ(extended.size(), every.size());
    EXPECT_EQ(std::set<std::string>(extended.begin(), extended.end()), every);

    // The option is set through the CLI between the crawls, so only the second crawl, stored under
    // old, sees it off.
    ASSERT_EQ(Cli({"options", "DOWNLOAD/EXTENDEDLINKS=0"}).exitCode, 0);
    const std::multiset<std::string> old = Crawl(gallery, "old");
    EXPECT_EQ(old.size(), markup.size());
    EXPECT_EQ(std::set<std::string>(old.begin(), old.end()), markup);
}
