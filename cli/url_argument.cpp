/*
 * Checks command-line addresses in a fixed order. The scheme must be http, https or ftp, and a
 * written port must parse as 1 to 65535. The whole address must then parse as a WebUrl, and the
 * engine's ParsedUrl must accept its lengths. On success the argument is replaced by the parsed
 * href. A task's address must also fit the record's url field.
 */
#include "cli/url_argument.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "engine/parsed_url.h"
#include "model/task_record.h"
#include "platform/web_url.h"

namespace fotorake
{

namespace
{
// The port as written in the address, or empty when none is written.
std::string_view WrittenPort(std::string_view url)
{
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos)
        return {};
    std::string_view authority = url.substr(colon + 1);
    authority.remove_prefix(std::min(authority.find_first_not_of("/\\"), authority.size()));
    authority = authority.substr(0, authority.find_first_of("/\\?#"));
    // The last @ is used, so colons in the user name or password are never read as a port.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    // An IPv6 literal holds colons of its own.
    if (const std::size_t bracket = authority.rfind(']'); bracket != std::string_view::npos)
        authority.remove_prefix(bracket + 1);
    const std::size_t portColon = authority.rfind(':');
    return portColon == std::string_view::npos ? std::string_view() : authority.substr(portColon + 1);
}

std::string Refusal(const std::string& url, const std::string& what)
{
    return "\"" + url + "\" is not an address to fetch: " + what;
}
} // namespace

bool LooksLikeUrl(const std::string& text)
{
    return ServiceOfScheme(text) != kServiceUnknown;
}

std::string CheckUrlArgument(std::string& url)
{
    if (url.empty())
        return "the address is empty; give an http://, https:// or ftp:// address";
    // ServiceOfScheme classifies the text by its scheme; any known service other than these three
    // is refused, with its scheme named.
    switch (ServiceOfScheme(url))
    {
    case kServiceHttp:
    case kServiceHttps:
    case kServiceFtp:
        break;
    case kServiceUnknown:
        return Refusal(url, "it has no scheme; write http://, https:// or ftp:// in front");
    default:
        return Refusal(url, "the scheme " + url.substr(0, url.find(':')) + " is not http, https or ftp");
    }
    if (const std::string_view port = WrittenPort(url); !port.empty())
    {
        unsigned long number = 0;
        // from_chars must use the whole port text, so 80a, -1, 0 and 70000 are all refused.
        const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
        if (error != std::errc() || end != port.data() + port.size() || number < 1 || number > 65535)
            return Refusal(url, "the port " + std::string(port) + " is not a number from 1 to 65535");
    }
    const std::optional<WebUrl> parsed = WebUrl::Parse(url);
    if (!parsed)
        return Refusal(url, "it cannot be read as an address");
    ParsedUrl parser;
    // The engine checks the normalised href, because that is the form written back into url.
    const std::int32_t parts = parser.ParseUrl(parsed->Href());
    if (parts == kEngineUrlTooLong)
        return Refusal(url, "its host name, user name or password is 256 characters or longer");
    if (parts == kEngineAddressTooLong)
        return Refusal(url, "it is longer than " + std::to_string(kLongestAddress) + " bytes");
    // The argument is rewritten only after every check has passed; on a refusal it stays as given.
    url = parsed->Href();
    return {};
}

std::string CheckTaskUrlArgument(std::string& url)
{
    std::string refusal = CheckUrlArgument(url);
    // The record's url field holds its size less one byte, leaving room for the terminating zero.
    constexpr std::size_t kLongestStartAddress = sizeof(TaskRecord::url) - 1;
    if (refusal.empty() && url.size() > kLongestStartAddress)
        refusal =
            Refusal(url, "a task's starting address holds at most " + std::to_string(kLongestStartAddress) + " bytes");
    return refusal;
}

} // namespace fotorake
