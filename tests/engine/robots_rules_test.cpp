#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "engine/robots_rules.h"

using namespace fotorake;

namespace
{
using namespace std::chrono_literals;

constexpr const char* kAgent = "Fotorake 1.0";

struct Case
{
    const char* robots;
    const char* path;
    bool allowed;
};

TEST(RobotsRules, MatchesPathsByTheLongestRuleOfTheGroupForUs)
{
    const char* const ours = "User-agent: *\nDisallow: /\n\n"
                             "User-agent: otherbot\nUser-agent: FOTORAKE/2\nDisallow: /private/\n"
                             "Allow: /private/open\n\nUser-agent: fotorake\nDisallow: /tmp$\n";
    const Case cases[] = {
        // No file, no rules, an empty Disallow: everything may be fetched.
        {"", "/any/thing.html", true},
        {"User-agent: *\nDisallow:\n", "/a.html", true},
        // Only "*" speaks: its rules hold.
        {"User-agent: *\nDisallow: /cgi-bin/\n", "/cgi-bin/x", false},
        {"User-agent: *\nDisallow: /cgi-bin/\n", "/cgi-binary", true},
        // A group for us overrides "*"; groups naming us are merged; the product token matches in any case.
        {ours, "/index.html", true},
        {ours, "/private/a.png", false},
        {ours, "/private/open.png", true},
        {ours, "/tmp", false},
        {ours, "/tmp/x", true},
        // Rules of groups for other agents do not apply.
        {"User-agent: otherbot\nDisallow: /\n", "/a.html", true},
        // Longest match wins; on equal length Allow wins.
        {"User-agent: *\nAllow: /p\nDisallow: /\n", "/page", true},
        {"User-agent: *\nDisallow: /folder/\nAllow: /folder\n", "/folder/x", false},
        {"User-agent: *\nAllow: /a$\nDisallow: /a$\n", "/a", true},
        // "*" matches any run, "$" anchors the end; the query is part of the path.
        {"User-agent: *\nDisallow: /*.gif$\n", "/pics/b.gif", false},
        {"User-agent: *\nDisallow: /*.gif$\n", "/pics/b.gif?x=1", true},
        {"User-agent: *\nDisallow: /*?sort=\n", "/list?page=2&sort=up", true},
        {"User-agent: *\nDisallow: /*?*sort=\n", "/list?page=2&sort=up", false},
        {"User-agent: *\nDisallow: /a*b*c\n", "/a-x-b-y-c-z", false},
        {"User-agent: *\nDisallow: /a*b*c\n", "/a-x-c-y-b", true},
        // Comments, CR LF, spacing and key case; rules before any User-agent are ignored.
        {"Disallow: /\r\nuser-AGENT :  * # all\r\n  DISALLOW : /x # no\r\n", "/x/1", false},
        {"Disallow: /\r\nuser-AGENT :  * # all\r\n  DISALLOW : /x # no\r\n", "/y", true},
        // Escapes compare without regard to the case of their digits.
        {"User-agent: *\nDisallow: /%7euser/\n", "/%7Euser/a", false},
        // robots.txt itself is always allowed.
        {"User-agent: *\nDisallow: /\n", "/robots.txt", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RobotsRules(c.robots, kAgent).Allows(c.path), c.allowed) << c.robots << "\n-> " << c.path;
}

TEST(RobotsRules, CrawlDelayComesFromTheGroupThatApplies)
{
    struct DelayCase
    {
        const char* robots;
        std::optional<std::chrono::milliseconds> delay;
    };
    const DelayCase cases[] = {
        {"User-agent: *\nCrawl-delay: 2\n", 2000ms},
        {"User-agent: *\nCrawl-delay: 0.25\n", 250ms},
        {"User-agent: *\nCrawl-delay: 2\n\nUser-agent: Fotorake\nCrawl-delay: 5\n", 5000ms},
        {"User-agent: *\nCrawl-delay: 2\n\nUser-agent: Fotorake\nDisallow: /x\n", std::nullopt},
        {"User-agent: otherbot\nCrawl-delay: 9\n", std::nullopt},
        {"User-agent: *\nCrawl-delay: soon\n", std::nullopt},
        {"User-agent: *\nCrawl-delay: -3\n", std::nullopt},
        // A day per request would stall the host for good: a minute at most.
        {"User-agent: *\nCrawl-delay: 60\n", 60'000ms},
        {"User-agent: *\nCrawl-delay: 1e9\n", 60'000ms},
        {"User-agent: *\nCrawl-delay: 1e999\n", 60'000ms},
    };
    for (const DelayCase& c : cases)
        EXPECT_EQ(RobotsRules(c.robots, kAgent).CrawlDelay(), c.delay) << c.robots;
    EXPECT_FALSE(RobotsRules("User-agent: *\nCrawl-delay: 60\n", kAgent).CrawlDelayCapped());
    const RobotsRules capped("User-agent: *\nCrawl-delay: 1e20\n", kAgent);
    EXPECT_TRUE(capped.CrawlDelayCapped());
    EXPECT_EQ(capped.AskedCrawlDelaySeconds(), 1e20);
}

// Files as the common crawlers read them, beyond the strict grammar.
TEST(RobotsRules, ReadsFilesAsTheCommonCrawlersDo)
{
    const Case cases[] = {
        // A byte order mark, whole or cut short, does not spoil the first line.
        {"\xEF\xBB\xBFUser-agent: *\nDisallow: /x\n", "/x", false},
        {"\xEF\xBBUser-agent: *\nDisallow: /x\n", "/x", false},
        {"\xEFUser-agent: *\nDisallow: /x\n", "/x", false},
        {"\xEF\xBB\xBF\xEF\xBB\xBFUser-agent: *\nDisallow: /x\n", "/x", true},
        // A forgotten colon is forgiven when the line has just its key and one value.
        {"user-agent fotorake\ndisallow /x\n", "/x/1", false},
        {"User-agent: *\ndisallow /x y\n", "/x", true},
        // An Allow of a folder's index page allows the folder itself, and only that.
        {"User-agent: *\nDisallow: /\nAllow: /dir/index.html\n", "/dir/", true},
        {"User-agent: *\nDisallow: /\nAllow: /dir/index.htm\n", "/dir/", true},
        {"User-agent: *\nDisallow: /\nAllow: /dir/index.html\n", "/dir/other", false},
        {"User-agent: *\nDisallow: /\nDisallow: /dir/index.html\n", "/dir/", false},
        // Raw UTF-8 in a rule or a path equals its percent-encoded form, in either direction.
        {"User-agent: *\nDisallow: /\nAllow: /foo/bar/\xE3\x83\x84\n", "/foo/bar/%E3%83%84", true},
        {"User-agent: *\nDisallow: /\nAllow: /foo/bar/%E3%83%84\n", "/foo/bar/\xE3\x83\x84", true},
        {"User-agent: *\nDisallow: /\nAllow: /foo/bar/\xE3\x83\x84\n", "/foo/bar/%E3%83%85", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RobotsRules(c.robots, kAgent).Allows(c.path), c.allowed) << c.robots << "\n-> " << c.path;
}

TEST(RobotsRules, AnUnreachableFileRefusesEverythingButItself)
{
    const RobotsRules rules = RobotsRules::Unreachable();
    EXPECT_TRUE(rules.IsUnreachable());
    EXPECT_FALSE(rules.Allows("/"));
    EXPECT_FALSE(rules.Allows("/a/b.png"));
    EXPECT_TRUE(rules.Allows("/robots.txt"));
    EXPECT_FALSE(RobotsRules("", kAgent).IsUnreachable());
}

TEST(RobotsRules, PathOfAUrlKeepsItsQueryAndDropsItsFragment)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://h:8080/a/b.png?x=1#top", "/a/b.png?x=1"},
        {"http://h", "/"},
        {"http://h?q", "/?q"},
        {"https://user@h/p", "/p"},
        // The path asked for: dot segments resolved, "\\" a slash, spaces encoded.
        {"http://h/a/../b\\c d.png", "/b/c%20d.png"},
    };
    for (const auto& [url, path] : cases)
        EXPECT_EQ(RobotsPathOf(url), path) << url;
}
} // namespace
