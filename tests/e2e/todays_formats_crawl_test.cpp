/*
 * Builds a gallery of current picture formats at test time, serves it from one page, and checks
 * how a command-line crawl stores, types, sizes, filters and logs each picture. The PNG helpers
 * below write animated PNGs by hand from stills that an external convert tool makes. TodaysGallery
 * routes every picture on its own HttpTestServer, keeps the record each one must get, and serves
 * the index page that links them. Each test builds a gallery, stops if a tool failed, crawls with
 * a profile of chosen fields, then compares the pictures listing, the --log lines and the JSON
 * figures against the gallery.
 */
#include <array>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/cli_folder.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_pictures.h"

using namespace fotorake;

namespace
{
// Record type codes of the kinds in the gallery.
constexpr int kPngCode = 9;
constexpr int kJpgCode = 5;
constexpr int kWebpCode = 11;
constexpr int kAvifCode = 12;
constexpr int kSvgCode = 13;

// Bitwise CRC-32 in the reflected form that PNG chunks carry: each byte is folded into the low
// bits, then eight shift steps XOR in the polynomial whenever the dropped bit was 1, and the
// result is inverted.
std::uint32_t Crc32(std::string_view bytes)
{
    // 0u - (crc & 1u) is either all ones or zero, so the polynomial is applied without a branch.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes)
    {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Writes the low `bytes` bytes of value most significant first; for example BigEndian(10, 2) gives
// the two bytes 0x00 0x0A, as PNG's two-byte fields need.
std::string BigEndian(std::uint32_t value, int bytes = 4)
{
    std::string text;
    for (int i = bytes - 1; i >= 0; --i)
        text += static_cast<char>((value >> (8 * i)) & 0xFF);
    return text;
}

// Frames one PNG chunk as length, type, data and CRC; the CRC covers the type and data but not the
// length, so a four-byte type and 26 data bytes give a 38-byte chunk.
std::string Chunk(std::string_view type, const std::string& data)
{
    const std::string body = std::string(type) + data;
    return BigEndian(static_cast<std::uint32_t>(data.size())) + body + BigEndian(Crc32(body));
}

// The data of a PNG's IDAT chunks, joined.
std::string ImageData(const std::string& png)
{
    std::string data;
    // Walks the chunks after the 8-byte signature; the bound keeps the length and type readable,
    // so a file cut inside a chunk header ends the walk.
    for (std::size_t at = 8; at + 8 <= png.size();)
    {
        const std::uint32_t length = (std::uint32_t(std::uint8_t(png[at])) << 24) |
                                     (std::uint32_t(std::uint8_t(png[at + 1])) << 16) |
                                     (std::uint32_t(std::uint8_t(png[at + 2])) << 8) | std::uint8_t(png[at + 3]);
        if (png.compare(at + 4, 4, "IDAT") == 0)
            data += png.substr(at + 8, length);
        // Every chunk takes 12 bytes beyond its data (length, type and CRC), which leads to the
        // next chunk header.
        at += 12 + length;
    }
    return data;
}

// An animated PNG written by hand from still frames of one size: the first frame is the default image.
std::string MakeApng(const std::vector<std::string>& frames, int width, int height)
{
    const std::string& first = frames.front();
    // 25 is the IHDR chunk: 4 length, 4 type, 13 data and 4 CRC bytes; every frame must share this
    // header, so frames of one size are required.
    std::string apng = first.substr(0, 8 + 25); // signature and IHDR
    // The frame count comes first, then a play count of 0, which loops the animation for ever.
    apng += Chunk("acTL", BigEndian(static_cast<std::uint32_t>(frames.size())) + BigEndian(0));
    std::uint32_t sequence = 0;
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        // fcTL holds the sequence number, full width and height, offsets 0 and 0, a delay of 1/10
        // s, and zero dispose and blend bytes; fcTL and fdAT share one sequence, so three frames
        // number fcTL 0, fcTL 1, fdAT 2, fcTL 3, fdAT 4.
        const std::string control = BigEndian(sequence++) + BigEndian(width) + BigEndian(height) + BigEndian(0) +
                                    BigEndian(0) + BigEndian(1, 2) + BigEndian(10, 2) + std::string(2, '\0');
        apng += Chunk("fcTL", control);
        // The first frame goes out as plain IDAT with no sequence number, so programs without
        // animation support still show it as the default image.
        if (i == 0)
            apng += Chunk("IDAT", ImageData(first));
        else
            apng += Chunk("fdAT", BigEndian(sequence++) + ImageData(frames[i]));
    }
    // IEND has no data, so it is the fixed 12 bytes of length 0, type and CRC.
    return apng + Chunk("IEND", "");
}

// Only the width and height attributes set the size the record must show; the drawn square has no
// effect on it.
std::string Svg(int width, int height)
{
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
           "\" height=\"" + std::to_string(height) + "\"><rect width=\"10\" height=\"10\" fill=\"teal\"/></svg>\n";
}

// A picture of the gallery: where it is served, with which Content-Type, and what its record must say.
struct GalleryPicture
{
    std::string path;
    std::string contentType;
    std::string bytes;
    // One of the k...Code constants, compared with the record's type field.
    int type;
    int width;
    int height;
    int frames; // 0: a still, whatever the reader counts
};

// A small gallery of today's formats, made at test time by the Debian tools (cwebp, img2webp, avifenc,
// ImageMagick) and by hand (APNG, SVG), linked every way pages link pictures: img, picture/source,
// srcset, data-src, CSS and plain links, and addresses without an extension whose answer alone tells.
// Every picture has its own size, so that its record can be told apart. Two narrow, large pictures come
// slowly, so that a transfer cut short after its first bytes shows in the server's record.
class TodaysGallery
{
public:
    // Every picture is made, routed and added to `pictures` here, so a test owns a fresh gallery
    // and server; a failing tool leaves toolsWorked false and the tests stop before crawling.
    TodaysGallery()
    {
        const std::filesystem::path work = tools.Path();
        int seed = 0;
        // Each call raises `seed`, so every source file has a new name and, as a noise picture,
        // new content; flat ones vary the red channel by seed, e.g. seed 3 gives rgb(60,90,140).
        const auto source = [&](int width, int height, bool flat = false)
        {
            const std::string file = (work / ("src" + std::to_string(++seed) + ".png")).string();
            // Flat fills compress small and stay alike across frames, which suits animation
            // frames; noise keeps stills from being duplicates of one another.
            const std::string fill =
                flat ? " xc:'rgb(" + std::to_string(seed * 20 % 250) + ",90,140)'" : " xc:gray +noise Random";
            Tool("convert -seed " + std::to_string(seed) + " -size " + std::to_string(width) + "x" +
                 std::to_string(height) + fill + " '" + file + "'");
            return file;
        };
        const auto made = [&](const std::string& command, const std::string& out)
        {
            Tool(command);
            return ReadFileBytes(work / out);
        };
        const auto webp = [&](int width, int height, const std::string& extra = "")
        {
            // The output name is taken before source() raises seed, avif's after; either way the
            // value differs on each call, so no output overwrites another.
            const std::string out = "w" + std::to_string(seed) + ".webp";
            const std::string in = source(width, height);
            return made("cwebp -quiet " + extra + " '" + in + "' -o '" + (work / out).string() + "'", out);
        };
        const auto avif = [&](int width, int height, const std::string& extra = "")
        {
            const std::string in = source(width, height);
            const std::string out = "a" + std::to_string(seed) + ".avif";
            return made("avifenc " + extra + " '" + in + "' '" + (work / out).string() + "' >/dev/null", out);
        };
        // Three flat sources of one size, each path quoted with a leading space, ready to append
        // to an encoder command line.
        const auto frames = [&](int width, int height)
        {
            std::string list;
            for (int i = 0; i < 3; ++i)
                list += " '" + source(width, height, true) + "'";
            return list;
        };

        // Every picture gets its own width or height, so each record string in Records() is
        // distinct and a wrong type or size cannot match another picture's record.
        Add("/w1.webp", "image/webp", webp(120, 90), kWebpCode, 120, 90);
        Add("/w2.webp", "image/webp", webp(121, 90), kWebpCode, 121, 90);
        Add("/w3.webp", "image/webp", webp(122, 90), kWebpCode, 122, 90);
        Add("/lazy/w4.webp", "image/webp", webp(123, 90), kWebpCode, 123, 90);
        Add("/css/w5.webp", "image/webp", webp(124, 90), kWebpCode, 124, 90);
        Add("/w6.webp", "image/webp", webp(125, 90, "-lossless"), kWebpCode, 125, 90);
        // img2webp's -d 100 sets a 100 ms frame duration and -loop 0 an endless loop; the record
        // expects three frames.
        std::string list = frames(110, 70);
        Add("/anim.webp", "image/webp",
            made("img2webp -loop 0 -d 100" + list + " -o '" + (work / "anim.webp").string() + "' >/dev/null 2>&1",
                 "anim.webp"),
            kWebpCode, 110, 70, 3);
        Add("/a1.avif", "image/avif", avif(140, 90), kAvifCode, 140, 90);
        Add("/a2.avif", "image/avif", avif(141, 90), kAvifCode, 141, 90);
        Add("/css/a3.avif", "image/avif", avif(142, 90), kAvifCode, 142, 90);
        Add("/a4.avif", "image/avif", avif(143, 90), kAvifCode, 143, 90);
        list = frames(112, 72);
        Add("/anim.avif", "image/avif",
            made("avifenc --fps 10" + list + " '" + (work / "anim.avif").string() + "' >/dev/null", "anim.avif"),
            kAvifCode, 112, 72, 3);
        // Three same-size flat PNGs for MakeApng, which reads the header from the first one only.
        std::vector<std::string> pngFrames;
        for (int i = 0; i < 3; ++i)
            pngFrames.push_back(ReadFileBytes(source(100, 60, true)));
        Add("/moving.png", "image/png", MakeApng(pngFrames, 100, 60), kPngCode, 100, 60, 3);
        pngFrames.clear();
        for (int i = 0; i < 3; ++i)
            pngFrames.push_back(ReadFileBytes(source(101, 60, true)));
        Add("/moving.apng", "image/apng", MakeApng(pngFrames, 101, 60), kPngCode, 101, 60, 3);
        Add("/logo.svg", "image/svg+xml", Svg(64, 48), kSvgCode, 64, 48);
        Add("/icons/mark.svg", "image/svg+xml", Svg(65, 48), kSvgCode, 65, 48);
        Add("/p1.jpg", "image/jpeg", MakeJpeg(150, 100).bytes, kJpgCode, 150, 100);
        Add("/p2.png", "image/png", MakePng(151, 100, 2, 8).bytes, kPngCode, 151, 100);
        // Addresses without an extension: the answer alone says what they are.
        Add("/get/photo-webp", "image/webp", webp(126, 91), kWebpCode, 126, 91);
        Add("/get/photo-avif", "image/avif", avif(144, 91), kAvifCode, 144, 91);
        Add("/get/drawing", "image/svg+xml", Svg(66, 49), kSvgCode, 66, 49);
        Add("/get/photo-jpeg", "image/jpeg", MakeJpeg(152, 101).bytes, kJpgCode, 152, 101);
        // Narrow and large: refused by a minimum width from their first bytes.
        Add("/narrow.webp", "image/webp", webp(60, 1200, "-lossless"), kWebpCode, 60, 1200);
        Add("/narrow.avif", "image/avif", avif(61, 1200, "--lossless"), kAvifCode, 61, 1200);
        // Rerouting replaces each narrow picture's reply with one sent in 4096-byte pieces 20 ms
        // apart, so a client that gives up after the header bytes closes before the body ends and
        // the transfer never shows in WholeBodies().
        for (const char* slow : {"/narrow.webp", "/narrow.avif"})
        {
            // Find() is used to reuse the bytes and Content-Type that Add stored, so the slow
            // reply matches the picture's record.
            CannedReply reply = TextReply(Find(slow).bytes, Find(slow).contentType);
            reply.pieceSize = 4096;
            reply.pieceDelay = std::chrono::milliseconds(20);
            server.Route(slow, reply);
        }

        // Each of the 24 pictures is linked exactly once, in one of the link styles; narrow.avif
        // appears only as a 3x srcset candidate, and a3.avif only from the stylesheet in the head.
        server.Route("/index.html",
                     TextReply("<html><head><style>.hero { background: url('css/a3.avif') }</style></head><body>\n"
                               "<img src=\"w1.webp\" alt=\"one\">\n"
                               "<picture><source srcset=\"w2.webp\" type=\"image/webp\">"
                               "<source srcset=\"a2.avif\" type=\"image/avif\"><img src=\"p1.jpg\"></picture>\n"
                               "<img srcset=\"w3.webp 2x, narrow.avif 3x\" src=\"p2.png\">\n"
                               "<img data-src=\"lazy/w4.webp\">\n"
                               "<div style=\"background-image: url(css/w5.webp)\">x</div><div class=\"hero\"></div>\n"
                               "<a href=\"w6.webp\">six</a> <a href=\"a4.avif\">four</a>\n"
                               "<img src=\"anim.webp\"><img src=\"anim.avif\"><img src=\"a1.avif\">\n"
                               "<img src=\"moving.png\"><a href=\"moving.apng\">moving</a>\n"
                               "<img src=\"logo.svg\"><a href=\"icons/mark.svg\">mark</a>\n"
                               "<a href=\"get/photo-webp\">w</a> <a href=\"get/photo-avif\">a</a>\n"
                               "<a href=\"get/drawing\">d</a> <a href=\"get/photo-jpeg\">j</a>\n"
                               "<img src=\"narrow.webp\">\n"
                               "</body></html>\n"));
    }

    // Linear search by served path; a path not in the gallery throws, so a mistyped path fails the
    // test loudly.
    [[nodiscard]] const GalleryPicture& Find(const std::string& path) const
    {
        for (const GalleryPicture& picture : pictures)
        {
            if (picture.path == path)
                return picture;
        }
        throw std::logic_error("no picture " + path);
    }

    // The records the pictures must get: "type width height frames", one per picture.
    [[nodiscard]] std::multiset<std::string> Records(bool (*wanted)(const GalleryPicture&)) const
    {
        // A multiset, so a listing that held one record twice would not compare equal to this set.
        std::multiset<std::string> records;
        for (const GalleryPicture& picture : pictures)
        {
            if (wanted(picture))
                records.insert(Record(picture.type, picture.width, picture.height, picture.frames));
        }
        return records;
    }

    // For example (12, 112, 72, 3) gives "12 112x72 frames 3" and (13, 64, 48, 0) gives "13
    // 64x48"; a frame count of 0 or 1 is left out, so a still matches whether its reader counts 0
    // or 1 frames.
    static std::string Record(long long type, long long width, long long height, long long frames)
    {
        return std::to_string(type) + " " + std::to_string(width) + "x" + std::to_string(height) +
               (frames > 1 ? " frames " + std::to_string(frames) : "");
    }

    TempDir tools;
    HttpTestServer server;
    std::vector<GalleryPicture> pictures;
    // Cleared by Tool() on any failing command; each test asserts it before crawling.
    bool toolsWorked = true;

private:
    // Runs the command through the shell, where file paths are single-quoted; a non-zero status is
    // a non-fatal failure, so the constructor goes on and the tests' assertion on toolsWorked
    // stops them.
    void Tool(const std::string& command)
    {
        if (std::system(command.c_str()) != 0)
        {
            toolsWorked = false;
            ADD_FAILURE() << "failed: " << command;
        }
    }

    // Routes the bytes with their Content-Type and keeps the expected record; `bytes` is taken by
    // value and moved into the list after being routed.
    void Add(const std::string& path, const std::string& type, std::string bytes, int code, int width, int height,
             int frames = 0)
    {
        server.Route(path, TextReply(bytes, type));
        pictures.push_back({path, type, std::move(bytes), code, width, height, frames});
    }
};

// The records of a project's pictures as "type width height frames".
std::multiset<std::string> ListedRecords(const std::string& json)
{
    std::multiset<std::string> records;
    // Matches each innermost brace pair with no brace inside, so every flat JSON object becomes
    // one record, taken from its type, width, height and frames numbers.
    const std::regex record(R"(\{[^{}]*\})");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), record); it != std::sregex_iterator(); ++it)
    {
        const std::string object = it->str();
        records.insert(TodaysGallery::Record(JsonNumber(object, "type"), JsonNumber(object, "width"),
                                             JsonNumber(object, "height"), JsonNumber(object, "frames")));
    }
    return records;
}

