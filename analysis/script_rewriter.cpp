#include "analysis/script_rewriter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "analysis/markup_scanner.h"

namespace fotorake
{

namespace
{
constexpr std::array<std::string_view, 20> kRemovedCalls = {
    "alert",     "confirm",     "prompt",         "msgbox",  "inputbox", "filesystemobject", ".reload", ".refresh",
    ".print",    ".setactive",  ".move",          ".resize", ".blur",    "createobject",     ".focus",  "external.",
    ".behavior", "sethomepage", ".captureevents", "close("};

// Tried in this order; the first that yields a target wins.
constexpr std::array<std::string_view, 7> kNavigationKeywords = {
    "open", "href", "location", "navigate2", "navigate", "showmodaldialog", "showmodelessdialog"};

// Which of a few short patterns occur in a text, in one pass: each position is compared only with the
// patterns that begin with its byte.
class PatternSet
{
public:
    template <std::size_t N> constexpr explicit PatternSet(const std::array<std::string_view, N>& patterns)
    {
        static_assert(N <= 32);
        for (std::size_t i = 0; i < N; ++i)
        {
            patterns_[i] = patterns[i];
            startingWith_[static_cast<unsigned char>(patterns[i][0])] |= std::uint32_t{1} << i;
        }
    }

    // Bit i is set when pattern i occurs; with firstOnly the search ends at the first one found.
    [[nodiscard]] std::uint32_t Occurring(std::string_view text, bool firstOnly) const
    {
        std::uint32_t found = 0;
        for (std::size_t at = 0; at < text.size(); ++at)
        {
            for (std::uint32_t candidates = startingWith_[static_cast<unsigned char>(text[at])]; candidates != 0;
                 candidates &= candidates - 1)
            {
                const int index = std::countr_zero(candidates);
                if (OccursAt(text, at, patterns_[static_cast<std::size_t>(index)]))
                {
                    found |= std::uint32_t{1} << index;
                    if (firstOnly)
                        return found;
                }
            }
        }
        return found;
    }

private:
    // Patterns are a few bytes long: a byte loop beats a library compare.
    static bool OccursAt(std::string_view text, std::size_t at, std::string_view pattern)
    {
        if (text.size() - at < pattern.size())
            return false;
        for (std::size_t i = 1; i < pattern.size(); ++i)
        {
            if (text[at + i] != pattern[i])
                return false;
        }
        return true;
    }

