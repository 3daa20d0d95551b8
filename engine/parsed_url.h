#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/engine_result.h"
#include "platform/web_url.h"

namespace fotorake
{

// Kinds of URL, numbered as the platform's URL splitter numbers them.
enum UrlService : std::int32_t
{
    kServiceFtp = 1,
    kServiceHttp = 3,
    kServiceUnknown = 4096, // no scheme recognised
    kServiceFile = 4097,
    kServiceHttps = 4107,
    kServiceOther = -1, // any other scheme (mailto:, news:, ...); such a URL never parses, so never stored
};

// One absolute URL split into the parts that the scope rules compare and the transfer connects with.
// The host and the credentials are at most 255 characters each; the whole address is at most
// kLongestAddress. Used by one thread only: its owner's.
class ParsedUrl
{
public:
    // 0 when parsed, and `url` is then the address as browsers ask for it. kEngineUrlTooLong (a host or a
    // credential too long, or an address a browser refuses), kEngineAddressTooLong (longer than
    // kLongestAddress once encoded) or kEngineBadScheme otherwise, after which the parts are not to be
    // used and `url` keeps the text, with "http://" put in front of a scheme-less text without "//".
    [[nodiscard]] std::int32_t ParseUrl(std::string_view text);

    std::string hostName; // lower case; punycode, dotted IPv4 or bracketed IPv6
    std::string object;   // path and query, percent-encoded as they are asked for
    std::string userName; // with its escapes undone: what logs in
    std::string password;
    std::string directory; // the object up to and including its last "/"
    std::int32_t service = kServiceUnknown;
    std::uint16_t port = 0;
    std::string url;
    std::string referrer; // kept by the transfer: the Referer of its current connection
};

// The kind of a URL from its scheme alone. A text whose colon is followed by a port number
// ("host:8080/x") has no scheme.
[[nodiscard]] UrlService ServiceOfScheme(std::string_view url);

} // namespace fotorake
