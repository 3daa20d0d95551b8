#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fotorake
{

// A picture gallery generated into a folder: a tree of pages in levels, each showing pictures of every
// kind the kit knows (JPEG, PNG, animated GIF, BMP, TIFF, PCX) in several sizes, with duplicates under
// other addresses, broken links, a redirection with a relative target and a link to another host. It
// knows what a crawl of it must find.
class GallerySite
{
public:
    // depth: the deepest page level; every page above it links two pages of the next level.
    GallerySite(const std::filesystem::path& root, int depth);

    struct Page
    {
        std::string path;
        int level = 0;
        std::vector<std::string> links; // site paths and absolute URLs, as written on the page
    };
    struct Picture
    {
        std::string path;
        std::string bytes; // empty for a link that leads nowhere
        std::string extension;
    };

    [[nodiscard]] const std::filesystem::path& Root() const { return root_; }
    [[nodiscard]] const std::vector<Page>& Pages() const { return pages_; }
    // Redirections the server must answer: path, relative target.
    [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& Redirections() const { return redirections_; }
    // nginx locations for the redirections.
    [[nodiscard]] std::string NginxDirectives() const;

    // What a crawl that follows pages to `levels` (-1 all) must see, pictures of the excluded
    // extensions being refused by the profile.
    struct Expectation
    {
        std::set<std::string> storedContents; // each stored once
        int pages = 0;                        // page bodies analysed
        int duplicates = 0;
        int filtered = 0;
        std::set<std::string> failedPaths; // logged: links that lead nowhere
        int pageErrors = 0;
        int pictureErrors = 0;
    };
    [[nodiscard]] Expectation Expect(int levels, const std::set<std::string>& excludedExtensions = {}) const;

    // The address of the other host's page that every page links; nothing listens there.
    static constexpr const char* kOtherHostPage = "http://localhost:9/elsewhere.html";

private:
    void AddPage(const std::string& path, int level, int& pageNumber, int& pictureNumber);
    [[nodiscard]] std::string AddPicture(int number);
    void Write(const std::string& path, const std::string& bytes) const;
    [[nodiscard]] const Picture* FindPicture(const std::string& path) const;

    std::filesystem::path root_;
    int depth_;
    std::vector<Page> pages_;
    std::vector<Picture> pictures_;
    std::vector<std::pair<std::string, std::string>> redirections_;
};

} // namespace fotorake
