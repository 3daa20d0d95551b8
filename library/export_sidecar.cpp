/*
 * Builds the text of a picture's sidecar file from a SidecarFacts, either as a JSON object or as
 * an XMP packet. Both formats pass every text through ValidUtf8 and then their own escaper,
 * JsonString or XmlText, so record fields holding arbitrary bytes still give a file that parses.
 * For the source address, XMP falls back from the picture's own address to the referrer, while
 * JSON writes both and gives url as null when it is unknown.
 */
#include "library/export_sidecar.h"

#include <cstdio>
#include <ctime>
#include <string_view>

#include "library/picture_kind.h"
#include "library/utf8_text.h"
#include "model/picture_record.h"
#include "platform/text_field.h"

namespace fotorake
{

namespace
{
std::string JsonString(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : ValidUtf8(text))
    {
        switch (c)
        {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            // The unsigned test keeps UTF-8 lead and continuation bytes out of this branch, since
            // they are negative where char is signed.
            if (static_cast<unsigned char>(c) < 0x20)
            {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                quoted += escaped;
            }
            else
                quoted += c;
        }
    }
    return quoted + "\"";
}

// XML 1.0 allows no control characters but tab, newline and carriage return, even escaped.
std::string XmlText(std::string_view text)
{
    std::string escaped;
    for (const char c : ValidUtf8(text))
    {
        switch (c)
        {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&apos;";
            break;
        default:
            // Other control bytes are dropped, not escaped, so 0x01 simply vanishes from the
            // output.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                escaped += c;
        }
    }
    return escaped;
}

// Formats seconds since the epoch as ISO 8601 UTC, so 0 gives 1970-01-01T00:00:00Z. The result is
// empty when gmtime_r fails, or when strftime returns 0 because the buffer is too small.
std::string UtcTimeText(std::int32_t seconds)
{
    const std::time_t time = seconds;
    std::tm parts{};
    if (gmtime_r(&time, &parts) == nullptr)
        return {};
    char text[32];
    return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts));
}

std::string_view SourceOf(const SidecarFacts& facts)
{
    // An empty address falls back to the record's referrer.
    return facts.address.empty() ? std::string_view(facts.picture.referrer) : std::string_view(facts.address);
}
} // namespace

std::string JsonSidecar(const SidecarFacts& facts)
{
    const PictureRecord& picture = facts.picture;
    std::string json = "{\n";
    // Appends one indented key with its already formatted value. Only the call passing last=true
    // leaves out the trailing comma, so md5 has to stay the final field.
    const auto field = [&json](std::string_view key, const std::string& value, bool last = false)
    { json.append("  \"").append(key).append("\": ").append(value).append(last ? "\n" : ",\n"); };
    field("id", std::to_string(picture.id));
    field("taskId", std::to_string(picture.taskId));
    field("savedName", JsonString(FieldText(picture.savedName)));
    field("fileName", JsonString(FieldText(picture.fileName)));
    field("notes", JsonString(FieldText(picture.notes)));
    field("referrer", JsonString(picture.referrer));
    // An unknown address is written as JSON null, not as an empty string.
    field("url", facts.address.empty() ? std::string("null") : JsonString(facts.address));
    field("size", std::to_string(picture.size));
    field("width", std::to_string(picture.width));
    field("height", std::to_string(picture.height));
    field("frames", std::to_string(picture.frames));
    field("type", std::to_string(picture.type));
    field("kind", JsonString(PictureKindName(picture.type, picture.frames)));
    field("downloadTime", std::to_string(picture.downloadTime));
    // The same downloadTime written as text; an empty string when it cannot be formatted.
    field("downloaded", JsonString(UtcTimeText(picture.downloadTime)));
    field("md5", JsonString(facts.digest), true);
    return json + "}\n";
}

std::string XmpSidecar(const SidecarFacts& facts)
{
    const PictureRecord& picture = facts.picture;
    std::string xmp = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                      " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                      "  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n";
    xmp += "   <dc:source>" + XmlText(SourceOf(facts)) + "</dc:source>\n";
    xmp += "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + XmlText(FieldText(picture.fileName)) +
           "</rdf:li></rdf:Alt></dc:title>\n";
    // dc:description is written only for non-empty notes, while dc:title is written even when the
    // file name is empty.
    const std::string_view notes = FieldText(picture.notes);
    if (!notes.empty())
        xmp += "   <dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" + XmlText(notes) +
               "</rdf:li></rdf:Alt></dc:description>\n";
    xmp += "  </rdf:Description>\n"
           " </rdf:RDF>\n"
           "</x:xmpmeta>\n"
           "<?xpacket end=\"w\"?>\n";
    return xmp;
}

} // namespace fotorake
