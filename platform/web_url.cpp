/*
 * Parses web addresses the way browsers do and writes them back. WebUrl::Parse trims the text with
 * Cleaned and hands it to Parser. Parser's Step runs one State per byte, fills the WebUrl fields,
 * and takes the scheme, authority, path and query from an optional base when reading a relative
 * address. Bytes are percent-encoded through AppendEncoded using the per-byte table kEncodeSets,
 * and hosts go to ParseUrlHost. Href writes the result back without its fragment, and
 * ResolveWebAddress parses a base, parses the reference against it and returns Href.
 */
#include "platform/web_url.h"

#include <array>

#include "platform/url_host.h"

namespace fotorake
{

namespace
{
// Bit flags, so a single table entry per byte records its membership of all six sets.
enum EncodeSet : std::uint8_t
{
    kC0Control = 1,
    kFragment = 2,
    kQuery = 4,
    kSpecialQuery = 8,
    kPath = 16,
    kUserInfo = 32,
};

// Each byte's membership of the percent-encode sets; every set holds the bytes outside printable ASCII.
constexpr std::array<std::uint8_t, 256> MakeEncodeSets()
{
    std::array<std::uint8_t, 256> sets{};
    for (int c = 0; c < 256; ++c)
    {
        if (c < 0x20 || c > 0x7E)
            sets[c] = kC0Control | kFragment | kQuery | kSpecialQuery | kPath | kUserInfo;
    }
    // The sets nest: user info holds every path byte, and path holds every query byte. The special
    // query adds only '\'' to the query set. '%' is in no set, so escapes already in the text pass
    // through unchanged.
    for (const unsigned char c : std::string_view(" \"<>`"))
        sets[c] |= kFragment;
    for (const unsigned char c : std::string_view(" \"#<>"))
        sets[c] |= kQuery | kSpecialQuery | kPath | kUserInfo;
    sets['\''] |= kSpecialQuery;
    for (const unsigned char c : std::string_view("?^`{}"))
        sets[c] |= kPath | kUserInfo;
    for (const unsigned char c : std::string_view("/:;=@[\\]|"))
        sets[c] |= kUserInfo;
    return sets;
}
constexpr std::array<std::uint8_t, 256> kEncodeSets = MakeEncodeSets();

// Writes `c` as it is, or as '%' and two upper-case hex digits when the set holds it: a space
// under kPath gives "%20", and byte 0xC3 gives "%C3".
void AppendEncoded(std::string& output, char c, EncodeSet set)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(c);
    if ((kEncodeSets[byte] & set) == 0)
    {
        output += c;
        return;
    }
    output += '%';
    output += kHex[byte >> 4];
    output += kHex[byte & 0xF];
}

bool IsAsciiAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only `text` is folded, so `lower` must already be lower case.
bool EqualsIgnoringCase(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (AsciiLower(text[i]) != lower[i])
            return false;
    }
    return true;
}

bool IsSingleDot(std::string_view segment)
{
    return segment == "." || EqualsIgnoringCase(segment, "%2e");
}

// Percent-encoded dots count as dots in either case, so "/a/%2E%2e/b" gives the path "/b".
bool IsDoubleDot(std::string_view segment)
{
    return segment == ".." || EqualsIgnoringCase(segment, ".%2e") || EqualsIgnoringCase(segment, "%2e.") ||
           EqualsIgnoringCase(segment, "%2e%2e");
}

bool IsWindowsDriveLetter(std::string_view text)
{
    return text.size() == 2 && IsAsciiAlpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

bool IsNormalizedDriveLetter(std::string_view text)
{
    return IsWindowsDriveLetter(text) && text[1] == ':';
}

// The two bytes must stand alone or be followed by '/', '\\', '?' or '#': "C:/x" starts with a
// drive letter, and "C:x" does not.
bool StartsWithDriveLetter(std::string_view text)
{
    return text.size() >= 2 && IsWindowsDriveLetter(text.substr(0, 2)) &&
           (text.size() == 2 || std::string_view("/\\?#").find(text[2]) != std::string_view::npos);
}

// Leading and trailing controls and spaces go, and tabs and newlines anywhere, as browsers drop them.
// `storage` holds the text only when something inside it had to go.
std::string_view Cleaned(std::string_view text, std::string& storage)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20)
        text.remove_suffix(1);
    if (text.find_first_of("\t\n\r") == std::string_view::npos)
        return text;
    storage.reserve(text.size());
    for (const char c : text)
    {
        if (c != '\t' && c != '\n' && c != '\r')
            storage += c;
    }
    return storage;
}

