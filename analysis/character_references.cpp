/*
 * Decodes HTML character references in a string with one left-to-right scan over an unchanged view
 * of the input, building a new string that replaces the input at the end. At each '&' the text
 * after it is read either as a numeric reference (ReadNumeric, through NumericCharacter's rules)
 * or as a name found by binary search in the sorted table. A read of length 0 leaves the '&' as it
 * was. Each decoded character is appended as UTF-8, and the text between references is copied
 * unchanged.
 */
#include "analysis/character_references.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace fotorake
{

namespace
{
// One table row: a case-sensitive reference name and the code point it stands for.
struct NamedReference
{
    std::string_view name;
    std::uint32_t codePoint;
};

// Sorted by name (byte order) for the binary search.
constexpr std::array kNamedReferences = std::to_array<NamedReference>({
    {"AElig", 198},    {"AMP", 38},      {"Aacute", 193},   {"Acirc", 194},   {"Agrave", 192},  {"Alpha", 913},
    {"Aring", 197},    {"Atilde", 195},  {"Auml", 196},     {"Beta", 914},    {"Ccedil", 199},  {"Chi", 935},
    {"Dagger", 8225},  {"Delta", 916},   {"ETH", 208},      {"Eacute", 201},  {"Ecirc", 202},   {"Egrave", 200},
    {"Epsilon", 917},  {"Eta", 919},     {"Euml", 203},     {"GT", 62},       {"Gamma", 915},   {"Iacute", 205},
    {"Icirc", 206},    {"Igrave", 204},  {"Iota", 921},     {"Iuml", 207},    {"Kappa", 922},   {"LT", 60},
    {"Lambda", 923},   {"Mu", 924},      {"Ntilde", 209},   {"Nu", 925},      {"OElig", 338},   {"Oacute", 211},
    {"Ocirc", 212},    {"Ograve", 210},  {"Omega", 937},    {"Omicron", 927}, {"Oslash", 216},  {"Otilde", 213},
    {"Ouml", 214},     {"Phi", 934},     {"Pi", 928},       {"Prime", 8243},  {"Psi", 936},     {"QUOT", 34},
    {"Rho", 929},      {"Scaron", 352},  {"Sigma", 931},    {"THORN", 222},   {"Tau", 932},     {"Theta", 920},
    {"Uacute", 218},   {"Ucirc", 219},   {"Ugrave", 217},   {"Upsilon", 933}, {"Uuml", 220},    {"Xi", 926},
    {"Yacute", 221},   {"Yuml", 376},    {"Zeta", 918},     {"aacute", 225},  {"acirc", 226},   {"acute", 180},
    {"aelig", 230},    {"agrave", 224},  {"alefsym", 8501}, {"alpha", 945},   {"amp", 38},      {"and", 8743},
    {"ang", 8736},     {"apos", 39},     {"aring", 229},    {"asymp", 8776},  {"atilde", 227},  {"auml", 228},
    {"bdquo", 8222},   {"beta", 946},    {"brvbar", 166},   {"bull", 8226},   {"cap", 8745},    {"ccedil", 231},
    {"cedil", 184},    {"cent", 162},    {"chi", 967},      {"circ", 710},    {"clubs", 9827},  {"cong", 8773},
    {"copy", 169},     {"crarr", 8629},  {"cup", 8746},     {"curren", 164},  {"dArr", 8659},   {"dagger", 8224},
    {"darr", 8595},    {"deg", 176},     {"delta", 948},    {"diams", 9830},  {"divide", 247},  {"eacute", 233},
    {"ecirc", 234},    {"egrave", 232},  {"empty", 8709},   {"emsp", 8195},   {"ensp", 8194},   {"epsilon", 949},
    {"equiv", 8801},   {"eta", 951},     {"eth", 240},      {"euml", 235},    {"euro", 8364},   {"exist", 8707},
    {"fnof", 402},     {"forall", 8704}, {"frac12", 189},   {"frac14", 188},  {"frac34", 190},  {"frasl", 8260},
    {"gamma", 947},    {"ge", 8805},     {"gt", 62},        {"hArr", 8660},   {"harr", 8596},   {"hearts", 9829},
    {"hellip", 8230},  {"iacute", 237},  {"icirc", 238},    {"iexcl", 161},   {"igrave", 236},  {"image", 8465},
    {"infin", 8734},   {"int", 8747},    {"iota", 953},     {"iquest", 191},  {"isin", 8712},   {"iuml", 239},
    {"kappa", 954},    {"lArr", 8656},   {"lambda", 955},   {"lang", 9001},   {"laquo", 171},   {"larr", 8592},
    {"lceil", 8968},   {"ldquo", 8220},  {"le", 8804},      {"lfloor", 8970}, {"lowast", 8727}, {"loz", 9674},
    {"lrm", 8206},     {"lsaquo", 8249}, {"lsquo", 8216},   {"lt", 60},       {"macr", 175},    {"mdash", 8212},
    {"micro", 181},    {"middot", 183},  {"minus", 8722},   {"mu", 956},      {"nabla", 8711},  {"nbsp", 160},
    {"ndash", 8211},   {"ne", 8800},     {"ni", 8715},      {"not", 172},     {"notin", 8713},  {"nsub", 8836},
    {"ntilde", 241},   {"nu", 957},      {"oacute", 243},   {"ocirc", 244},   {"oelig", 339},   {"ograve", 242},
    {"oline", 8254},   {"omega", 969},   {"omicron", 959},  {"oplus", 8853},  {"or", 8744},     {"ordf", 170},
    {"ordm", 186},     {"oslash", 248},  {"otilde", 245},   {"otimes", 8855}, {"ouml", 246},    {"para", 182},
    {"part", 8706},    {"permil", 8240}, {"perp", 8869},    {"phi", 966},     {"pi", 960},      {"piv", 982},
    {"plusmn", 177},   {"pound", 163},   {"prime", 8242},   {"prod", 8719},   {"prop", 8733},   {"psi", 968},
    {"quot", 34},      {"rArr", 8658},   {"radic", 8730},   {"rang", 9002},   {"raquo", 187},   {"rarr", 8594},
    {"rceil", 8969},   {"rdquo", 8221},  {"real", 8476},    {"reg", 174},     {"rfloor", 8971}, {"rho", 961},
    {"rlm", 8207},     {"rsaquo", 8250}, {"rsquo", 8217},   {"sbquo", 8218},  {"scaron", 353},  {"sdot", 8901},
    {"sect", 167},     {"shy", 173},     {"sigma", 963},    {"sigmaf", 962},  {"sim", 8764},    {"spades", 9824},
    {"sub", 8834},     {"sube", 8838},   {"sum", 8721},     {"sup", 8835},    {"sup1", 185},    {"sup2", 178},
    {"sup3", 179},     {"supe", 8839},   {"szlig", 223},    {"tau", 964},     {"there4", 8756}, {"theta", 952},
    {"thetasym", 977}, {"thinsp", 8201}, {"thorn", 254},    {"tilde", 732},   {"times", 215},   {"trade", 8482},
    {"uArr", 8657},    {"uacute", 250},  {"uarr", 8593},    {"ucirc", 251},   {"ugrave", 249},  {"uml", 168},
    {"upsih", 978},    {"upsilon", 965}, {"uuml", 252},     {"weierp", 8472}, {"xi", 958},      {"yacute", 253},
    {"yen", 165},      {"yuml", 255},    {"zeta", 950},     {"zwj", 8205},    {"zwnj", 8204},
});

// ReadNamed's std::lower_bound needs this byte-order sorting, so a row added out of order stops
// the build here instead of making lookups miss.
static_assert(std::is_sorted(kNamedReferences.begin(), kNamedReferences.end(),
                             [](const NamedReference& a, const NamedReference& b) { return a.name < b.name; }));

// The names a page may write without their semicolon.
constexpr std::array<std::string_view, 4> kNamesWithoutSemicolon = {"amp", "gt", "lt", "quot"};

// Numeric references 0x80-0x9F name the characters that windows-1252 puts there, as browsers read them;
// 0 marks the five places windows-1252 leaves empty, which keep their own number.
constexpr std::array<std::uint16_t, 32> kWindows1252 = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                                        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr std::uint32_t kReplacementCharacter = 0xFFFD;
// A number is held at this bound while its digits are read, so a long run of digits cannot overflow.
constexpr std::uint32_t kBeyondUnicode = 0x110000;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsAlphanumeric(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Only called after IsHexDigit. OR-ing 0x20 turns 'A'-'F' into 'a'-'f', so 'B' gives 'b' - 'a' +
// 10 = 11.
std::uint32_t HexValue(char c)
{
    if (IsDigit(c))
        return static_cast<std::uint32_t>(c - '0');
    return static_cast<std::uint32_t>((c | 0x20) - 'a' + 10);
}

// Encodes one code point as 1 to 4 bytes chosen by its range: for 233 (0xE9) the two-byte branch
// gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9. Callers pass at most 0x10FFFF, because
// NumericCharacter maps larger numbers to the replacement character and every table entry is
// smaller.
void AppendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80)
    {
        out.push_back(static_cast<char>(c));
    }
    else if (c < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else if (c < 0x10000)
    {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// What a numeric reference stands for: no character, a surrogate or one past Unicode is the
// replacement character.
std::uint32_t NumericCharacter(std::uint32_t number)
{
    if (number == 0 || number >= kBeyondUnicode || (number >= 0xD800 && number <= 0xDFFF))
        return kReplacementCharacter;
    // The index is number - 0x80, so 0x80 reads entry 0 and 0x9F reads entry 31; a 0 entry falls
    // through and the number is kept.
    if (number >= 0x80 && number <= 0x9F && kWindows1252[number - 0x80] != 0)
        return kWindows1252[number - 0x80];
    return number;
}

// Reads "#N" or "#xN" (and its optional ';') at `at`, just after the '&'. The length read, or 0.
std::size_t ReadNumeric(std::string_view text, std::size_t at, std::uint32_t& character)
{
    // at is the '#', so at + 1 is the byte after it. For "&#65;" with '#' at 5: pos goes to 6, the
    // digits give 65, the ';' is at 8, and 4 is returned, the length of "#65;".
    std::size_t pos = at + 1;
    const bool hex = pos < text.size() && (text[pos] == 'x' || text[pos] == 'X');
    if (hex)
        ++pos;
    const std::size_t digitsStart = pos;
    std::uint32_t number = 0;
    while (pos < text.size() && (hex ? IsHexDigit(text[pos]) : IsDigit(text[pos])))
    {
        // Clamping after every digit keeps the value small: 0x110000 * 16 + 15 still fits in 32
        // bits, and a clamped number later becomes the replacement character.
        number = std::min(number * (hex ? 16 : 10) +
                              (hex ? HexValue(text[pos]) : static_cast<std::uint32_t>(text[pos] - '0')),
                          kBeyondUnicode);
        ++pos;
    }
    // No digits, as in "&#;" or "&#xg", reads nothing, so the '&' stays literal.
    if (pos == digitsStart)
        return 0;
    if (pos < text.size() && text[pos] == ';')
        ++pos;
    character = NumericCharacter(number);
    return pos - at;
}

// Reads a name and its ';' at `at`, just after the '&'. The length read, or 0.
std::size_t ReadNamed(std::string_view text, std::size_t at, std::uint32_t& character)
{
    // Here at is the byte after the '&'. The name is the longest run of ASCII letters and digits,
    // so no letter or digit can follow it. "&ampx;" reads the name "ampx", which is not in the
    // table, so the result is 0.
    std::size_t pos = at;
    while (pos < text.size() && IsAlphanumeric(text[pos]))
        ++pos;
    const std::string_view name = text.substr(at, pos - at);
    // Names compare case-sensitively: "Amp" matches nothing, while "AMP" and "amp" are both rows.
    const auto found =
        std::lower_bound(kNamedReferences.begin(), kNamedReferences.end(), name,
                         [](const NamedReference& entry, std::string_view key) { return entry.name < key; });
    if (found == kNamedReferences.end() || found->name != name)
        return 0;
    if (pos < text.size() && text[pos] == ';')
    {
        character = found->codePoint;
        return pos + 1 - at;
    }
    // Without a ';', only the four kNamesWithoutSemicolon decode, and not before '='. In
    // "?a=1&copy=2", copy is a table name but stays text, and "&amp=" stays too. "&lt x" decodes
    // with length 2.
    const bool followedByValue = pos < text.size() && text[pos] == '=';
    if (followedByValue ||
        std::find(kNamesWithoutSemicolon.begin(), kNamesWithoutSemicolon.end(), name) == kNamesWithoutSemicolon.end())
        return 0;
    character = found->codePoint;
    return pos - at;
}
} // namespace

// Input without any '&' returns at once, untouched.
void DecodeCharacterReferences(std::string& value)
{
    std::size_t amp = value.find('&');
    if (amp == std::string::npos)
        return;
    // The bytes before the first '&' are copied once. After that, each round appends one reference
    // (or a literal '&') and then the plain run up to the next '&'.
    std::string decoded(value, 0, amp);
    // All reading goes through this view of the original, which stays valid because value is
    // replaced only after the loop. A '&' produced by decoding is never decoded again, so
    // "&amp;lt;" becomes "&lt;".
    const std::string_view text(value);
    while (amp != std::string::npos)
    {
        std::uint32_t character = 0;
        const std::size_t at = amp + 1;
        // A '#' right after the '&' picks the numeric reader. Anything else, including a '&' at
        // the very end, goes to ReadNamed, which finds no name there and returns 0.
        const std::size_t read =
            at < text.size() && text[at] == '#' ? ReadNumeric(text, at, character) : ReadNamed(text, at, character);
        std::size_t next = at + read;
        // Read 0 means there is no reference: only the '&' is written and scanning resumes right
        // after it, so "&foo" comes out unchanged.
        if (read == 0)
            decoded.push_back('&');
        else
            AppendUtf8(decoded, character);
        // Trace of "a&amp;b": the '&' is at 1 and decoded starts as "a". ReadNamed reads "amp;" (4
        // bytes), so next = 6 and 38 is appended. No further '&' is found, "b" is appended, and
        // the result is "a&b".
        amp = text.find('&', next);
        decoded.append(text.substr(next, (amp == std::string::npos ? text.size() : amp) - next));
    }
    value = std::move(decoded);
}

} // namespace fotorake
