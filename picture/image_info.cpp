/*
 * Works out what kind of picture or movie a file holds from its leading bytes and its name, reads
 * the header facts, and makes a stored name from an MD5 digest. AnalyseHeader resets the record
 * and takes a kind from the URL's extension through TypeFromName, which also fills urlName. It
 * then matches the content against signatures in KindFromContent, runs the matching header reader
 * and calls MakeStoreName. ReadSizeFromFile and ReadSizeFromBytes read the size again later, and
 * only when the content still shows the stored type. MakeStoreName digests fileSize as it stands
 * when AnalyseHeader runs.
 */
#include "picture/image_info.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "picture/byte_view.h"
#include "picture/header_readers.h"
#include "platform/base64.h"
#include "platform/text_field.h"

namespace fotorake
{

namespace
{
// Only A to Z are changed, so the comparison does not depend on the locale, and bytes above 127
// pass unchanged.
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Short signatures are compared ignoring case, stopping at a NUL in the data.
bool StartsWithLetters(std::span<const std::uint8_t> data, std::string_view signature)
{
    if (data.size() < signature.size())
        return false;
    for (std::size_t i = 0; i < signature.size(); ++i)
    {
        const char c = static_cast<char>(data[i]);
        // Data starting with "bm" therefore matches the signature "BM".
        if (c == '\0' || LowerAscii(c) != LowerAscii(signature[i]))
            return false;
    }
    return true;
}

// length lets a shorter signature sit in the four-byte array: the JPEG test compares only the
// first three bytes.
bool StartsWithBytes(std::span<const std::uint8_t> data, std::array<std::uint8_t, 4> signature, std::size_t length)
{
    return data.size() >= length && std::memcmp(data.data(), signature.data(), length) == 0;
}

bool StartsWithBytes(std::span<const std::uint8_t> data, std::string_view signature)
{
    return data.size() >= signature.size() && std::memcmp(data.data(), signature.data(), signature.size()) == 0;
}

// reader is null for kinds whose header is not read, such as the movies and executables.
struct ContentKind
{
    int kind = IMG_UNKNOWN;
    int (*reader)(ByteView, HeaderFacts&) = nullptr;
};

// Tests run in order and the first match decides; when none matches, the result is IMG_UNKNOWN
// with no reader.
ContentKind KindFromContent(std::span<const std::uint8_t> data)
{
    for (std::string_view bitmap : {"BA", "BM", "IC", "PI", "CI", "CP"})
    {
        if (StartsWithLetters(data, bitmap))
            return {IMG_BMP, ReadBmpHeader};
    }
    if (StartsWithLetters(data, "GIF"))
        return {IMG_GIF, ReadGifHeader};
    if (StartsWithBytes(data, {0x4D, 0x4D, 0x00, 0x2A}, 4) || StartsWithBytes(data, {0x49, 0x49, 0x2A, 0x00}, 4))
        return {IMG_TIFF, ReadTiffHeader};
    if (StartsWithBytes(data, {0xFF, 0xD8, 0xFF, 0}, 3))
        return {IMG_JPEG, ReadJpegHeader};
    // Tested before the PNG signature below, so a PNG that IsAnimatedPng accepts gets IMG_APNG and
    // its own reader.
    if (IsAnimatedPng(ByteView(data)))
        return {IMG_APNG, ReadApngHeader};
    if (StartsWithBytes(data, "\x89PNG\r\n\x1a\n") || StartsWithBytes(data, "\x8aMNG\r\n\x1a\n"))
        return {IMG_PNG, ReadPngHeader};
    if (StartsWithLetters(data, "\x0a\x05") || StartsWithLetters(data, "\x0a\x02") ||
        StartsWithBytes(data, {0xB1, 0x68, 0xDE, 0x3A}, 4))
        return {IMG_PCX, ReadPcxHeader};
    if (StartsWithLetters(data, "MZ"))
        return {IMG_EXECUTABLE, nullptr};
    if (StartsWithBytes(data, {0x00, 0x00, 0x00, 0x01}, 4))
        return {IMG_MPEG, nullptr};
    // WebP shares the RIFF container with AVI; its form type tells them apart.
    if (IsWebp(ByteView(data)))
        return {IMG_WEBP, ReadWebpHeader};
    if (StartsWithBytes(data, "RIFF"))
        return {IMG_AVI, nullptr};
    if (StartsWithBytes(data, ".RMF"))
        return {IMG_RM, nullptr};
    if (StartsWithBytes(data, {0x30, 0x26, 0xB2, 0x75}, 4))
        return {IMG_ASF, nullptr};
    if (IsAvif(ByteView(data)))
        return {IMG_AVIF, ReadAvifHeader};
    if (IsSvg(ByteView(data)))
        return {IMG_SVG, ReadSvgHeader};
    return {};
}

int KindFromExtension(std::string_view extension)
{
    struct Entry
    {
        std::string_view extension;
        int kind;
    };
    // Matching is exact, dot included, after lower-casing: ".JPG" finds IMG_JPEG. Extensions that
    // are not listed, such as .webp or .svg, give IMG_UNKNOWN, so such names never trigger the
    // name-content mismatch in AnalyseHeader.
    static constexpr Entry kExtensions[] = {
        {".jpg", IMG_JPEG},  {".jpeg", IMG_JPEG}, {".jpe", IMG_JPEG}, {".jif", IMG_JPEG}, {".jfif", IMG_JPEG},
        {".bmp", IMG_BMP},   {".dib", IMG_BMP},   {".rle", IMG_BMP},  {".gif", IMG_GIF},  {".tif", IMG_TIFF},
        {".tiff", IMG_TIFF}, {".xif", IMG_TIFF},  {".pcx", IMG_PCX},  {".dcx", IMG_PCX},  {".png", IMG_PNG},
        {".mov", IMG_MOV},   {".avi", IMG_AVI},   {".mpg", IMG_MPEG}, {".mpe", IMG_MPEG}, {".mpeg", IMG_MPEG},
        {".rm", IMG_RM},     {".ram", IMG_RM},    {".asf", IMG_ASF},  {".asx", IMG_ASF},
    };
    std::string lower(extension);
    std::transform(lower.begin(), lower.end(), lower.begin(), LowerAscii);
    for (const auto& entry : kExtensions)
    {
        if (entry.extension == lower)
            return entry.kind;
    }
    return IMG_UNKNOWN;
}
// The header's picture facts become the record's.
void TakeFacts(const HeaderFacts& facts, ImageInfo& info)
{
    info.bitsPerPixel = facts.bitsPerPixel;
    info.width = facts.width;
    info.height = facts.height;
    info.frames = facts.frames;
    info.dpi = facts.dpi;
    info.loops = facts.loops;
}
} // namespace

// Unknown kinds give an empty extension, and MakeStoreName then adds none.
std::string_view ImageInfo::StoredExtension(int kind)
{
    switch (kind)
    {
    case IMG_GIF:
        return ".gif";
    case IMG_BMP:
        return ".bmp";
    case IMG_PNG:
        return ".png";
    case IMG_JPEG:
        return ".jpg";
    case IMG_AVI:
        return ".avi";
    case IMG_MPEG:
        return ".mpg";
    case IMG_TIFF:
        return ".tif";
    case IMG_PCX:
        return ".pcx";
    case IMG_MOV:
        return ".mov";
    case IMG_RM:
        return ".rm";
    case IMG_ASF:
        return ".asf";
    // The record's stored name has room for three letters after the dot; the file on disk gets the real
    // extension (platform/stored_name.h). An animated PNG is a PNG to every other program.
    case IMG_WEBP:
        return ".wbp";
    case IMG_AVIF:
        return ".avf";
    case IMG_APNG:
        return ".png";
    case IMG_SVG:
        return ".svg";
    default:
        return {};
    }
}

// "dir/pic.JPG?size=2#top" loses the fragment, then the query, then the folders, leaving
// "pic.JPG": urlName gets that name and the kind is IMG_JPEG. A null url reads as empty.
int ImageInfo::TypeFromName(const char* url)
{
    // Cleared first, so it is empty whenever no name is found.
    urlName[0] = '\0';
    std::string_view path = url != nullptr ? url : "";
    path = path.substr(0, path.find('#'));
    path = path.substr(0, path.find('?'));
    const std::size_t folderEnd = path.find_last_of("/\\");
    const std::string_view fileName = folderEnd == std::string_view::npos ? path : path.substr(folderEnd + 1);
    const std::size_t dot = fileName.rfind('.');
    // Both a name and an extension are needed: "dir/", "dir/name" and "dir/.gif" name nothing.
    if (dot == std::string_view::npos || dot == 0)
        return IMG_UNKNOWN;
    CopyToField(urlName, fileName);
    return KindFromExtension(fileName.substr(dot));
}

int ImageInfo::AnalyseHeader(const char* url, const unsigned char* data, std::size_t count)
{
    // Everything is reset first, so a failing return leaves type IMG_ERROR and no stale facts; an
    // executable also returns with type still IMG_ERROR.
    type = IMG_ERROR;
    bitsPerPixel = 0;
    width = height = frames = dpi = loops = 0;
    storeName[0] = '\0';
    const int nameKind = TypeFromName(url);

    // Callers pass at most the first 8,192 bytes; more would give the same file another name.
    const std::span<const std::uint8_t> bytes(data, data != nullptr ? std::min(count, kAnalysedBytes) : 0);
    // Null data gives an empty span, which matches no signature; if the name is unrecognised too,
    // the record ends as IMG_UNKNOWN with return 0 and no stored name.
    const ContentKind content = KindFromContent(bytes);
    if (content.kind == IMG_EXECUTABLE)
        return IMG_EXECUTABLE;
    if (content.kind == IMG_UNKNOWN && nameKind != IMG_UNKNOWN)
        return IMG_ERROR; // named as a picture or movie, but the content is something else

    if (content.reader != nullptr)
    {
        HeaderFacts facts;
        const int result = content.reader(ByteView(bytes), facts);
        // IMG_SHORT keeps what was read: the header ran past the analysed bytes.
        if (result != 0 && result != IMG_SHORT)
            return IMG_ERROR;
        TakeFacts(facts, *this);
    }
    type = static_cast<std::int16_t>(content.kind);
    if (content.kind != IMG_UNKNOWN)
        MakeStoreName(content.kind, bytes.data(), bytes.size());
    return 0;
}

namespace
{
// Movies have no header reader: nothing to gain from reading them.
bool HasSizeReader(int type)
{
    // The kinds that KindFromContent pairs with a header reader.
    constexpr int kReadable[] = {IMG_BMP, IMG_GIF,  IMG_TIFF, IMG_JPEG, IMG_PNG,
                                 IMG_PCX, IMG_WEBP, IMG_AVIF, IMG_APNG, IMG_SVG};
    return std::find(std::begin(kReadable), std::end(kReadable), type) != std::end(kReadable);
}
} // namespace

bool ImageInfo::ReadSizeFromFile(const std::filesystem::path& file)
{
    if (!HasSizeReader(type))
        return false;
    // A missing or unreadable file reads zero bytes, which match no kind, so the call returns
    // false and the record is unchanged.
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes(kHeaderSearchBytes);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return ReadSizeFromBytes(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                           static_cast<std::size_t>(in.gcount())));
}

