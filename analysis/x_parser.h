#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "analysis/link_sink.h"

// What the markup parser and the script parser share: the page being analysed, the resolution of the
// links found on it, and the place the links go.
class CXParser
{
public:
    CXParser();
    virtual ~CXParser();
    CXParser(const CXParser&) = delete;
    CXParser& operator=(const CXParser&) = delete;

    // The absolute form of a link written on the page, in `combined`, valid until the next call; nullptr
    // when it has none: a scheme other than http, https or ftp, a relative link on a page that is not
    // http, https or ftp, a link that cannot be parsed, or a result of 1,024 bytes or more.
    // A relative link resolves against the directory of pageUrl with the port always written, so
    // "Next.html" on http://h/d/p.html gives "http://h:80/d/Next.html", and spaces and bytes above 127
    // in it come back percent-encoded; an absolute link keeps its form.
    [[nodiscard]] const char* MakeAbsoluteUrl(std::string_view text);

    std::string pageUrl;   // the page being analysed; the referrer of every link found on it
    std::string baseUrl;   // the directory URL the last MakeAbsoluteUrl resolved against
    char combined[1024]{}; // the result of the last MakeAbsoluteUrl
    LinkSink* linkSink = nullptr;

protected:
    // Hands a link found on pageUrl to linkSink, when there is one, as a link of the next level: its
    // referrer is the page, its task the page's, and its class is left to the link store.
    void OfferLink(_LinkInfo& link, int task, int pageLevel);

private:
    void SetBase(std::string_view base);
    // Copies a result into `combined`: nullptr when it is empty or does not fit.
    [[nodiscard]] const char* Finish(const std::string& result);

    struct UrlCache;
    std::unique_ptr<UrlCache> urlCache_;
};
