#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/markup_parser.h"

namespace fotorake
{

// A link as a test states it: its URL and text.
struct FoundLink
{
    std::string url;
    std::string text;
    bool operator==(const FoundLink&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const FoundLink& link)
{
    return out << '{' << link.url << ", \"" << link.text << "\"}";
}

// Runs the parser over a copy of `page` and returns every link it offered, in order.
inline std::vector<LinkRecord> ParseLinks(MarkupParser& parser, std::string page, const std::string& pageUrl,
                                          const std::string& inheritedText = {}, int taskId = 1, int level = 0)
{
    LinkList list;
    parser.linkSink = &list;
    EXPECT_EQ(parser.ParsePage(page, pageUrl, inheritedText, taskId, level), 1);
    parser.linkSink = nullptr;
    return list.links;
}

inline std::vector<FoundLink> UrlsAndTexts(const std::vector<LinkRecord>& links)
{
    std::vector<FoundLink> found;
    for (const LinkRecord& link : links)
        found.push_back({link.url, link.text});
    return found;
}

} // namespace fotorake
