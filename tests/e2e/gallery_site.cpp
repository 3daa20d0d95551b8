/*
 * Builds a test gallery on disk and predicts what crawling it must yield. The constructor writes
 * /index.html through AddPage, which creates the page's pictures with AddPicture, writes its HTML,
 * then recurses depth-first into its child pages. Two counters passed by reference keep child page
 * names and picture numbers unique across the tree. Every page and picture is also recorded in
 * pages_ and pictures_, which Expect later walks with a seen set to count pages, stored contents,
 * duplicates, filtered pictures and failures.
 */
#include "tests/e2e/gallery_site.h"

#include <algorithm>
#include <fstream>

#include "tests/support/test_pictures.h"

namespace fotorake
{

namespace
{
constexpr int kPicturesPerPage = 3;
constexpr int kChildrenPerPage = 2;
constexpr const char* kKinds[] = {"jpg", "png", "gif", "bmp", "tif", "pcx"};

// A picture of the given kind whose content differs with `number`.
std::string PictureBytes(const std::string& kind, int number)
{
    // Sizes grow with number, so different numbers give different pictures: number 8 gives 32 by
    // 17, and a JPEG is drawn three times as large, 96 by 51.
    const int width = 24 + number;
    const int height = 16 + number % 7;
    if (kind == "jpg")
        return MakeJpeg(width * 3, height * 3).bytes;
    if (kind == "png")
        return MakePng(width, height, 2, 8).bytes;
    if (kind == "gif")
    {
        GifOptions animated;
        animated.frames = 2;
        return MakeGif(width, height, animated).bytes;
    }
    if (kind == "bmp")
        return MakeBmp(width, height).bytes;
    if (kind == "tif")
        return MakeTiff(width, height).bytes;
    return MakePcx(width, height, 8, 1).bytes;
}

bool IsPageLink(const std::string& link)
{
    return link.ends_with(".html");
}
} // namespace

GallerySite::GallerySite(const std::filesystem::path& root, int depth) : root_(root), depth_(depth)
{
    int pageNumber = 0;
    int pictureNumber = 0;
    AddPage("/index.html", 0, pageNumber, pictureNumber);
}

std::string GallerySite::AddPicture(int number)
{
    // Kinds cycle with the number: picture 7 is 7 mod 6 = 1, a png at /img/7.png.
    const std::string kind = kKinds[number % std::size(kKinds)];
    Picture picture{"/img/" + std::to_string(number) + "." + kind, PictureBytes(kind, number), kind};
    Write(picture.path, picture.bytes);
    pictures_.push_back(picture);
    return picture.path;
}

void GallerySite::AddPage(const std::string& path, int level, int& pageNumber, int& pictureNumber)
{
    Page page{path, level, {}};
    for (int i = 0; i < kPicturesPerPage; ++i)
        page.links.push_back(AddPicture(pictureNumber++));
    // Only the front page carries these cases, so each appears once: a large BMP, a copy of
    // picture 0, a redirected PNG, a missing picture and a missing page.
    if (level == 0)
    {
        // Larger than the transfer's buffer: written in pieces as it arrives.
        Picture large{"/img/large.bmp", MakeBmp(300, 300).bytes, "bmp"};
        Write(large.path, large.bytes);
        pictures_.push_back(large);
        page.links.push_back(large.path);
        // pictures_.front() is picture 0, the front page's first and a JPEG, since the front page
        // adds its numbered pictures before anything else.
        Picture copy{"/img/copy-of-first.jpg", pictures_.front().bytes, "jpg"};
        Write(copy.path, copy.bytes);
        pictures_.push_back(copy);
        page.links.push_back(copy.path);
        Picture moved{"/img/moved-target.png", MakePng(77, 33, 6, 8).bytes, "png"};
        Write(moved.path, moved.bytes);
        pictures_.push_back(moved);
        // The target has no leading slash, so it is relative to the redirection's folder; Expect
        // adds the slash back.
        redirections_.emplace_back("/moved.png", "img/moved-target.png");
        page.links.push_back("/moved.png");
        // Recorded with empty bytes and never written, so the server has no file for it.
        pictures_.push_back({"/img/missing.png", {}, "png"});
        page.links.push_back("/img/missing.png");
        page.links.push_back("/missing.html");
    }
    else
    {
        // The second picture of the front page again, under an address of this page's own.
        Picture copy{"/dup/" + std::to_string(pageNumber) + ".gif", pictures_[1].bytes, "png"};
        Write(copy.path, copy.bytes);
        pictures_.push_back(copy);
        page.links.push_back(copy.path);
        page.links.push_back("/index.html");
    }
    page.links.push_back(kOtherHostPage);

    std::vector<std::string> children;
    if (level < depth_)
    {
        for (int i = 0; i < kChildrenPerPage; ++i)
            children.push_back("/l" + std::to_string(level + 1) + "/p" + std::to_string(++pageNumber) + ".html");
    }
    page.links.insert(page.links.end(), children.begin(), children.end());

    std::string html = "<html><head><title>Gallery page " + path + "</title></head><body>\n";
    for (const std::string& link : page.links)
    {
        if (IsPageLink(link))
            html += "<p><a href=\"" + link + "\">page " + link + "</a></p>\n";
        else
            html +=
                "<p><a href=\"" + link + "\"><img src=\"" + link + "\" alt=\"thumb\">picture " + link + "</a></p>\n";
    }
    html += "</body></html>\n";
    Write(path, html);
    pages_.push_back(page);
    // Children are built after this page is written and recorded, so pages_ lists each parent
    // before its children.
    for (const std::string& child : children)
        AddPage(child, level + 1, pageNumber, pictureNumber);
}

void GallerySite::Write(const std::string& path, const std::string& bytes) const
{
    const std::filesystem::path file = root_ / path.substr(1);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

const GallerySite::Picture* GallerySite::FindPicture(const std::string& path) const
{
    for (const Picture& picture : pictures_)
    {
        if (picture.path == path)
            return &picture;
    }
    return nullptr;
}

std::string GallerySite::NginxDirectives() const
{
    std::string directives;
    for (const auto& [path, target] : redirections_)
        directives += "        location = " + path + " { return 302 " + target + "; }\n";
    return directives;
}

GallerySite::Expectation GallerySite::Expect(int levels, const std::set<std::string>& excludedExtensions) const
{
    Expectation expect;
    // The starting address is taken; every address is taken once.
    std::set<std::string> seen = {"/index.html"};
    int storedFetches = 0;
    for (const Page& page : pages_)
    {
        // A levels value of -1 takes every page; otherwise deeper pages are never reached and add
        // nothing.
        if (levels >= 0 && page.level > levels)
            continue;
        ++expect.pages;
        for (const std::string& link : page.links)
        {
            // Pages beyond the levels are never taken, nor the other host's page.
            if ((IsPageLink(link) && levels >= 0 && page.level + 1 > levels) || link == kOtherHostPage ||
                !seen.insert(link).second)
                continue;
            std::string path = link;
            for (const auto& [from, target] : redirections_)
            {
                // The redirection's own body is typed by the picture name it answers for: neither a
                // page nor a picture, and its status is never logged.
                if (from == link)
                    path = "/" + target;
            }
            // A page link that exists is counted in its own pass of the outer loop; only one with
            // no generated page, /missing.html, becomes a page error.
            if (IsPageLink(link))
            {
                const bool exists =
                    std::any_of(pages_.begin(), pages_.end(), [&](const Page& known) { return known.path == link; });
                if (!exists)
                {
                    expect.failedPaths.insert(link);
                    ++expect.pageErrors;
                }
                continue;
            }
            const Picture* picture = FindPicture(path);
            if (picture == nullptr || picture->bytes.empty())
            {
                expect.failedPaths.insert(path);
                ++expect.pictureErrors;
            }
            else if (excludedExtensions.contains(picture->extension))
            {
                ++expect.filtered;
            }
            else
            {
                ++storedFetches;
                expect.storedContents.insert(picture->bytes);
            }
        }
    }
    // Fetches beyond the distinct contents are duplicates: with levels 0 the front page stores
    // pictures 0, 1 and 2, the large BMP, the copy and the redirected PNG, six fetches of five
    // contents, so 1.
    expect.duplicates = storedFetches - static_cast<int>(expect.storedContents.size());
    return expect;
}

} // namespace fotorake
