#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "analysis/link_sink.h"

namespace fotorake
{

// What the markup parser and the script parser share: the page being analysed, the resolution of the
// links found on it, and the place the links go.
class PageParser
{
public:
    PageParser();
    virtual ~PageParser();
    PageParser(const PageParser&) = delete;
    PageParser& operator=(const PageParser&) = delete;

    // The address a browser follows for a link written on the page, without its fragment, in `combined`,
    // valid until the next call: "?page=2" on http://h/g.php?page=1 is "http://h/g.php?page=2". nullptr
    // when it has none: a scheme other than http, https or ftp, a relative link on a page that is not
    // http, https or ftp, an address a browser refuses, or a result longer than kLongestAddress.
    [[nodiscard]] const char* MakeAbsoluteUrl(std::string_view text);

    std::string pageUrl;  // the page being analysed; the referrer of every link found on it
    std::string combined; // the result of the last MakeAbsoluteUrl
    LinkSink* linkSink = nullptr;

protected:
    // Hands a link found on pageUrl to linkSink, when there is one, as a link of the next level: its
    // referrer is the page, its task the page's, and its class is left to the link store.
    void OfferLink(LinkRecord& link, int task, int pageLevel);

private:
    // Joins the pieces of a result in `combined`: nullptr when the result is empty or too long.
    [[nodiscard]] const char* Finish(std::initializer_list<std::string_view> pieces);

    struct UrlCache;
    std::unique_ptr<UrlCache> urlCache_;
};

} // namespace fotorake
