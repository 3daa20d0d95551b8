#include "engine/entry_url.h"

bool NormaliseEntryUrl(std::string& url)
{
    const std::size_t hash = url.rfind('#');
    if (hash == 0)
        return false;
    if (hash != std::string::npos)
        url.erase(hash);
    if (url.find("//") == std::string::npos)
        url.insert(0, "http://");
    return true;
}