// The text between the leading '/' and the next one: "/C:/x" gives "C:", and an empty path gives
// empty.
std::string_view FirstSegment(std::string_view path)
{
    if (path.empty())
        return {};
    path.remove_prefix(1);
    return path.substr(0, path.find('/'));
}

enum class State
{
    SchemeStart,
    Scheme,
    NoScheme,
    SpecialRelativeOrAuthority,
    PathOrAuthority,
    Relative,
    RelativeSlash,
    SpecialAuthoritySlashes,
    SpecialAuthorityIgnoreSlashes,
    Authority,
    Host,
    Port,
    File,
    FileSlash,
    FileHost,
    PathStart,
    Path,
    OpaquePath,
    Query,
    Fragment,
};

// The address parser as a state machine over the bytes: each state reads the byte at `pointer` (or the
// end) and may step back to have the next state read it again.
class Parser
{
public:
    Parser(std::string_view input, const WebUrl* base) : input_(input), base_(base) {}

    // The loop runs one step past the last byte, so every state sees an end step with kEnd; a NUL
    // inside the input is still read as a byte, because `atEnd` tells the two apart. A state that
    // decrements pointer_ has the same byte read again by the next state after the loop's
    // increment.
    std::optional<WebUrl> Run()
    {
        const auto size = static_cast<std::ptrdiff_t>(input_.size());
        for (pointer_ = 0; pointer_ <= size; ++pointer_)
        {
            if (!Step(pointer_ < size ? input_[static_cast<std::size_t>(pointer_)] : kEnd, pointer_ == size))
                return std::nullopt;
        }
        return std::move(url_);
    }

private:
    static constexpr char kEnd = '\0';

    // The bytes after the current one; empty at the last byte and at the end.
    std::string_view Remaining() const
    {
        const auto next = static_cast<std::size_t>(pointer_ + 1);
        return next < input_.size() ? input_.substr(next) : std::string_view();
    }

    std::string_view FromPointer() const { return std::string_view(input_).substr(static_cast<std::size_t>(pointer_)); }

    // special_ is recomputed each time the scheme is set, because the relative and file states
    // take the scheme from the base.
    void SetScheme(std::string scheme)
    {
        url_.scheme = std::move(scheme);
        special_ = url_.IsSpecial();
    }

    // Drops the last segment, turning "/a/b" into "/a"; this relies on every built path starting
    // with '/'. A file path that is only a drive letter, such as "/C:", keeps it.
    void ShortenPath()
    {
        if (url_.scheme == "file" && url_.path.size() == 3 && IsNormalizedDriveLetter(FirstSegment(url_.path)))
            return;
        url_.path.erase(url_.path.empty() ? 0 : url_.path.rfind('/'));
    }

    // base_ is non-null here: only Relative and RelativeSlash call this, and both states are
    // reached only with a base.
    void CopyAuthorityFromBase()
    {
        url_.userName = base_->userName;
        url_.password = base_->password;
        url_.host = base_->host;
        url_.port = base_->port;
    }

    bool Step(char c, bool atEnd);

    std::string_view input_;
    const WebUrl* base_;
    WebUrl url_;
    State state_ = State::SchemeStart;
    std::string buffer_;
    std::ptrdiff_t pointer_ = 0;
    bool special_ = false;
    bool atSignSeen_ = false;
    bool insideBrackets_ = false;
    bool passwordTokenSeen_ = false;
};

