#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/entry_url.h"
#include "engine/url_parser.h"
#include "platform/path_part.h"
#include "platform/url_class.h"

// Every link text a page can hold reaches these functions: none may crash, and what they yield must
// keep the limits that the scope rules and the transfer rely on.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    CURLParser parser;
    const std::int32_t result = parser.ParseUrl(text);
    if (result != kEngineOk && result != kEngineUrlTooLong && result != kEngineBadScheme)
        __builtin_trap();
    if (result == kEngineOk &&
        (parser.hostName.size() > 255 || parser.object.size() > 255 || parser.userName.size() > 255 ||
         parser.password.size() > 255 || parser.directory.size() > 255 || parser.directory.empty() ||
         parser.directory.back() != '/' ||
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
        if (entry.find("//") == std::string::npos || entry.size() > text.size() + 7)
            __builtin_trap();
        (void)ClassifyByExtension(entry);
        (void)parser.ParseUrl(entry);
    }
    return 0;
}
