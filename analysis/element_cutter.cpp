/*
 * Cuts the body of a script, form or select element out of a PageBuffer. CutBody finds each '<'
 * after pos: through NextScriptTagStart for scripts, which steps over comments and strings, and
 * through memchr otherwise. It counts same-name opening tags up and closing tags down from a depth
 * of 1. It then copies the body up to the closing tag's '<' with CopyToWork, removes body and
 * closing tag from the page, and puts pos back at the body's start.
 */
#include "analysis/element_cutter.h"

#include <cstring>
#include <string_view>

#include "analysis/markup_scanner.h"

namespace fotorake
{

namespace
{
enum class BodyKind
{
    Script,
    Plain
};

// With alsoGreaterThan set, a line comment also ends at the first '>'.
int NextLineBreak(const char* data, int pos, int end, bool alsoGreaterThan)
{
    while (pos < end && data[pos] != '\r' && data[pos] != '\n' && !(alsoGreaterThan && data[pos] == '>'))
        ++pos;
    return pos;
}

// Offset of the next '<' of a script body, passing over comments and strings; end when there is none.
int NextScriptTagStart(const PageBuffer& page, int pos, int end)
{
    const char* data = page.Data();
    while (pos < end)
    {
        const char c = data[pos];
        if (c == '<')
            return pos;
        const char next = pos + 1 < end ? data[pos + 1] : '\0';
        if (c == '/' && next == '*')
        {
            int star = pos + 2;
            while (star + 1 < end && !(data[star] == '*' && data[star + 1] == '/'))
                ++star;
            pos = star + 1 < end ? star : end;
        }
        else if (c == '/' && next == '/' && page.Before(pos) != ':')
        {
            pos = NextLineBreak(data, pos + 2, end, true);
        }
        else if (c == '\'' || c == '"')
        {
            // A single-quoted string ends at the next single quote even after a backslash. A
            // double quote after a backslash does not close its string.
            int close = pos + 1;
            while (close < end && data[close] != '\r' && data[close] != '\n' &&
                   !(data[close] == c && (c == '\'' || data[close - 1] != '\\')))
                ++close;
            // A string cut short by a line break goes on at the break.
            pos = close < end && data[close] == c ? close + 1 : close;
        }
        else
        {
            ++pos;
        }
    }
    return end;
}

int NextPlainTagStart(const char* data, int pos, int end)
{
    const void* hit = pos < end ? std::memchr(data + pos, '<', static_cast<std::size_t>(end - pos)) : nullptr;
    return hit != nullptr ? static_cast<int>(static_cast<const char*>(hit) - data) : end;
}

// Whether the element name starts at pos, in either case.
bool NameAt(const char* data, int pos, int end, std::string_view name)
{
    if (end - pos < static_cast<int>(name.size()))
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
    {
        char c = data[pos + static_cast<int>(i)];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != name[i])
            return false;
    }
    return true;
}

std::string CutBody(PageBuffer& page, int& pos, std::string_view name, BodyKind kind)
{
    const char* data = page.Data();
    const int end = page.End();
    const int start = pos;
    const auto length = static_cast<int>(name.size());
    // Depth 1 stands for the element whose body this is; reaching 0 means its own closing tag was
    // found.
    int depth = 1;
    int lastTagStart = end;
    while (depth > 0 && pos < end)
    {
        const int lt =
            kind == BodyKind::Script ? NextScriptTagStart(page, pos, end) : NextPlainTagStart(data, pos, end);
        if (lt >= end)
        {
            pos = end;
            break;
        }
        lastTagStart = lt;
        pos = lt + 1;
        // Only plain spaces are skipped after '<' and before '>'.
        while (pos < end && data[pos] == ' ')
            ++pos;
        // Trace: a body "x</script>" starting at 10 gives lt 11 and pos 20 past the '>', and depth
        // drops to 0. The body is the 1 byte at 10, and Remove is given 10 and 20.
        if (pos < end && data[pos] == '/' && NameAt(data, pos + 1, end, name))
        {
            pos += 1 + length;
            while (pos < end && data[pos] == ' ')
                ++pos;
            if (pos < end && data[pos] == '>')
                ++pos;
            --depth;
        }
        else if (NameAt(data, pos, end, name))
        {
            // A same-name opening tag is passed to its '>' and deepens the count.
            pos += length;
            while (pos < end && data[pos] != '>')
                ++pos;
            ++depth;
        }
    }
    const bool closed = depth == 0;
    // An unclosed element's body runs to the page end, and everything from start to end is
    // removed.
    const int bodyEnd = closed ? lastTagStart : end;
    std::string body = CopyToWork(data, start, bodyEnd - start);
    page.Remove(start, closed ? pos : end);
    pos = start;
    return body;
}
} // namespace

std::string CutScriptBody(PageBuffer& page, int& pos)
{
    return CutBody(page, pos, "script", BodyKind::Script);
}

std::string CutFormBody(PageBuffer& page, int& pos)
{
    return CutBody(page, pos, "form", BodyKind::Plain);
}

std::string CutSelectBody(PageBuffer& page, int& pos)
{
    return CutBody(page, pos, "select", BodyKind::Plain);
}

} // namespace fotorake
