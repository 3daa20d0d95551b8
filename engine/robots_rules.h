#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fotorake
{

// The rules of one host's robots.txt for one crawler. The group naming our agent's product token is
// used when there is one (several such groups are merged), else the group for "*", else nothing is
// refused. A path is refused when the longest pattern that matches it is a Disallow; on equal length
// Allow wins. Lines are read as the common crawlers read them: a byte order mark is passed over, a
// forgotten colon is forgiven, and an Allow of a folder's index.html also allows the folder. Patterns may hold "*" (any
// run of characters) and end in "$" (the path ends there).
class RobotsRules
{
public:
    // Everything allowed, no pause.
    RobotsRules() = default;
    // `agent` is our user agent; its product token (up to the first "/" or space) names our group.
    RobotsRules(std::string_view robotsText, std::string_view agent);

    // `path` is the URL's path with its query, beginning with "/".
    [[nodiscard]] bool Allows(std::string_view path) const;
    // No rules could be read because the server failed to give them: everything is refused.
    [[nodiscard]] static RobotsRules Unreachable();

    // The group's Crawl-delay: the least time between two requests to the host, at most a minute.
    [[nodiscard]] std::optional<std::chrono::milliseconds> CrawlDelay() const { return crawlDelay_; }
    // Whether the group asked for a longer Crawl-delay than is kept, and how long, in seconds.
    [[nodiscard]] bool CrawlDelayCapped() const;
    [[nodiscard]] double AskedCrawlDelaySeconds() const { return askedCrawlDelaySeconds_; }
    [[nodiscard]] bool IsUnreachable() const { return unreachable_; }

private:
    struct Rule
    {
        std::string pattern;
        bool allow = false;
    };

    std::vector<Rule> rules_;
    std::optional<std::chrono::milliseconds> crawlDelay_;
    double askedCrawlDelaySeconds_ = 0;
    bool unreachable_ = false;
};

// The path with query of an absolute URL, "/" when it has none; what robots.txt rules are matched to.
[[nodiscard]] std::string RobotsPathOf(std::string_view url);

} // namespace fotorake