// The reason of a --log line for a link not taken, or empty for one that was taken or failed.
std::string ReasonOfLine(const std::string& outcome)
{
    // Order matters: "filtered by type" must be tested before the general "filtered by" prefix, or
    // kind refusals would be counted as profile refusals.
    if (outcome == "duplicate")
        return "duplicate";
    if (outcome == "filtered by type")
        return "kind";
    if (outcome.starts_with("filtered by"))
        return "profile";
    if (outcome == "refused by robots.txt")
        return "robots";
    // Static, so the pattern is compiled once; "not taken (scope): outside" yields "scope", and
    // only lowercase letters are taken as the reason.
    static const std::regex notTaken(R"(not taken \(([a-z]+)\): .+)");
    std::smatch match;
    if (std::regex_match(outcome, match, notTaken))
        return match[1];
    return {};
}

// The two --log columns the tests read: the link's address and what became of it.
struct LogLine
{
    std::string url;
    std::string outcome;
};

// Each log line is split on tabs; only the fourth and fifth columns are kept, as url and outcome.
std::vector<LogLine> LogLines(const std::filesystem::path& log)
{
    std::vector<LogLine> lines;
    std::istringstream in(ReadFileBytes(log));
    for (std::string line; std::getline(in, line);)
    {
        std::vector<std::string> columns;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');)
            columns.push_back(field);
        // A line that does not have five columns is a non-fatal failure and is skipped, so the
        // remaining lines are still checked.
        EXPECT_EQ(columns.size(), 5u) << line;
        if (columns.size() == 5)
            lines.push_back({columns[3], columns[4]});
    }
    return lines;
}

