/*
 * Parses and serialises a URL's host. A bracketed text is read as an IPv6 address and printed
 * compressed in lowercase. For a non-special scheme the host is kept opaque, with only unprintable
 * bytes percent-encoded. Otherwise it is a domain: percent-decoded, made ASCII and lowercase
 * through IDNA, checked for forbidden bytes and, when its last label is numeric, read as an IPv4
 * address in four decimal numbers. Nullopt marks every refusal, so the caller gets either a
 * serialised host or nothing.
 */
#include "platform/url_host.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <idn2.h>
#include <utility>
#include <vector>

#include "platform/percent_decoding.h"

namespace fotorake
{

namespace
{
// These bytes may appear in no host, opaque or domain.
bool IsForbiddenHostByte(unsigned char c)
{
    switch (c)
    {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
        return true;
    default:
        return false;
    }
}

// A domain also refuses every control byte, '%' and DEL. This check runs after decoding, so any
// '%' still present, or produced by "%25", is refused.
bool IsForbiddenDomainByte(unsigned char c)
{
    return IsForbiddenHostByte(c) || c < 0x20 || c == '%' || c == 0x7F;
}

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// There is always at least one part: "a..b." gives "a", "", "b", "", and empty text gives one
// empty part.
std::vector<std::string_view> SplitOnDots(std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t dot = text.find('.'); dot != std::string_view::npos; dot = text.find('.', start))
    {
        parts.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// One number of an IPv4 address in decimal, octal ("0" prefix) or hexadecimal ("0x"); values past 2^32
// are held at 2^32 + 1 so that every range test still fails them.
std::optional<std::uint64_t> ParseIpv4Number(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    unsigned radix = 10;
    // "0x" marks hexadecimal and a lone leading zero octal, so "0x" alone reads as 0, "0" alone is
    // decimal 0, and "08" fails as an octal digit.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    {
        text.remove_prefix(2);
        radix = 16;
    }
    else if (text.size() >= 2 && text[0] == '0')
    {
        text.remove_prefix(1);
        radix = 8;
    }
    constexpr std::uint64_t kPastRange = (std::uint64_t{1} << 32) + 1;
    std::uint64_t value = 0;
    for (const char c : text)
    {
        const int digit = HexDigitValue(c);
        if (digit < 0 || static_cast<unsigned>(digit) >= radix)
            return std::nullopt;
        // The clamp keeps the value from overflowing however many digits follow; the clamped value
        // still fails every range test, each of which allows at most 2^32 - 1.
        value = std::min(value * radix + static_cast<unsigned>(digit), kPastRange);
    }
    return value;
}

// A host whose last label is a number is an IPv4 address, or nothing at all.
bool EndsInNumber(std::string_view host)
{
    std::vector<std::string_view> parts = SplitOnDots(host);
    // A single trailing dot is ignored: "1.2.3.4." is judged by "4". An empty host has no number.
    if (parts.back().empty())
    {
        if (parts.size() == 1)
            return false;
        parts.pop_back();
    }
    const std::string_view last = parts.back();
    // An all-decimal label counts without parsing, so one too large for any address still marks
    // the host as IPv4 and then fails in ParseIpv4 rather than passing as a domain.
    if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos)
        return true;
    // Otherwise a label that reads as hexadecimal or octal, such as "0x1f", counts too.
    return ParseIpv4Number(last).has_value();
}

std::optional<std::string> ParseIpv4(std::string_view host)
{
    std::vector<std::string_view> parts = SplitOnDots(host);
    if (parts.back().empty() && parts.size() > 1)
        parts.pop_back();
    if (parts.size() > 4)
        return std::nullopt;
    std::array<std::uint64_t, 4> numbers{};
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        const std::optional<std::uint64_t> number = ParseIpv4Number(parts[i]);
        // Every number but the last must fit one byte, so "1.256.1" fails here.
        if (!number || (i + 1 < parts.size() && *number > 255))
            return std::nullopt;
        numbers[i] = *number;
    }
    const std::size_t count = parts.size();
    // The last number fills every byte the ones before it left: "192.168.257" is 192.168.1.1.
    if (numbers[count - 1] >= (std::uint64_t{1} << (8 * (5 - count))))
        return std::nullopt;
    // With one part the whole number is the address: 3232235777 is below 2^32 and prints as
    // 192.168.1.1.
    std::uint64_t address = numbers[count - 1];
    for (std::size_t i = 0; i + 1 < count; ++i)
        address += numbers[i] << (8 * (3 - i));
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        text += std::to_string((address >> shift) & 0xFF);
        if (shift > 0)
            text += '.';
    }
    return text;
}

