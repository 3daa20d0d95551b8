#include "engine/robots_rules.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/web_url.h"

namespace fotorake
{

namespace
{
// A longer Crawl-delay would hold a host's links for hours with nothing to show for it; it is capped
// and the capping said once.
constexpr double kLongestCrawlDelaySeconds = 60;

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

// Escapes compare equal whatever the case of their hexadecimal digits, and a rule or address written
// in raw UTF-8 equals its percent-encoded form, which is what goes on the request line.
std::string NormalisedEscapes(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80)
        {
            result += '%';
            result += kHex[byte >> 4];
            result += kHex[byte & 0x0F];
        }
        else if (byte == '%' && i + 2 < text.size())
        {
            result += '%';
            result += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
            result += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 2])));
            i += 2;
        }
        else
            result += text[i];
    }
    return result;
}

// Leading bytes of a UTF-8 byte order mark, whole or cut short, are not part of the first line.
std::string_view WithoutByteOrderMark(std::string_view text)
{
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    std::size_t length = 0;
    while (length < kMark.size() && length < text.size() && text[length] == kMark[length])
        ++length;
    return text.substr(length);
}

// A line's key and value: "key: value", or "key value" when the colon was forgotten and the line holds
// exactly those two words. False for anything else.
bool SplitLine(std::string_view line, std::string_view& key, std::string_view& value)
{
    line = Trimmed(line);
    std::size_t separator = line.find(':');
    std::size_t valueStart = separator + 1;
    if (separator == std::string_view::npos)
    {
        separator = line.find_first_of(" \t");
        if (separator == std::string_view::npos)
            return false;
        valueStart = line.find_first_not_of(" \t", separator);
        if (line.find_first_of(" \t", valueStart) != std::string_view::npos)
            return false;
    }
    key = Trimmed(line.substr(0, separator));
    value = Trimmed(line.substr(valueStart));
    return true;
}

// "/dir/index.html" and "/dir/index.htm" name the folder's own page, which is served for "/dir/" too.
std::optional<std::string> FolderPageAlias(std::string_view pattern)
{
    const std::size_t slash = pattern.rfind('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const std::string_view name = pattern.substr(slash + 1);
    if (name != "index.html" && name != "index.htm")
        return std::nullopt;
    return std::string(pattern.substr(0, slash + 1)) + "$";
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

// The delay asked for, in seconds; empty when unreadable. An overflow ("1e999") is as long as can be.
std::optional<double> CrawlDelayOf(std::string_view value)
{
    double seconds = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (error == std::errc::result_out_of_range && !value.starts_with('-'))
        return std::numeric_limits<double>::infinity();
    if (error != std::errc() || std::isnan(seconds) || seconds < 0)
        return std::nullopt;
    return seconds;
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
    std::optional<double> ourDelay;
    std::optional<double> allDelay;

    robotsText = WithoutByteOrderMark(robotsText);
    while (!robotsText.empty())
    {
        const std::size_t lineEnd = robotsText.find_first_of("\r\n");
        std::string_view line = robotsText.substr(0, lineEnd);
        robotsText.remove_prefix(lineEnd == std::string_view::npos ? robotsText.size() : lineEnd + 1);
        line = line.substr(0, line.find('#'));
        std::string_view keyText;
        std::string_view value;
        if (!SplitLine(line, keyText, value))
            continue;
        const std::string key = Lower(keyText);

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
            std::vector<Rule> rules{{NormalisedEscapes(value), allow}};
            if (const auto alias = allow ? FolderPageAlias(rules.front().pattern) : std::nullopt)
                rules.push_back({*alias, true});
            if (groupNamesUs)
                ourRules.insert(ourRules.end(), rules.begin(), rules.end());
            if (groupNamesAll)
                allRules.insert(allRules.end(), rules.begin(), rules.end());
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
    if (const std::optional<double> seconds = sawOurGroup ? ourDelay : allDelay)
    {
        askedCrawlDelaySeconds_ = *seconds;
        const double kept = std::min(*seconds, kLongestCrawlDelaySeconds);
        crawlDelay_ = std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(kept * 1000)));
    }
}

RobotsRules RobotsRules::Unreachable()
{
    RobotsRules rules;
    rules.unreachable_ = true;
    rules.rules_.push_back({"/", false});
    return rules;
}

bool RobotsRules::CrawlDelayCapped() const
{
    return askedCrawlDelaySeconds_ > kLongestCrawlDelaySeconds;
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

} // namespace fotorake