class TodaysFormatsCrawl : public CliFixture
{
protected:
    // A crawl of the gallery with a new profile of these fields; its JSON figures.
    [[nodiscard]] std::string Crawl(const TodaysGallery& gallery, const std::vector<std::string>& fields)
    {
        // "profile add" takes the profile name and then field=value words, and prints the new
        // profile's id.
        std::vector<std::string> add = {"profile", "add", "today"};
        add.insert(add.end(), fields.begin(), fields.end());
        const CliResult profile = Cli(add);
        EXPECT_EQ(profile.exitCode, 0) << profile.err;
        std::string id = profile.out;
        // Strips the trailing newlines from the id; output made only of newlines gives npos + 1,
        // which is 0, and leaves the id empty.
        id.erase(id.find_last_not_of('\n') + 1);
        const CliResult crawl = Cli({"crawl", gallery.server.Url("/index.html"), "--out", project, "--profile", id,
                                     "--connections", "3", "--json", "--log", log.string()});
        EXPECT_EQ(crawl.exitCode, 0) << crawl.err;
        return crawl.out;
    }

    // Lists every picture in the project as JSON objects that ListedRecords can read; the exit
    // code is not checked here.
    [[nodiscard]] std::string PicturesJson() const { return Cli({"pictures", project, "--format", "json"}).out; }