bool ImageInfo::ReadSizeFromBytes(std::span<const std::uint8_t> data)
{
    if (!HasSizeReader(type))
        return false;
    const ContentKind content = KindFromContent(data);
    // The content must still show the type the record already holds; a file replaced by another
    // kind is not read.
    if (content.kind != type || content.reader == nullptr)
        return false;
    HeaderFacts facts;
    const int result = content.reader(ByteView(data), facts);
    // A zero width or height leaves the earlier facts in place.
    if ((result != 0 && result != IMG_SHORT) || facts.width == 0 || facts.height == 0)
        return false;
    TakeFacts(facts, *this);
    return true;
}

void ImageInfo::MakeStoreName(int kind, const unsigned char* data, std::size_t count)
{
    // The size is digested as a 32-bit signed decimal, as names in existing projects were made.
    char sizeText[16];
    // A fileSize above the int32 range wraps: 3,000,000,000 is digested as -1294967296.
    const auto printed = std::to_chars(sizeText, sizeText + sizeof sizeText, static_cast<std::int32_t>(fileSize));
    Md5Builder md5;
    md5.Add(sizeText, static_cast<std::size_t>(printed.ptr - sizeText));
    if (count > 0)
        md5.Add(data, count);
    digest_ = md5.Finish();

    // A 16-byte MD5 digest encodes to 24 Base64 characters, the last two of them padding; the
    // first 22 carry the whole digest.
    std::string name = Base64Encode(digest_.data(), digest_.size()).substr(0, 22);
    // Base64 can produce '/', which is replaced here; the backslash put at index 1 is then the
    // only separator in the name.
    std::replace(name.begin(), name.end(), '/', '-');
    name[1] = '\\';
    // A compressed drawing opens only under its own extension.
    const bool gzipped = count >= 2 && data[0] == 0x1F && data[1] == 0x8B;
    // A gzip-compressed SVG is stored as .svz; every other kind takes StoredExtension's extension.
    name += kind == IMG_SVG && gzipped ? std::string_view(".svz") : StoredExtension(kind);
    CopyToField(storeName, name);
}

} // namespace fotorake