bool Parser::Step(char c, bool atEnd)
{
    const bool slash = c == '/' || (special_ && c == '\\' && !atEnd);
    switch (state_)
    {
    case State::SchemeStart:
        // A first byte that is not a letter means there is no scheme; the same byte is then read
        // again under NoScheme.
        if (!atEnd && IsAsciiAlpha(c))
        {
            buffer_ += AsciiLower(c);
            state_ = State::Scheme;
        }
        else
        {
            state_ = State::NoScheme;
            --pointer_;
        }
        return true;

    case State::Scheme:
        if (!atEnd && (IsAsciiAlpha(c) || IsAsciiDigit(c) || c == '+' || c == '-' || c == '.'))
        {
            buffer_ += AsciiLower(c);
            return true;
        }
        if (!atEnd && c == ':')
        {
            SetScheme(std::move(buffer_));
            buffer_.clear();
            if (url_.scheme == "file")
                state_ = State::File;
            else if (special_ && base_ != nullptr && base_->scheme == url_.scheme)
                state_ = State::SpecialRelativeOrAuthority;
            else if (special_)
                state_ = State::SpecialAuthoritySlashes;
            else if (Remaining().starts_with('/'))
            {
                state_ = State::PathOrAuthority;
                ++pointer_;
            }
            else
            {
                url_.opaquePath = true;
                state_ = State::OpaquePath;
            }
            return true;
        }
        // No ':' ended the scheme. Setting pointer_ to -1 makes the loop restart at byte 0, so
        // "a/b" is read whole as a relative address.
        buffer_.clear();
        state_ = State::NoScheme;
        pointer_ = -1;
        return true;

    case State::NoScheme:
        // Without a base, a relative address fails. A base with an opaque path accepts only
        // "#...", and the result keeps that base's path and query.
        if (base_ == nullptr || (base_->opaquePath && c != '#'))
            return false;
        if (base_->opaquePath)
        {
            SetScheme(base_->scheme);
            url_.path = base_->path;
            url_.opaquePath = true;
            url_.query = base_->query;
            url_.fragment = "";
            state_ = State::Fragment;
        }
        else
        {
            state_ = base_->scheme == "file" ? State::File : State::Relative;
            --pointer_;
        }
        return true;

    case State::SpecialRelativeOrAuthority:
        // With the same special scheme as the base, "//h" names a new authority; anything else is
        // relative to the base.
        if (c == '/' && Remaining().starts_with('/'))
        {
            state_ = State::SpecialAuthorityIgnoreSlashes;
            ++pointer_;
        }
        else
        {
            state_ = State::Relative;
            --pointer_;
        }
        return true;

    case State::PathOrAuthority:
        if (c == '/')
            state_ = State::Authority;
        else
        {
            state_ = State::Path;
            --pointer_;
        }
        return true;

    case State::Relative:
        SetScheme(base_->scheme);
        // The base's scheme decides whether "\\" is a slash here.
        if (c == '/' || (special_ && c == '\\' && !atEnd))
        {
            state_ = State::RelativeSlash;
            return true;
        }
        CopyAuthorityFromBase();
        url_.path = base_->path;
        url_.query = base_->query;
        if (!atEnd && c == '?')
        {
            url_.query = "";
            state_ = State::Query;
        }
        else if (!atEnd && c == '#')
        {
            url_.fragment = "";
            state_ = State::Fragment;
        }
        else if (!atEnd)
        {
            url_.query.reset();
            ShortenPath();
            state_ = State::Path;
            --pointer_;
        }
        return true;

    case State::RelativeSlash:
        // "/x" keeps the base's authority and reads a path, while "//h" starts a new authority.
        if (special_ && slash)
            state_ = State::SpecialAuthorityIgnoreSlashes;
        else if (c == '/' && !atEnd)
            state_ = State::Authority;
        else
        {
            CopyAuthorityFromBase();
            state_ = State::Path;
            --pointer_;
        }
        return true;

    case State::SpecialAuthoritySlashes:
        state_ = State::SpecialAuthorityIgnoreSlashes;
        if (c == '/' && Remaining().starts_with('/'))
            ++pointer_;
        else
            --pointer_;
        return true;

    case State::SpecialAuthorityIgnoreSlashes:
        if (!(c == '/' || c == '\\') || atEnd)
        {
            state_ = State::Authority;
            --pointer_;
        }
        return true;

    case State::Authority:
        if (!atEnd && c == '@')
        {
            if (atSignSeen_)
                buffer_.insert(0, "%40");
            atSignSeen_ = true;
            for (const char b : buffer_)
            {
                if (b == ':' && !passwordTokenSeen_)
                {
                    passwordTokenSeen_ = true;
                    continue;
                }
                AppendEncoded(passwordTokenSeen_ ? url_.password : url_.userName, b, kUserInfo);
            }
            buffer_.clear();
        }
        else if (atEnd || slash || c == '?' || c == '#')
        {
            if (atSignSeen_ && buffer_.empty())
                return false;
            // Steps back over the buffered text and this byte, so that after the loop's increment
            // Host reads the host from its first byte.
            pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
            buffer_.clear();
            state_ = State::Host;
        }
        else
            buffer_ += c;
        return true;

    case State::Host:
        // Colons inside brackets belong to an IPv6 host, not a port. A port with no host before it
        // fails.
        if (!atEnd && c == ':' && !insideBrackets_)
        {
            if (buffer_.empty())
                return false;
            url_.host = ParseUrlHost(buffer_, special_);
            if (!url_.host)
                return false;
            buffer_.clear();
            state_ = State::Port;
        }
        else if (atEnd || slash || c == '?' || c == '#')
        {
            // PathStart reads the terminator again. A special scheme needs a non-empty host; other
            // schemes may have an empty one.
            --pointer_;
            if (special_ && buffer_.empty())
                return false;
            url_.host = ParseUrlHost(buffer_, special_);
            if (!url_.host)
                return false;
            buffer_.clear();
            state_ = State::PathStart;
        }
        else
        {
            if (c == '[')
                insideBrackets_ = true;
            else if (c == ']')
                insideBrackets_ = false;
            buffer_ += c;
        }
        return true;

    case State::Port:
        if (!atEnd && IsAsciiDigit(c))
        {
            buffer_ += c;
            return true;
        }
        if (atEnd || slash || c == '?' || c == '#')
        {
            if (!buffer_.empty())
            {
                std::uint32_t number = 0;
                for (const char digit : buffer_)
                {
                    number = number * 10 + static_cast<std::uint32_t>(digit - '0');
                    if (number > 65535)
                        return false;
                }
                const auto port = static_cast<std::uint16_t>(number);
                if (DefaultPortOf(url_.scheme) == port)
                    url_.port.reset();
                else
                    url_.port = port;
                buffer_.clear();
            }
            state_ = State::PathStart;
            --pointer_;
            return true;
        }
        // Any other byte in the port, as in "h:8a", fails the parse.
        return false;

    case State::File:
        SetScheme("file");
        url_.host = "";
        if (!atEnd && (c == '/' || c == '\\'))
            state_ = State::FileSlash;
        else if (base_ != nullptr && base_->scheme == "file")
        {
            url_.host = base_->host;
            url_.path = base_->path;
            url_.query = base_->query;
            if (!atEnd && c == '?')
            {
                url_.query = "";
                state_ = State::Query;
            }
            else if (!atEnd && c == '#')
            {
                url_.fragment = "";
                state_ = State::Fragment;
            }
            else if (!atEnd)
            {
                url_.query.reset();
                if (!StartsWithDriveLetter(FromPointer()))
                    ShortenPath();
                else
                    url_.path.clear();
                state_ = State::Path;
                --pointer_;
            }
        }
        else
        {
            state_ = State::Path;
            --pointer_;
        }
        return true;

    case State::FileSlash:
        if (!atEnd && (c == '/' || c == '\\'))
            state_ = State::FileHost;
        else
        {
            if (base_ != nullptr && base_->scheme == "file")
            {
                url_.host = base_->host;
                const std::string_view first = FirstSegment(base_->path);
                if (!StartsWithDriveLetter(FromPointer()) && IsNormalizedDriveLetter(first))
                    url_.path = "/" + std::string(first);
            }
            state_ = State::Path;
            --pointer_;
        }
        return true;

    case State::FileHost:
        if (atEnd || c == '/' || c == '\\' || c == '?' || c == '#')
        {
            // The terminator is read again by the next state. A drive letter stays in buffer_ so
            // that Path finishes it as the first segment, and "localhost" becomes the empty host.
            --pointer_;
            if (IsWindowsDriveLetter(buffer_))
                state_ = State::Path; // the drive letter is the path's first segment, not a host
            else if (buffer_.empty())
            {
                url_.host = "";
                state_ = State::PathStart;
            }
            else
            {
                url_.host = ParseUrlHost(buffer_, true);
                if (!url_.host)
                    return false;
                if (*url_.host == "localhost")
                    url_.host = "";
                buffer_.clear();
                state_ = State::PathStart;
            }
        }
        else
            buffer_ += c;
        return true;

    case State::PathStart:
        if (special_)
        {
            state_ = State::Path;
            if (!slash)
                --pointer_;
        }
        else if (!atEnd && c == '?')
        {
            url_.query = "";
            state_ = State::Query;
        }
        else if (!atEnd && c == '#')
        {
            url_.fragment = "";
            state_ = State::Fragment;
        }
        else if (!atEnd)
        {
            state_ = State::Path;
            if (c != '/')
                --pointer_;
        }
        return true;

    case State::Path:
        // Each segment ends here: ".." drops the previous segment and "." is dropped; either one
        // adds '/' when it ends the path. So "/a/./b/../c" gives "/a/c" and "/a/.." gives "/". A
        // first segment "C|" in a file path becomes "C:".
        if (atEnd || slash || c == '?' || c == '#')
        {
            if (IsDoubleDot(buffer_))
            {
                ShortenPath();
                if (!slash)
                    url_.path += '/';
            }
            else if (IsSingleDot(buffer_) && !slash)
                url_.path += '/';
            else if (!IsSingleDot(buffer_))
            {
                if (url_.scheme == "file" && url_.path.empty() && IsWindowsDriveLetter(buffer_))
                    buffer_[1] = ':';
                url_.path += '/';
                url_.path += buffer_;
            }
            buffer_.clear();
            if (!atEnd && c == '?')
            {
                url_.query = "";
                state_ = State::Query;
            }
            else if (!atEnd && c == '#')
            {
                url_.fragment = "";
                state_ = State::Fragment;
            }
        }
        else
            AppendEncoded(buffer_, c, kPath);
        return true;

    case State::OpaquePath:
        // Only controls and bytes outside ASCII are encoded, so "mailto:a b" keeps its space.
        if (!atEnd && c == '?')
        {
            url_.query = "";
            state_ = State::Query;
        }
        else if (!atEnd && c == '#')
        {
            url_.fragment = "";
            state_ = State::Fragment;
        }
        else if (!atEnd)
            AppendEncoded(url_.path, c, kC0Control);
        return true;

    case State::Query:
        // The query is buffered raw and encoded once it ends. Special schemes also encode '\'', so
        // "?a b'" under http gives "a%20b%27".
        if (atEnd || c == '#')
        {
            for (const char b : buffer_)
                AppendEncoded(*url_.query, b, special_ ? kSpecialQuery : kQuery);
            buffer_.clear();
            if (!atEnd)
            {
                url_.fragment = "";
                state_ = State::Fragment;
            }
        }
        else
            buffer_ += c;
        return true;

    case State::Fragment:
        // url_.fragment was set to empty when this state was entered, so dereferencing it here is
        // valid; Href never writes it.
        if (!atEnd)
            AppendEncoded(*url_.fragment, c, kFragment);
        return true;
    }
    return false;
}
} // namespace