    // Sits inside the fixture's folder, so each test writes its own log.
    const std::filesystem::path log = dir / "links.log";
};

// The nine keys of the JSON's notTaken object, which are also the reasons ReasonOfLine can give.
const std::array<std::string_view, 9> kReasons = {"kind",      "profile", "scope",     "filter", "robots",
                                                  "duplicate", "level",   "harvested", "preview"};

// Every --log line of a link not taken carries a reason, and the lines of each reason are as many as the
// JSON counts under it.
void ExpectLogReasonsMatchTheJson(const std::vector<LogLine>& lines, const std::string& json)
{
    // Reasons that never occur stay absent, and counted[] then gives 0, which must match a JSON
    // count of 0.
    std::map<std::string, long long> counted;
    for (const LogLine& line : lines)
    {
        const std::string reason = ReasonOfLine(line.outcome);
        // A line without a reason must be a stored picture, an analysed page or an error; any
        // other outcome is an unknown kind of refusal.
        EXPECT_TRUE(!reason.empty() || line.outcome.starts_with("stored as") || line.outcome.starts_with("page with") ||
                    line.outcome.starts_with("error:"))
            << line.url << ": " << line.outcome;
        if (!reason.empty())
            ++counted[reason];
    }
    // Finds the notTaken object; if it is absent the function returns at once, since ASSERT_NE in
    // a void function only ends that function.
    const std::size_t notTaken = json.find("\"notTaken\":{");
    ASSERT_NE(notTaken, std::string::npos) << json;
    // Cuts up to the first closing brace, which holds only because notTaken's object contains no
    // nested object.
    const std::string counts = json.substr(notTaken, json.find('}', notTaken) - notTaken + 1);
    for (std::string_view reason : kReasons)
        EXPECT_EQ(JsonNumber(counts, std::string(reason)), counted[std::string(reason)]) << reason;
}
} // namespace