// Reads up to eight 16-bit pieces. compress remembers the piece index where "::" stood, and the
// pieces read after it are moved to the end once all input is read.
std::optional<std::array<std::uint16_t, 8>> ParseIpv6Pieces(std::string_view input)
{
    std::array<std::uint16_t, 8> address{};
    std::size_t pieceIndex = 0;
    std::optional<std::size_t> compress;
    std::size_t pointer = 0;
    const auto at = [&](std::size_t i) { return i < input.size() ? input[i] : '\0'; };
    // A leading ':' must begin "::", and the first piece stays zero.
    if (at(0) == ':')
    {
        if (at(1) != ':')
            return std::nullopt;
        pointer = 2;
        compress = ++pieceIndex;
    }
    while (pointer < input.size())
    {
        // A ninth piece is refused.
        if (pieceIndex == 8)
            return std::nullopt;
        if (at(pointer) == ':')
        {
            // Only one "::" is allowed.
            if (compress)
                return std::nullopt;
            ++pointer;
            compress = ++pieceIndex;
            continue;
        }
        unsigned value = 0;
        std::size_t length = 0;
        // At most four hex digits form a piece; a fifth leaves the pointer on a hex digit, which
        // the checks below refuse.
        while (length < 4 && HexDigitValue(at(pointer)) >= 0)
        {
            value = value * 16 + static_cast<unsigned>(HexDigitValue(at(pointer)));
            ++pointer;
            ++length;
        }
        if (at(pointer) == '.')
        {
            // An IPv4 address written in the last two pieces: "::ffff:192.0.2.1".
            if (length == 0)
                return std::nullopt;
            // The digits just read are re-read as the first decimal number; the embedded address
            // needs two free pieces, so pieceIndex may be at most 6.
            pointer -= length;
            if (pieceIndex > 6)
                return std::nullopt;
            int numbersSeen = 0;
            while (pointer < input.size())
            {
                int ipv4Piece = -1;
                if (numbersSeen > 0)
                {
                    if (at(pointer) == '.' && numbersSeen < 4)
                        ++pointer;
                    else
                        return std::nullopt;
                }
                if (!IsAsciiDigit(at(pointer)))
                    return std::nullopt;
                while (IsAsciiDigit(at(pointer)))
                {
                    const int number = at(pointer) - '0';
                    // A leading zero is refused, so "01" fails while "0" alone is 0.
                    if (ipv4Piece == -1)
                        ipv4Piece = number;
                    else if (ipv4Piece == 0)
                        return std::nullopt;
                    else
                        ipv4Piece = ipv4Piece * 10 + number;
                    if (ipv4Piece > 255)
                        return std::nullopt;
                    ++pointer;
                }
                // Each two numbers fill one piece: 192 and 0 make 0xC000.
                address[pieceIndex] = static_cast<std::uint16_t>(address[pieceIndex] * 0x100 + ipv4Piece);
                ++numbersSeen;
                if (numbersSeen == 2 || numbersSeen == 4)
                    ++pieceIndex;
            }
            // Exactly four numbers are needed, and the embedded address ends the input.
            if (numbersSeen != 4)
                return std::nullopt;
            break;
        }
        // A ':' after a piece must be followed by more text, so "1:2:" fails.
        if (at(pointer) == ':')
        {
            ++pointer;
            if (pointer >= input.size())
                return std::nullopt;
        }
        else if (pointer < input.size())
            return std::nullopt;
        address[pieceIndex++] = static_cast<std::uint16_t>(value);
    }
    // For "1::2", 1 is read into slot 0, compress is 2 and 2 goes to slot 2; one swap moves the 2
    // to slot 7, giving 1:0:0:0:0:0:0:2. Without "::" all eight pieces must have been read.
    if (compress)
    {
        std::size_t swaps = pieceIndex - *compress;
        pieceIndex = 7;
        while (pieceIndex != 0 && swaps > 0)
        {
            std::swap(address[pieceIndex], address[*compress + swaps - 1]);
            --pieceIndex;
            --swaps;
        }
    }
    else if (pieceIndex != 8)
        return std::nullopt;
    return address;
}

