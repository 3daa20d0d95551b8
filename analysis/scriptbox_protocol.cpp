#include "analysis/scriptbox_protocol.h"

namespace
{
constexpr std::string_view kMagic = "FRS1";

void PutNumber(std::string& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void PutString(std::string& out, std::string_view text)
{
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
        if (bytes_.size() < 4)
            return false;
        value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(bytes_[static_cast<std::size_t>(i)]);
        bytes_.remove_prefix(4);
        return true;
    }

    [[nodiscard]] bool String(std::string& text)
    {
        std::uint32_t length = 0;
        if (!Number(length) || length > bytes_.size())
            return false;
        text.assign(bytes_.substr(0, length));
        bytes_.remove_prefix(length);
        return true;
    }

    [[nodiscard]] bool Magic()
    {
        if (bytes_.substr(0, kMagic.size()) != kMagic)
            return false;
        bytes_.remove_prefix(kMagic.size());
        return true;
    }

    [[nodiscard]] std::size_t Left() const { return bytes_.size(); }

private:
    std::string_view bytes_;
};
} // namespace

std::string EncodeScriptboxHello(std::uint32_t flags)
{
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
    if (frame.size() != kScriptboxHelloSize || !reader.Magic() || !reader.Number(version) ||
        version != kScriptboxProtocolVersion || !reader.Number(flags))
        return std::nullopt;
    return flags;
}

std::string EncodeScriptboxRequest(std::string_view document, std::uint32_t budgetMs)
{
    std::string frame(kMagic);
    PutNumber(frame, budgetMs);
    PutString(frame, document);
    return frame;
}

std::optional<ScriptboxRequestHeader> DecodeScriptboxRequestHeader(std::string_view header)
{
    Reader reader(header);
    ScriptboxRequestHeader decoded;
    if (header.size() != kScriptboxRequestHeaderSize || !reader.Magic() || !reader.Number(decoded.budgetMs) ||
        !reader.Number(decoded.documentLength) || decoded.documentLength > kScriptboxMaxDocument)
        return std::nullopt;
    return decoded;
}

std::size_t ScriptboxEntrySize(const ScriptboxEntry& entry)
{
    return 16 + entry.tag.size() + entry.url.size() + entry.text.size() + entry.postData.size();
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
    }
    std::string frame(kMagic);
    PutString(frame, payload);
    return frame;
}

std::optional<std::uint32_t> DecodeScriptboxAnswerHeader(std::string_view header)
{
    Reader reader(header);
    std::uint32_t length = 0;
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
    // Each entry takes at least 16 bytes, so a count the payload cannot hold is refused before reserving.
    if (count > reader.Left() / 16)
        return std::nullopt;
    answer.entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        ScriptboxEntry entry;
        if (!reader.String(entry.tag) || !reader.String(entry.url) || !reader.String(entry.text) ||
            !reader.String(entry.postData))
            return std::nullopt;
        answer.entries.push_back(std::move(entry));
    }
    if (reader.Left() != 0)
        return std::nullopt;
    return answer;
}
