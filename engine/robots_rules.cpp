#include "engine/robots_rules.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

#include "platform/web_url.h"

namespace
{
// A Crawl-delay above a day is taken as a day: the run can still be paused, and the sum cannot overflow.
constexpr double kLongestCrawlDelaySeconds = 86'400;

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// "Fotorake/1.0 (x)" and "Fotorake 1.0" both name the crawler "fotorake".
std::string ProductToken(std::string_view agent)
{
    agent = Trimmed(agent);
    return Lower(agent.substr(0, agent.find_first_of("/ \t")));
}

// Escapes compare equal whatever the case of their hexadecimal digits.
std::string NormalisedEscapes(std::string_view text)
{
    std::string result(text);
    for (std::size_t i = 0; i + 2 < result.size(); ++i)
    {
        if (result[i] != '%')
            continue;
        for (std::size_t digit = i + 1; digit <= i + 2; ++digit)
            result[digit] = static_cast<char>(std::toupper(static_cast<unsigned char>(result[digit])));
        i += 2;
    }
    return result;
}

// Whether the pattern matches the beginning of the path ("*" any run, a final "$" the path's end).
bool Matches(std::string_view pattern, std::string_view path)
{
    const bool anchored = !pattern.empty() && pattern.back() == '$';
    if (anchored)
        pattern.remove_suffix(1);
    std::size_t p = 0;
    std::size_t s = 0;
    std::size_t starPattern = std::string_view::npos;
    std::size_t starPath = 0;
    for (;;)
    {
        if (p == pattern.size())
        {
            if (!anchored || s == path.size())
                return true;
        }
        else if (pattern[p] == '*')
        {
            starPattern = p++;
            starPath = s;
            continue;
        }
        else if (s < path.size() && pattern[p] == path[s])
        {
            ++p;
            ++s;
            continue;
        }
        // Let the last "*" take one more character and try again from there.
        if (starPattern == std::string_view::npos || starPath >= path.size())
            return false;
        p = starPattern + 1;
        s = ++starPath;
    }
}

std::optional<std::chrono::milliseconds> CrawlDelayOf(std::string_view value)
{
    double seconds = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (error != std::errc() || !std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    seconds = std::min(seconds, kLongestCrawlDelaySeconds);
    return std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(seconds * 1000)));
}
} // namespace

RobotsRules::RobotsRules(std::string_view robotsText, std::string_view agent)
{
    const std::string ourToken = ProductToken(agent);
    // A group is a run of User-agent lines and the rules after them; it may name us, "*", or both.
    bool groupNamesUs = false;
    bool groupNamesAll = false;
    bool inAgentLines = false;
    bool sawOurGroup = false;
    std::vector<Rule> ourRules;
    std::vector<Rule> allRules;
    std::optional<std::chrono::milliseconds> ourDelay;
    std::optional<std::chrono::milliseconds> allDelay;

    while (!robotsText.empty())
    {
        const std::size_t lineEnd = robotsText.find_first_of("\r\n");
        std::string_view line = robotsText.substr(0, lineEnd);
        robotsText.remove_prefix(lineEnd == std::string_view::npos ? robotsText.size() : lineEnd + 1);
        line = line.substr(0, line.find('#'));
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string key = Lower(Trimmed(line.substr(0, colon)));
        const std::string_view value = Trimmed(line.substr(colon + 1));

        if (key == "user-agent")
        {
            if (!inAgentLines)
                groupNamesUs = groupNamesAll = false;
            inAgentLines = true;
            const std::string token = ProductToken(value);
            if (token == "*")
                groupNamesAll = true;
            else if (!token.empty() && token == ourToken)
                groupNamesUs = sawOurGroup = true;
            continue;
        }
        const bool allow = key == "allow";
        if (allow || key == "disallow" || key == "crawl-delay")
            inAgentLines = false;
        if (allow || key == "disallow")
        {
            // An empty pattern refuses nothing.
            if (value.empty())
                continue;
            const Rule rule{NormalisedEscapes(value), allow};
            if (groupNamesUs)
                ourRules.push_back(rule);
            if (groupNamesAll)
                allRules.push_back(rule);
        }
        else if (key == "crawl-delay")
        {
            const auto delay = CrawlDelayOf(value);
            if (groupNamesUs && delay)
                ourDelay = delay;
            if (groupNamesAll && delay)
                allDelay = delay;
        }
    }
    rules_ = sawOurGroup ? std::move(ourRules) : std::move(allRules);
    crawlDelay_ = sawOurGroup ? ourDelay : allDelay;
}

bool RobotsRules::Allows(std::string_view path) const
{
    // The rules file itself is always fetched.
    if (path == "/robots.txt")
        return true;
    const std::string subject = NormalisedEscapes(path);
    const Rule* longest = nullptr;
    for (const Rule& rule : rules_)
    {
        if (!Matches(rule.pattern, subject))
            continue;
        if (longest == nullptr || rule.pattern.size() > longest->pattern.size() ||
            (rule.pattern.size() == longest->pattern.size() && rule.allow))
            longest = &rule;
    }
    return longest == nullptr || longest->allow;
}

std::string RobotsPathOf(std::string_view url)
{
    const std::optional<WebUrl> parsed = WebUrl::Parse(url);
    if (!parsed || parsed->opaquePath)
        return "/";
    std::string path = parsed->path.empty() ? std::string("/") : parsed->path;
    if (parsed->query)
        path += "?" + *parsed->query;
    return path;
}
