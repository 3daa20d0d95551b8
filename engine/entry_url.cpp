#include "engine/entry_url.h"

#include "platform/web_url.h"

namespace fotorake
{

bool NormaliseEntryUrl(std::string& url)
{
    const std::size_t hash = url.rfind('#');
    if (hash == 0)
        return false;
    if (hash != std::string::npos)
        url.erase(hash);
    std::optional<WebUrl> parsed = WebUrl::Parse(url);
    if ((!parsed || !parsed->IsSpecial()) && url.find("//") == std::string::npos)
    {
        url.insert(0, "http://");
        parsed = WebUrl::Parse(url);
    }
    // One serialization per address, so that its spellings are one link; other schemes are never
    // fetched and stay as written.
    if (parsed && parsed->IsSpecial())
        url = parsed->Href();
    return true;
}

} // namespace fotorake
