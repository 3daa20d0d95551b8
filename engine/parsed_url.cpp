/*
 * Splits an absolute URL into host, path and query, decoded credentials, folder, service and port.
 * ServiceOfScheme first sorts the text by its scheme alone. ParseUrl refuses unknown and other
 * schemes, then passes the text to WebUrl::Parse and checks the lengths of the parts and of the
 * encoded address. It writes the members only after every check passes, so a failed parse changes
 * none of them except `url`.
 */
#include "engine/parsed_url.h"

#include <cctype>
#include <optional>

#include "platform/percent_decoding.h"
#include "platform/web_url.h"

namespace fotorake
{

namespace
{
// A host name has at most 253 characters; credentials are typed by a user. Longer ones are no real
// site's.
constexpr std::size_t kMaxPartLength = 255;

bool IsSchemeCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

bool EqualsLowerCase(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i])
            return false;
    }
    return true;
}
} // namespace

UrlService ServiceOfScheme(std::string_view url)
{
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || std::isalpha(static_cast<unsigned char>(url[0])) == 0)
        return kServiceUnknown;
    const std::string_view scheme = url.substr(0, colon);
    for (const char c : scheme)
    {
        if (!IsSchemeCharacter(c))
            return kServiceUnknown;
    }
    // "host:8080/path" names a port, not a scheme.
    const std::size_t afterPort = url.find_first_not_of("0123456789", colon + 1);
    if (afterPort > colon + 1 && (afterPort == std::string_view::npos || url[afterPort] == '/'))
        return kServiceUnknown;
    if (EqualsLowerCase(scheme, "http"))
        return kServiceHttp;
    if (EqualsLowerCase(scheme, "https"))
        return kServiceHttps;
    if (EqualsLowerCase(scheme, "ftp"))
        return kServiceFtp;
    if (EqualsLowerCase(scheme, "file"))
        return kServiceFile;
    return kServiceOther;
}

std::int32_t ParsedUrl::ParseUrl(std::string_view text)
{
    url.assign(text);
    const UrlService kind = ServiceOfScheme(text);
    if (kind == kServiceUnknown)
    {
        // Only a text that holds no "//" anywhere gets the prefix; any other text is kept as it
        // was.
        if (text.find("//") == std::string_view::npos)
            url.insert(0, "http://");
        return kEngineBadScheme;
    }
    if (kind == kServiceOther)
        return kEngineBadScheme;

    const std::optional<WebUrl> parsed = WebUrl::Parse(text);
    if (!parsed || !parsed->host)
        return kEngineUrlTooLong;
    std::string path = parsed->query ? parsed->path + "?" + *parsed->query : parsed->path;
    // The credentials are what logs in, so their escapes are undone.
    std::string user = PercentDecoded(parsed->userName);
    std::string secret = PercentDecoded(parsed->password);
    if (parsed->host->size() > kMaxPartLength || user.size() > kMaxPartLength || secret.size() > kMaxPartLength)
        return kEngineUrlTooLong;
    std::string href = parsed->Href();
    if (href.size() > kLongestAddress)
        return kEngineAddressTooLong;

    // The folder is the path cut after its last '/'. "/a/b.html" gives "/a/", an empty path gives
    // "/", and a path with no '/' ends up as "/".
    std::string folder = path.empty() ? std::string("/") : path;
    const std::size_t lastSlash = folder.rfind('/');
    folder.erase(lastSlash == std::string::npos ? 0 : lastSlash + 1);
    if (folder.empty() || folder.back() != '/')
        folder += '/';

    url = std::move(href);
    hostName = *parsed->host;
    object = std::move(path);
    userName = std::move(user);
    password = std::move(secret);
    directory = std::move(folder);
    service = kind;
    port = parsed->EffectivePort();
    return kEngineOk;
}

} // namespace fotorake