// A scheme without a default port, file among them, gives nothing.
std::optional<std::uint16_t> DefaultPortOf(std::string_view scheme)
{
    if (scheme == "http" || scheme == "ws")
        return 80;
    if (scheme == "https" || scheme == "wss")
        return 443;
    if (scheme == "ftp")
        return 21;
    return std::nullopt;
}

bool WebUrl::IsSpecial() const
{
    return scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "file" || scheme == "ws" ||
           scheme == "wss";
}

std::uint16_t WebUrl::EffectivePort() const
{
    return port.value_or(DefaultPortOf(scheme).value_or(0));
}

std::optional<WebUrl> WebUrl::Parse(std::string_view text, const WebUrl* base)
{
    // storage is declared here so that the cleaned text it may hold lives through the whole run.
    std::string storage;
    return Parser(Cleaned(text, storage), base).Run();
}

std::string WebUrl::Href() const
{
    // The fragment is never written. User info appears only when it is non-empty, with the
    // password after ':'.
    std::string href;
    href.reserve(scheme.size() + userName.size() + password.size() + (host ? host->size() : 0) + path.size() +
                 (query ? query->size() : 0) + 16);
    href += scheme;
    href += ':';
    if (host)
    {
        href += "//";
        if (!userName.empty() || !password.empty())
        {
            href += userName;
            if (!password.empty())
                href += ':' + password;
            href += '@';
        }
        href += *host;
        if (port)
        {
            href += ':';
            href += std::to_string(*port);
        }
    }
    else if (!opaquePath && path.size() > 1 && path[1] == '/')
        href += "/."; // keeps "//" at the path's start from reading as a host
    href += path;
    if (query)
    {
        href += '?';
        href += *query;
    }
    return href;
}

std::optional<std::string> ResolveWebAddress(std::string_view base, std::string_view reference)
{
    const std::optional<WebUrl> baseUrl = WebUrl::Parse(base);
    if (!baseUrl)
        return std::nullopt;
    const std::optional<WebUrl> target = WebUrl::Parse(reference, &*baseUrl);
    if (!target)
        return std::nullopt;
    return target->Href();
}

} // namespace fotorake