std::string SerializeIpv6(const std::array<std::uint16_t, 8>& address)
{
    // The first longest run of two or more zero pieces is written as "::".
    std::size_t compressStart = 8;
    // Starting longest at 1 means a lone zero piece is never compressed, and the strict '>' keeps
    // the first of equal runs.
    std::size_t longest = 1;
    for (std::size_t i = 0; i < 8;)
    {
        std::size_t run = 0;
        while (i + run < 8 && address[i + run] == 0)
            ++run;
        if (run > longest)
        {
            longest = run;
            compressStart = i;
        }
        i += run == 0 ? 1 : run;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text = "[";
    bool ignoreZero = false;
    for (std::size_t i = 0; i < 8; ++i)
    {
        // After "::" the zero pieces of the run are skipped; ignoreZero clears at the first
        // nonzero piece.
        if (ignoreZero && address[i] == 0)
            continue;
        ignoreZero = false;
        if (i == compressStart)
        {
            // At the start "::" is written whole; elsewhere the previous piece has already written
            // one ':'.
            text += i == 0 ? "::" : ":";
            ignoreZero = true;
            continue;
        }
        std::string piece;
        // Lowercase hex without leading zeros and at least one digit, so 0x0DB8 prints "db8".
        for (unsigned value = address[i]; value != 0 || piece.empty(); value >>= 4)
            piece.insert(piece.begin(), kHex[value & 0xF]);
        text += piece;
        if (i != 7)
            text += ':';
    }
    return text + "]";
}

std::optional<std::string> ParseOpaqueHost(std::string_view input)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string host;
    for (const char c : input)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (IsForbiddenHostByte(byte))
            return std::nullopt;
        // Control bytes and bytes past printable ASCII are percent-encoded in uppercase hex; a '%'
        // already in the text is kept as written.
        if (byte < 0x20 || byte > 0x7E)
        {
            host += '%';
            host += kHex[byte >> 4];
            host += kHex[byte & 0xF];
        }
        else
            host += c;
    }
    return host;
}

bool IsAscii(std::string_view text)
{
    for (const char c : text)
    {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

bool HasPunycodeLabel(std::string_view domain)
{
    for (const std::string_view label : SplitOnDots(domain))
    {
        // An "xn--" label in any case sends even plain ASCII through IDNA, so its punycode is
        // checked and not just lowercased.
        if (label.size() >= 4 && AsciiLower(label[0]) == 'x' && AsciiLower(label[1]) == 'n' && label[2] == '-' &&
            label[3] == '-')
            return true;
    }
    return false;
}

// UTS #46 processing, non-transitional, as browsers read international names: mapping (case, width,
// compatibility forms), normalisation and punycode.
std::optional<std::string> InternationalToAscii(const std::string& domain)
{
    char* output = nullptr;
    // Nontransitional processing keeps characters such as ß rather than mapping them to "ss", and
    // input is NFC-normalised first.
    if (idn2_to_ascii_8z(domain.c_str(), &output, IDN2_NONTRANSITIONAL | IDN2_NFC_INPUT) != IDN2_OK)
        return std::nullopt;
    std::string ascii(output);
    idn2_free(output);
    for (char& c : ascii)
        c = AsciiLower(c);
    return ascii;
}

std::optional<std::string> DomainToAscii(const std::string& domain)
{
    // A NUL would end the C string given to the library early, so such a domain is refused
    // outright.
    if (domain.find('\0') != std::string::npos)
        return std::nullopt;
    // Plain ASCII with no punycode label is only lowercased, without IDNA.
    if (IsAscii(domain) && !HasPunycodeLabel(domain))
    {
        std::string lower = domain;
        for (char& c : lower)
            c = AsciiLower(c);
        return lower;
    }
    return InternationalToAscii(domain);
}
} // namespace

std::optional<std::string> ParseUrlHost(std::string_view input, bool special)
{
    if (!input.empty() && input.front() == '[')
    {
        // A '[' needs a ']' at the end, and only the text between them is parsed.
        if (input.back() != ']' || input.size() < 2)
            return std::nullopt;
        const auto address = ParseIpv6Pieces(input.substr(1, input.size() - 2));
        if (!address)
            return std::nullopt;
        return SerializeIpv6(*address);
    }
    // Hosts of non-special schemes are neither decoded nor lowercased.
    if (!special)
        return ParseOpaqueHost(input);
    // Percent escapes are decoded before conversion, so "%41" reaches the checks as "A" and ends
    // as "a".
    const std::optional<std::string> ascii = DomainToAscii(PercentDecoded(input));
    // An empty result, as from an empty input, is no host for a special scheme.
    if (!ascii || ascii->empty())
        return std::nullopt;
    for (const char c : *ascii)
    {
        if (IsForbiddenDomainByte(static_cast<unsigned char>(c)))
            return std::nullopt;
    }
    // A domain whose last label is numeric becomes an IPv4 address or fails; it is never kept as a
    // name.
    if (EndsInNumber(*ascii))
        return ParseIpv4(*ascii);
    return ascii;
}

} // namespace fotorake
