#include "analysis/data_block_links.h"

#include <algorithm>
#include <array>
#include <span>

#include "analysis/html_space.h"
#include "analysis/json_string_reader.h"
#include "analysis/markup_tag_reader.h"
#include "analysis/offered_urls.h"
#include "platform/url_class.h"
#include "platform/web_url.h"

namespace fotorake
{

namespace
{
// Member names whose value is a picture, compared without letter case. "url" and "href" count only
// inside a member of these ("image": {"url": ...}, "photos": [{"url": ...}]): on their own they name
// pages as often as pictures.
constexpr std::array<std::string_view, 16> kPictureKeys = {
    "image",      "images", "img",    "src",     "thumbnail", "thumbnails", "thumbnailurl", "thumb",
    "contenturl", "photo",  "photos", "picture", "pictures",  "poster",     "gallery",      "media"};
constexpr std::array<std::string_view, 2> kAddressKeys = {"url", "href"};
// Ids of the framework blocks read even when their type attribute is missing.
constexpr std::array<std::string_view, 2> kFrameworkBlockIds = {"__NEXT_DATA__", "__NUXT_DATA__"};
bool IsOneOf(std::string_view name, std::span<const std::string_view> names)
{
    return std::any_of(names.begin(), names.end(),
                       [name](std::string_view known) { return SameNameIgnoringCase(name, known); });
}

bool IsPictureKey(std::string_view key)
{
    return IsOneOf(key, kPictureKeys);
}

// Absolute ("https://h/p"), scheme-relative ("//h/p") or root-relative ("/p"): a bare word under an image
// member is more often a name than an address.
bool LooksLikeAddress(std::string_view text)
{
    return text.starts_with('/') || text.starts_with("http://") || text.starts_with("https://");
}

bool HasSpaceOrControl(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20; });
}
} // namespace

bool DataBlockLinks::IsDataBlock(std::string_view type, std::string_view id)
{
    if (IsOneOf(TrimHtmlSpace(id), kFrameworkBlockIds))
        return true;
    std::string_view essence = TrimHtmlSpace(type);
    essence = TrimHtmlSpace(essence.substr(0, essence.find(';')));
    if (SameNameIgnoringCase(essence, "application/json") || SameNameIgnoringCase(essence, "text/json"))
        return true;
    // application/ld+json and the other structured-syntax types of JSON.
    return essence.size() > 5 && SameNameIgnoringCase(essence.substr(essence.size() - 5), "+json") &&
           SameNameIgnoringCase(essence.substr(0, 12), "application/");
}

void DataBlockLinks::StartPage(std::string_view url, int task, int pageLevel)
{
    pageUrl = url;
    taskId_ = task;
    level_ = pageLevel;
    found_.clear();
}

void DataBlockLinks::ReadBlock(std::string_view json)
{
    // A malformed or too deep block still gives the addresses read before its fault.
    (void)ReadJsonStrings(json, [this](const JsonStringValue& value)
                          { Consider(value.key, value.containerKey, value.text); });
}

void DataBlockLinks::Consider(std::string_view key, std::string_view containerKey, std::string_view text)
{
    if (text.empty() || text.size() > kLongestAddress || text.front() == '#' || HasSpaceOrControl(text))
        return;
    const bool named = IsPictureKey(key) || (IsOneOf(key, kAddressKeys) && IsPictureKey(containerKey));
    // Only something with a dot can end in a picture extension; most strings of a block are not.
    if (!named && text.find('.') == std::string_view::npos)
        return;
    const char* url = MakeAbsoluteUrl(text);
    if (url == nullptr)
        return;
    const bool picture = IsPictureClass(ClassifyByExtension(url));
    if (!picture && !(named && LooksLikeAddress(text)))
        return;
    // Repeats are left to OfferLinks, which offers each address once.
    found_.emplace_back(url);
}

void DataBlockLinks::OfferLinks(std::string_view linkText, OfferedUrls& offered)
{
    LinkRecord& link = offeredLink_;
    for (const std::string& url : found_)
    {
        if (!offered.Insert(url))
            continue;
        link.url.assign(url);
        link.text.assign(linkText);
        link.postData.clear();
        OfferLink(link, taskId_, level_);
    }
    found_.clear();
}

} // namespace fotorake