    std::array<std::string_view, 32> patterns_{};
    std::array<std::uint32_t, 256> startingWith_{};
};

constexpr PatternSet kRemovedCallSet(kRemovedCalls);
constexpr PatternSet kNavigationKeywordSet(kNavigationKeywords);

constexpr ByteSet kStatementDelimiters("\n\r\"'(/:;<?_{}");
constexpr ByteSet kStar("*");

bool IsLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

bool IsBlank(char c)
{
    return c == '\t' || c == ' ' || IsLineBreak(c);
}

// Where a string opened at `open` ends: its closing quote, or the line break that cuts it short, or end.
int StringEnd(const char* data, int open, int end)
{
    const char quote = data[open];
    int pos = open + 1;
    while (pos < end && !IsLineBreak(data[pos]) && !(data[pos] == quote && (quote == '\'' || data[pos - 1] != '\\')))
        ++pos;
    return pos;
}

// The statement when its scan ran into the end of the text: the tail is unfinished.
std::string Unfinished(int& pos, int end)
{
    pos = end;
    return {};
}

bool MayPrecedeKeyword(char c)
{
    return c == ' ' || c == '\t' || c == '=' || c == '.' || c == '(';
}

bool MayFollowKeyword(char c)
{
    return c == ' ' || c == '\t' || c == '(' || c == '=';
}

// Whether lowered call arguments begin with a quoted HTTP method and a comma.
bool OpensWithMethodName(std::string_view arguments)
{
    while (!arguments.empty() && arguments.front() == ' ')
        arguments.remove_prefix(1);
    if (arguments.empty() || (arguments.front() != '\'' && arguments.front() != '"'))
        return false;
    const std::size_t close = arguments.find(arguments.front(), 1);
    if (close == std::string_view::npos)
        return false;
    const std::string_view method = arguments.substr(1, close - 1);
    std::string_view rest = arguments.substr(close + 1);
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    constexpr std::array<std::string_view, 7> kMethods = {"get", "head", "post", "put", "delete", "patch", "options"};
    return !rest.empty() && rest.front() == ',' &&
           std::find(kMethods.begin(), kMethods.end(), method) != kMethods.end();
}

// ExtractNavTarget on a statement whose lower-cased, right-trimmed copy `lower` the caller keeps in step
// with it: quotes turned in the statement are turned in `lower` too.
std::string ExtractNavTargetLowered(std::string& statement, std::string& lower, std::string_view keyword)
{
    const std::size_t length = lower.size();
    const std::size_t keywordLength = keyword.size();
    std::size_t at = lower.find(keyword);
    while (at != std::string::npos && at > 0)
    {
        if (at + keywordLength >= length)
            return {};
        if (MayPrecedeKeyword(lower[at - 1]) && MayFollowKeyword(lower[at + keywordLength]))
            break;
        at = lower.find(keyword, at + 1);
    }
    if (at == std::string::npos)
        return {};
    // A keyword inside a string is not a navigation.
    const auto doubleQuotes = std::count(lower.begin(), lower.begin() + static_cast<long>(at), '"');
    const auto singleQuotes = std::count(lower.begin(), lower.begin() + static_cast<long>(at), '\'');
    if (doubleQuotes % 2 != 0 || singleQuotes % 2 != 0)
        return {};

    std::size_t p = at + keywordLength;
    while (p < length && lower[p] == ' ')
        ++p;
    const bool opened = p < length && (lower[p] == '(' || lower[p] == '=');
    // "href => ..." names an arrow function's parameter and "href == x" compares: neither navigates.
    if (p + 1 < length && lower[p] == '=' && (lower[p + 1] == '>' || lower[p + 1] == '='))
        return {};
    if (opened)
        ++p;
    // An XMLHttpRequest's open takes a method first ("xhr.open('GET', url)"); a window's takes an address.
    if (lower[p - 1] == '(' && OpensWithMethodName(std::string_view(lower).substr(p)))
        return {};
    // A statement that opens with the keyword and a '.' uses a member of it ("location.assign(...)"): what
    // follows is no target, and an anchor to ".assign(...)" would not even compile. The statement stays
    // as it is and the sandbox sees the navigation happen.
    if (at == 0 && !opened && p < length && lower[p] == '.')
        return {};
    const std::size_t start = p;
    std::size_t j = start;
    while (j < length)
    {
        const char c = lower[j];
        if (c == ',' || (!opened && (IsLineBreak(c) || c == ';')) || (opened && (c == ';' || c == ')')))
            return statement.substr(start, j - start);
        if (opened && IsLineBreak(c))
        {
            const std::size_t paren = lower.rfind(')', j - 1);
            if (paren == std::string::npos || paren < start)
                return {};
            return statement.substr(start, paren - start);
        }
        if (c == '(')
        {
            int depth = 1;
            ++j;
            while (j < length && depth > 0)
            {
                depth += lower[j] == '(' ? 1 : lower[j] == ')' ? -1 : 0;
                ++j;
            }
            if (depth > 0)
                return {};
            continue;
        }
        if (c == '"')
        {
            statement[j] = lower[j] = '\'';
            const std::size_t close = lower.find('"', j + 1);
            if (close == std::string::npos)
                return {};
            statement[close] = lower[close] = '\'';
            j = close + 1;
            continue;
        }
        if (c == '\'')
        {
            const std::size_t close = lower.find('\'', j + 1);
            if (close == std::string::npos)
                return {};
            j = close + 1;
            continue;
        }
        ++j;
    }
    return {};
}

std::string LoweredForMatching(const std::string& statement)
{
    std::size_t length = statement.size();
    while (length > 0 && IsWhiteSpace(statement[length - 1]))
        --length;
    return LowerAsciiCopy(std::string_view(statement).substr(0, length));
}

void AppendRewritten(std::string statement, std::string& result)
{
    std::string lower = LoweredForMatching(statement);
    // Trailing white space cannot hold a removed call, so the right-trimmed copy serves both tests.
    if (kRemovedCallSet.Occurring(lower, true) != 0)
        return;
    // A keyword that does not occur yields no target, so only those that do are tried.
    const std::uint32_t keywords = kNavigationKeywordSet.Occurring(lower, false);
    for (std::size_t i = 0; i < kNavigationKeywords.size(); ++i)
    {
        if ((keywords & (std::uint32_t{1} << i)) == 0)
            continue;
        const std::string target = ExtractNavTargetLowered(statement, lower, kNavigationKeywords[i]);
        if (!target.empty())
        {
            result += "document.writeln(\"<a href=\"+";
            result += target;
            result += "+\"></a>\")\r\n";
            return;
        }
    }
    result += statement;
    result += "\r\n";
}
} // namespace

std::string ReadStatement(char* buffer, int& pos, int end)
{
    while (pos < end && IsBlank(buffer[pos]))
        ++pos;
    const int start = pos;
    const auto statementTo = [&](int stop)
    {
        pos = stop;
        return CopyToWork(buffer, start, stop - start);
    };
    while (true)
    {
        while (pos < end && !kStatementDelimiters.Has(buffer[pos]))
            ++pos;
        if (pos >= end)
            return statementTo(end);
        const int d = pos;
        const char next = d + 1 < end ? buffer[d + 1] : '\0';
        switch (buffer[d])
        {
        case '\n':
        case '\r':
        {
            std::string statement = CopyToWork(buffer, start, d - start);
            pos = d + 1;
            return statement;
        }
        case '"':
        case '\'':
        {
            const int close = StringEnd(buffer, d, end);
            if (close >= end)
                return Unfinished(pos, end);
            if (IsLineBreak(buffer[close]))
                return statementTo(close + 1);
            pos = close + 1;
            break;
        }
        case '(':
        {
            int depth = 0;
            while (pos < end)
            {
                const char c = buffer[pos];
                if (IsLineBreak(c))
                    buffer[pos] = ' ';
                depth += c == '(' ? 1 : c == ')' ? -1 : 0;
                ++pos;
                if (depth == 0)
                    break;
            }
            if (depth != 0)
                return Unfinished(pos, end);
            break;
        }
        case '/':
            if (next == '/')
            {
                // The comment and the line after it belong to the same statement.
                pos = d + 2;
                while (pos < end && !IsLineBreak(buffer[pos]))
                    ++pos;
                while (pos < end && IsLineBreak(buffer[pos]))
                    ++pos;
            }
            else if (next == '*')
            {
                pos = d;
                if (!FindChar(kStar, buffer, pos, end))
                    return Unfinished(pos, end);
                pos += 2;
            }
            else
            {
                pos = d + 1;
            }
            break;
        case ':':
        case ';':
        case '{':
        case '}':
            return statementTo(d + 1);
        case '<':
            if (next == '!')
            {
                int lineEnd = d + 2;
                while (lineEnd < end && !IsLineBreak(buffer[lineEnd]))
                    ++lineEnd;
                return statementTo(std::min(lineEnd + 1, end));
            }
            pos = d + 1;
            break;
        case '?':
        {
            const void* colon = std::memchr(buffer + d + 1, ':', static_cast<std::size_t>(end - d - 1));
            if (colon == nullptr)
                return Unfinished(pos, end);
            pos = static_cast<int>(static_cast<const char*>(colon) - buffer) + 1;
            break;
        }
        case '_':
            pos = d + 1;
            if (d + 1 < end && IsBlank(next))
            {
                // A line continuation: the statement goes on over the line break.
                buffer[d] = ' ';
                while (pos < end && IsBlank(buffer[pos]))
                {
                    if (IsLineBreak(buffer[pos]))
                        buffer[pos] = ' ';
                    ++pos;
                }
            }
            break;
        default:
            pos = d + 1;
            break;
        }
        if (pos >= end)
            return Unfinished(pos, end);
    }
}

std::string ExtractNavTarget(std::string& statement, std::string_view keyword)
{
    std::string lower = LoweredForMatching(statement);
    return ExtractNavTargetLowered(statement, lower, keyword);
}

std::string RewriteScript(std::string_view script, std::span<char> workBuffer)
{
    std::string result;
    if (workBuffer.size() < 2)
        return result;
    // Offsets inside a window are ints.
    const std::size_t capacity =
        std::min<std::size_t>(workBuffer.size() - 1, static_cast<std::size_t>(std::numeric_limits<int>::max()));
    char* buffer = workBuffer.data();
    std::size_t consumed = 0;
    while (consumed < script.size())
    {
        const std::size_t windowLength = std::min(capacity, script.size() - consumed);
        const bool lastWindow = consumed + windowLength == script.size();
        std::memcpy(buffer, script.data() + consumed, windowLength);
        buffer[windowLength] = '\0';
        const int end = static_cast<int>(windowLength);
        int pos = 0;
        std::size_t next = consumed + windowLength;
        while (pos < end)
        {
            const int before = pos;
            std::string statement = ReadStatement(buffer, pos, end);
            if (pos >= end && !lastWindow && before > 0)
            {
                // The statement may go on past the window: read it again from a window that starts at it.
                next = consumed + static_cast<std::size_t>(before);
                break;
            }
            AppendRewritten(std::move(statement), result);
        }
        consumed = next;
    }
    return result;
}

} // namespace fotorake