// With SVG switched on and no filter, every one of the 24 pictures must be taken.
TEST_F(TodaysFormatsCrawl, EveryPictureOfEveryKindIsStoredOnceWithItsKindSizeAndFrames)
{
    const TodaysGallery gallery;
    ASSERT_TRUE(gallery.toolsWorked);
    const std::string figures = Crawl(gallery, {"getSvg=1"});
    // Each picture is linked once, so the downloads must equal the gallery's size and there must
    // be no duplicates.
    EXPECT_EQ(JsonNumber(figures, "picturesDownloaded"), static_cast<long long>(gallery.pictures.size())) << figures;
    EXPECT_EQ(JsonNumber(figures, "duplicatePictures"), 0);
    // Only index.html counts as a page; a picture analysed as a page would raise this.
    EXPECT_EQ(JsonNumber(figures, "pagesDownloaded"), 1) << "no picture is analysed as a page";

    const std::string listed = PicturesJson();
    // Compares the kind and size of each stored picture, and the names the listing gives with the
    // files on disk.
    EXPECT_EQ(ListedRecords(listed), gallery.Records([](const GalleryPicture&) { return true; }));
    EXPECT_EQ(ListedNames(listed), StoredFiles());
    // Other programs go by the extension: the files on disk have the real one.
    std::set<std::string> extensions;
    // Addresses under /get/ have no extension, so the stored files must take theirs from what the
    // answer showed.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        extensions.insert(entry.path().extension().string());
    for (const char* extension : {".webp", ".avif", ".svg", ".png", ".jpg"})
        EXPECT_TRUE(extensions.contains(extension)) << extension;

    // Each extensionless address must be stored, never refused by kind, since only its answer can
    // say what it is.
    for (const LogLine& line : LogLines(log))
    {
        if (line.url.find("/get/") != std::string::npos)
        {
            EXPECT_TRUE(line.outcome.starts_with("stored as ")) << line.url << ": " << line.outcome;
        }
    }
    ExpectLogReasonsMatchTheJson(LogLines(log), figures);

    // webp,apng must select every WebP, still or animated, and only the PNGs with more than one
    // frame.
    const CliResult kinds = Cli({"pictures", project, "--kind", "webp,apng", "--format", "json"});
    ASSERT_EQ(kinds.exitCode, 0) << kinds.err;
    EXPECT_EQ(ListedRecords(kinds.out),
              gallery.Records([](const GalleryPicture& p)
                              { return p.type == kWebpCode || (p.frames > 1 && p.type == kPngCode); }));
    // The kind is given in capitals here, so search must match kinds without regard to case.
    const CliResult svg = Cli({"search", project, "--kind", "SVG", "--format", "json"});
    ASSERT_EQ(svg.exitCode, 0) << svg.err;
    EXPECT_EQ(ListedRecords(svg.out), gallery.Records([](const GalleryPicture& p) { return p.type == kSvgCode; }));
}

