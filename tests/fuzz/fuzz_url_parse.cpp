#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/entry_url.h"
#include "engine/parsed_url.h"
#include "platform/path_part.h"
#include "platform/url_class.h"
#include "platform/web_url.h"

using namespace fotorake;

namespace
{
// A special address's serialization is plain printable ASCII and reads back as itself: a stored link
// keeps its identity, and no request line carries a space or a control byte.
void CheckSerialization(const WebUrl& url)
{
    const std::string href = url.Href();
    if (!url.IsSpecial())
        return;
    for (const char c : href)
    {
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            __builtin_trap();
    }
    const std::optional<WebUrl> again = WebUrl::Parse(href);
    if (!again || again->Href() != href)
        __builtin_trap();
}
} // namespace

// Every link text a page can hold reaches these functions: none may crash, what they yield must keep
// the limits that the scope rules and the transfer rely on, and serializations must be stable. The
// input up to its first NUL is also read as a reference against the rest as its page.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    if (const std::optional<WebUrl> url = WebUrl::Parse(text))
        CheckSerialization(*url);
    if (const std::size_t split = text.find('\0'); split != std::string::npos)
    {
        const std::optional<WebUrl> page = WebUrl::Parse(std::string_view(text).substr(split + 1));
        if (const std::optional<WebUrl> link =
                WebUrl::Parse(std::string_view(text).substr(0, split), page ? &*page : nullptr))
            CheckSerialization(*link);
    }

    ParsedUrl parser;
    const std::int32_t result = parser.ParseUrl(text);
    if (result != kEngineOk && result != kEngineUrlTooLong && result != kEngineAddressTooLong &&
        result != kEngineBadScheme)
        __builtin_trap();
    if (result == kEngineOk &&
        (parser.hostName.size() > 255 || parser.url.size() > kLongestAddress ||
         parser.object.size() > kLongestAddress || parser.userName.size() > 255 || parser.password.size() > 255 ||
         parser.directory.size() > kLongestAddress || parser.directory.empty() || parser.directory.back() != '/' ||
         parser.object.compare(0, parser.directory.size() - 1, parser.directory, 0, parser.directory.size() - 1) != 0))
        __builtin_trap();

    const std::int32_t linkClass = ClassifyByExtension(text);
    if (linkClass < 0 || linkClass > kLastLinkClass)
        __builtin_trap();
    const std::string extension = GetPathPart(text, kPathExtension);
    if (!extension.empty() && (extension.front() != '.' || extension.size() > 56))
        __builtin_trap();

    std::string entry = text;
    if (NormaliseEntryUrl(entry))
    {
        // An address that was read enters the store a second time unchanged.
        std::string again = entry;
        const std::optional<WebUrl> read = WebUrl::Parse(entry);
        if (read && read->IsSpecial() && (!NormaliseEntryUrl(again) || again != entry))
            __builtin_trap();
        (void)ClassifyByExtension(entry);
        (void)parser.ParseUrl(entry);
    }
    return 0;
}
