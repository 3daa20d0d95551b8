#pragma once

#include <string>
#include <vector>

namespace fotorake
{

// A page that shows `pictures` and links `pages`, as the crawl tests' galleries serve it.
inline std::string PageOf(const std::vector<std::string>& pictures, const std::vector<std::string>& pages = {})
{
    std::string page = "<html><body>";
    for (const std::string& picture : pictures)
        page += "<img src=\"" + picture + "\">";
    for (const std::string& link : pages)
        page += "<a href=\"" + link + "\">next</a>";
    return page + "</body></html>";
}

} // namespace fotorake