// With WebP off, WebP links with an extension are refused before any request, and the
// extensionless one after its answer.
TEST_F(TodaysFormatsCrawl, WithWebpSwitchedOffNoneIsStoredAndEachIsCountedUnderItsReason)
{
    const TodaysGallery gallery;
    ASSERT_TRUE(gallery.toolsWorked);
    const std::string figures = Crawl(gallery, {"getSvg=1", "getWebp=0"});
    const auto notWebp = [](const GalleryPicture& p) { return p.type != kWebpCode; };
    EXPECT_EQ(ListedRecords(PicturesJson()), gallery.Records(notWebp));

    // All seven WebP addresses, including /get/photo-webp and narrow.webp, as the crawl wrote them
    // in its log.
    std::set<std::string> webpLinks;
    for (const GalleryPicture& picture : gallery.pictures)
    {
        if (!notWebp(picture))
            webpLinks.insert(gallery.server.Url(picture.path));
    }
    std::set<std::string> refusedAsKind;
    const std::vector<LogLine> lines = LogLines(log);
    for (const LogLine& line : lines)
    {
        if (ReasonOfLine(line.outcome) == "kind")
            refusedAsKind.insert(line.url);
    }
    // Every WebP, however linked, must be logged as refused by kind, and nothing else must be.
    EXPECT_EQ(refusedAsKind, webpLinks);
    ExpectLogReasonsMatchTheJson(lines, figures);
    // Only the address without an extension was asked for: its answer told.
    std::set<std::string> asked;
    // The server's record shows which paths were fetched at all.
    for (const RecordedRequest& request : gallery.server.Requests())
        asked.insert(request.Path());
    EXPECT_TRUE(asked.contains("/get/photo-webp"));
    for (const char* unasked : {"/w1.webp", "/anim.webp", "/narrow.webp", "/css/w5.webp"})
        EXPECT_FALSE(asked.contains(unasked)) << unasked;
}

