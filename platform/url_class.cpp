/*
 * Classifies a URL as a page, a picture or neither from the extension of its path. The class is
 * the extension's position in one table, plus one. UrlPathExtension parses the URL and takes the
 * path's extension. ClassifyByExtension lowercases that extension and searches the table for it.
 */
#include "platform/url_class.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "platform/path_part.h"
#include "platform/web_url.h"

namespace fotorake
{

namespace
{
// Position + 1 is the class: pages first, then pictures. Today's picture formats follow the classic
// ones, so that every class number stored in a pause file keeps its meaning.
constexpr std::array<std::string_view, kLastLinkClass> kExtensions = {
    "",      ".msnw", ".htm", ".html",  ".shtm", ".htms", ".shtml", ".phtml", ".asp",  ".jsp",  ".cgi",
    ".ssi",  ".pl",   ".cfm", ".lasso", ".nclk", ".xml",  ".php",   ".php1",  ".php2", ".php3", ".jpg",
    ".jpeg", ".jpe",  ".jif", ".jfif",  ".gif",  ".bmp",  ".dib",   ".rle",   ".png",  ".tif",  ".tiff",
    ".xif",  ".pcx",  ".dcx", ".webp",  ".avif", ".apng", ".svg",   ".svgz",
};
// These assertions tie the table's order to the header's class constants, so an extension inserted
// at the wrong place fails to compile.
static_assert(kExtensions[kFirstPictureClass - 1] == ".jpg");
static_assert(kExtensions[kWebpClass - 1] == ".webp" && kExtensions[kSvgzClass - 1] == ".svgz");
} // namespace

std::string UrlPathExtension(std::string_view url)
{
    const std::optional<WebUrl> parsed = WebUrl::Parse(url);
    // A URL with an opaque path (no slash-separated path) has no extension here.
    if (!parsed || parsed->opaquePath)
        return {};
    return GetPathPart(parsed->path, kPathExtension);
}

std::int32_t ClassifyByExtension(std::string_view url)
{
    std::string extension = UrlPathExtension(url);
    // No extension counts as class 1, a page.
    if (extension.empty())
        return 1;
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The search skips the empty first entry. Index i gives class i + 1: ".png" at index 30 is
    // class 31, and an unlisted extension is kNotFollowedClass.
    const auto found = std::find(kExtensions.begin() + 1, kExtensions.end(), extension);
    return found == kExtensions.end() ? kNotFollowedClass : static_cast<std::int32_t>(found - kExtensions.begin()) + 1;
}

} // namespace fotorake
