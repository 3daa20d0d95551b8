/*
 * Turns the helper's frames into bytes and back: encoders append magic bytes, little-endian
 * numbers and length-prefixed strings, and decoders walk a span with Reader, whose reads fail
 * rather than run past the end. Frames are read in two steps: a fixed-size header whose decoder
 * checks the magic and caps the length, then a payload whose decoder refuses short data, lengths
 * past the end and trailing bytes.
 */
#include "analysis/scriptbox_protocol.h"

namespace fotorake
{

namespace
{
constexpr std::string_view kMagic = "FRS1";
constexpr std::string_view kFetchMagic = "FRF1";

// Writes the lowest byte first: 300 becomes 2C 01 00 00.
void PutNumber(std::string& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void PutString(std::string& out, std::string_view text)
{
    // A string is its length as a number, then its bytes, with no terminator.
    PutNumber(out, static_cast<std::uint32_t>(text.size()));
    out.append(text);
}

// Reads from the front of a byte span, refusing to read past its end.
class Reader
{
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    [[nodiscard]] bool Number(std::uint32_t& value)
    {
        // Needs four bytes; on failure the span and value are left untouched.
        if (bytes_.size() < 4)
            return false;
        value = 0;
        // Rebuilds the number from the highest byte down: 2C 01 00 00 gives 0x012C, 300.
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(bytes_[static_cast<std::size_t>(i)]);
        bytes_.remove_prefix(4);
        return true;
    }

    [[nodiscard]] bool String(std::string& text)
    {
        std::uint32_t length = 0;
        // The length is compared with what is left after it, so a length past the end fails; the
        // four length bytes are consumed all the same.
        if (!Number(length) || length > bytes_.size())
            return false;
        text.assign(bytes_.substr(0, length));
        bytes_.remove_prefix(length);
        return true;
    }

    [[nodiscard]] bool Magic(std::string_view magic = kMagic)
    {
        // substr stops at the span's end, so a span shorter than the magic compares unequal
        // instead of throwing.
        if (bytes_.substr(0, magic.size()) != magic)
            return false;
        bytes_.remove_prefix(magic.size());
        return true;
    }

    [[nodiscard]] std::size_t Left() const { return bytes_.size(); }

private:
    std::string_view bytes_;
};
} // namespace

std::string EncodeScriptboxHello(std::uint32_t flags)
{
    // A hello is the magic, version and flags: 4 + 4 + 4 = kScriptboxHelloSize bytes.
    std::string frame(kMagic);
    PutNumber(frame, kScriptboxProtocolVersion);
    PutNumber(frame, flags);
    return frame;
}

std::optional<std::uint32_t> DecodeScriptboxHello(std::string_view frame)
{
    Reader reader(frame);
    std::uint32_t version = 0;
    std::uint32_t flags = 0;
    // The exact size check comes first, so a frame with trailing bytes is refused as well as one
    // of another version.
    if (frame.size() != kScriptboxHelloSize || !reader.Magic() || !reader.Number(version) ||
        version != kScriptboxProtocolVersion || !reader.Number(flags))
        return std::nullopt;
    return flags;
}

std::string EncodeScriptboxRequest(std::string_view document, std::uint32_t budgetMs, std::uint32_t maxFetches,
                                   std::uint32_t scrollRounds, std::string_view markup)
{
    if (markup.size() > kScriptboxMaxMarkup)
    {
        // Cut before a character's continuation bytes, so that a UTF-8 page stays valid UTF-8.
        std::size_t cut = kScriptboxMaxMarkup;
        // Steps back at most three bytes: with 0x80 at the cap and 0xE2 just before it, cut moves
        // back one and the lead byte is left out too.
        while (cut > kScriptboxMaxMarkup - 4 && (static_cast<unsigned char>(markup[cut]) & 0xC0) == 0x80)
            --cut;
        markup = markup.substr(0, cut);
    }
    // The five numbers follow the magic in the order DecodeScriptboxRequestHeader reads them,
    // making the 24-byte header; markup comes before the document.
    std::string frame(kMagic);
    PutNumber(frame, budgetMs);
    PutNumber(frame, maxFetches);
    PutNumber(frame, scrollRounds);
    PutNumber(frame, static_cast<std::uint32_t>(markup.size()));
    PutNumber(frame, static_cast<std::uint32_t>(document.size()));
    frame.append(markup);
    frame.append(document);
    return frame;
}

std::optional<ScriptboxRequestHeader> DecodeScriptboxRequestHeader(std::string_view header)
{
    Reader reader(header);
    ScriptboxRequestHeader decoded;
    if (header.size() != kScriptboxRequestHeaderSize || !reader.Magic() || !reader.Number(decoded.budgetMs) ||
        !reader.Number(decoded.maxFetches) || !reader.Number(decoded.scrollRounds) ||
        !reader.Number(decoded.markupLength) || decoded.markupLength > kScriptboxMaxMarkup ||
        !reader.Number(decoded.documentLength) || decoded.documentLength > kScriptboxMaxDocument)
        return std::nullopt;
    return decoded;
}

std::size_t ScriptboxEntrySize(const ScriptboxEntry& entry)
{
    // Four lengths and the afterFetch number, 4 bytes each, make the 20; an entry with a 1-byte
    // tag, a 10-byte URL and no text or post data adds 31.
    return 20 + entry.tag.size() + entry.url.size() + entry.text.size() + entry.postData.size();
}

std::string EncodeScriptboxAnswer(const ScriptboxAnswer& answer)
{
    std::string payload;
    PutNumber(payload, answer.flags);
    PutNumber(payload, static_cast<std::uint32_t>(answer.entries.size()));
    for (const auto& entry : answer.entries)
    {
        PutString(payload, entry.tag);
        PutString(payload, entry.url);
        PutString(payload, entry.text);
        PutString(payload, entry.postData);
        PutNumber(payload, entry.afterFetch ? 1 : 0);
    }
    std::string frame(kMagic);
    PutString(frame, payload);
    return frame;
}

std::optional<std::uint32_t> DecodeScriptboxAnswerHeader(std::string_view header)
{
    Reader reader(header);
    std::uint32_t length = 0;
    // A too large answer is refused from its 8-byte header alone, before any payload is read.
    if (header.size() != kScriptboxAnswerHeaderSize || !reader.Magic() || !reader.Number(length) ||
        length > kScriptboxMaxAnswerPayload)
        return std::nullopt;
    return length;
}

std::optional<ScriptboxAnswer> DecodeScriptboxAnswerPayload(std::string_view payload)
{
    Reader reader(payload);
    ScriptboxAnswer answer;
    std::uint32_t count = 0;
    if (!reader.Number(answer.flags) || !reader.Number(count))
        return std::nullopt;
    // Each entry takes at least 20 bytes, so a count the payload cannot hold is refused before reserving.
    if (count > reader.Left() / 20)
        return std::nullopt;
    answer.entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        ScriptboxEntry entry;
        std::uint32_t afterFetch = 0;
        if (!reader.String(entry.tag) || !reader.String(entry.url) || !reader.String(entry.text) ||
            !reader.String(entry.postData) || !reader.Number(afterFetch) || afterFetch > 1)
            return std::nullopt;
        entry.afterFetch = afterFetch == 1;
        answer.entries.push_back(std::move(entry));
    }
    // Bytes past the last entry are refused, so the count has to match the payload exactly.
    if (reader.Left() != 0)
        return std::nullopt;
    return answer;
}

namespace
{
std::string FetchFrame(const std::string& payload)
{
    // Same layout as an answer, magic then a length-prefixed payload, but under its own magic, so
    // DecodeScriptboxAnswerHeader refuses it.
    std::string frame(kFetchMagic);
    PutString(frame, payload);
    return frame;
}
} // namespace

std::string EncodeScriptboxFetchRequests(const std::vector<ScriptboxFetchRequest>& requests)
{
    std::string payload;
    // Each request is two strings, so the smallest is 8 bytes.
    PutNumber(payload, static_cast<std::uint32_t>(requests.size()));
    for (const ScriptboxFetchRequest& request : requests)
    {
        PutString(payload, request.method);
        PutString(payload, request.url);
    }
    return FetchFrame(payload);
}

std::string EncodeScriptboxFetchAnswers(const std::vector<ScriptboxFetchAnswer>& answers)
{
    std::string payload;
    PutNumber(payload, static_cast<std::uint32_t>(answers.size()));
    for (const ScriptboxFetchAnswer& answer : answers)
    {
        // Status, then content type and body: at least 12 bytes per answer.
        PutNumber(payload, answer.status);
        PutString(payload, answer.contentType);
        PutString(payload, answer.body);
    }
    return FetchFrame(payload);
}

std::optional<std::uint32_t> DecodeScriptboxFetchHeader(std::string_view header, std::size_t maxPayload)
{
    Reader reader(header);
    std::uint32_t length = 0;
    // Only the fetch magic is accepted, and a length above maxPayload fails.
    if (header.size() != kScriptboxFetchHeaderSize || !reader.Magic(kFetchMagic) || !reader.Number(length) ||
        length > maxPayload)
        return std::nullopt;
    return length;
}

namespace
{
// A count, then that many items of at least smallestItem bytes each, and nothing after them.
template <typename Item, typename ReadItem>
std::optional<std::vector<Item>> DecodeFetchList(std::string_view payload, std::size_t smallestItem, ReadItem readItem)
{
    Reader reader(payload);
    std::uint32_t count = 0;
    // The count is capped by kScriptboxMaxFetches and by what the rest can hold: 100 bytes after
    // the count allow at most 12 requests of 8 bytes, checked before the items are allocated.
    if (!reader.Number(count) || count > kScriptboxMaxFetches || count > reader.Left() / smallestItem)
        return std::nullopt;
    std::vector<Item> items(count);
    for (Item& item : items)
    {
        if (!readItem(reader, item))
            return std::nullopt;
    }
    // As with answers, trailing bytes fail the whole list.
    if (reader.Left() != 0)
        return std::nullopt;
    return items;
}
} // namespace

std::optional<std::vector<ScriptboxFetchRequest>> DecodeScriptboxFetchRequestPayload(std::string_view payload)
{
    // 8: the two lengths of an empty method and URL.
    return DecodeFetchList<ScriptboxFetchRequest>(payload, 8,
                                                  [](Reader& reader, ScriptboxFetchRequest& request) {
                                                      return reader.String(request.method) &&
                                                             reader.String(request.url);
                                                  });
}

std::optional<std::vector<ScriptboxFetchAnswer>> DecodeScriptboxFetchAnswerPayload(std::string_view payload)
{
    return DecodeFetchList<ScriptboxFetchAnswer>(payload, 12,
                                                 [](Reader& reader, ScriptboxFetchAnswer& answer)
                                                 {
                                                     // A body above kScriptboxMaxFetchBody fails the
                                                     // list, though it was already read.
                                                     return reader.Number(answer.status) &&
                                                            reader.String(answer.contentType) &&
                                                            reader.String(answer.body) &&
                                                            answer.body.size() <= kScriptboxMaxFetchBody;
                                                 });
}

} // namespace fotorake