// With minWidth=100 a narrow picture must be refused once its header is in, without waiting for
// the rest of its slow body.
TEST_F(TodaysFormatsCrawl, AMinimumWidthRefusesNarrowPicturesFromTheirFirstBytes)
{
    const TodaysGallery gallery;
    ASSERT_TRUE(gallery.toolsWorked);
    const std::string figures = Crawl(gallery, {"getSvg=1", "minWidth=100"});
    // Widths under 100 are the two narrow pictures (60 and 61) and the three drawings (64, 65,
    // 66), which gives the five in the count below.
    const auto wide = [](const GalleryPicture& p) { return p.width >= 100; };
    EXPECT_EQ(ListedRecords(PicturesJson()), gallery.Records(wide));
    EXPECT_EQ(JsonNumber(figures, "picturesFiltered"), 2 + 3) << "two narrow pictures and three drawings";

    // Paths whose reply went out complete; the narrow ones must have been asked for and yet never
    // sent whole.
    const std::vector<std::string> whole = gallery.server.WholeBodies();
    const std::multiset<std::string> sent(whole.begin(), whole.end());
    for (const char* narrow : {"/narrow.webp", "/narrow.avif"})
    {
        EXPECT_EQ(sent.count(narrow), 0u) << narrow << " was sent whole";
        bool asked = false;
        for (const RecordedRequest& request : gallery.server.Requests())
            asked = asked || request.Path() == narrow;
        EXPECT_TRUE(asked) << narrow;
    }
    // An ordinary picture that passes the filter is still sent whole exactly once.
    EXPECT_EQ(sent.count("/w1.webp"), 1u);
    ExpectLogReasonsMatchTheJson(LogLines(log), figures);
}

// An animated WebP, PNG and AVIF count as animations; every still of every kind is refused by its kind.
TEST_F(TodaysFormatsCrawl, OnlyAnimationsTakesTheAnimationsOfEveryKind)
{
    // onlyAnimations must keep anim.webp, anim.avif, moving.png and moving.apng, and filter the
    // other 20 pictures.
    const TodaysGallery gallery;
    ASSERT_TRUE(gallery.toolsWorked);
    const std::string figures = Crawl(gallery, {"getSvg=1", "onlyAnimations=1"});
    const auto animated = [](const GalleryPicture& p) { return p.frames > 1; };
    EXPECT_EQ(ListedRecords(PicturesJson()), gallery.Records(animated));
    EXPECT_EQ(gallery.Records(animated).size(), 4u);
    // Every still is filtered rather than failing, so filtered plus kept equals the gallery's 24.
    EXPECT_EQ(JsonNumber(figures, "picturesFiltered"),
              static_cast<long long>(gallery.pictures.size() - gallery.Records(animated).size()));
    ExpectLogReasonsMatchTheJson(LogLines(log), figures);
}
