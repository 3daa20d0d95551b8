/*
 * Builds JSON text by appending to one string, with a flag that records whether the next key or
 * value needs a leading comma. Every value and opener calls Separate first, and closers and values
 * set the flag. Key writes its name and colon without setting it, so a key's value never gets a
 * comma before it. JsonQuote escapes strings and keeps valid UTF-8 as it is.
 */
#include "cli/json_writer.h"

#include <cstdio>

namespace fotorake
{

// Clearing the flag here as well means an opener's first member gets no comma: BeginObject, Key a,
// Number 1, Key b gives {"a":1,"b":.
void JsonWriter::Separate()
{
    if (needComma_)
        text_ += ',';
    needComma_ = false;
}

JsonWriter& JsonWriter::BeginObject()
{
    Separate();
    text_ += '{';
    return *this;
}

JsonWriter& JsonWriter::EndObject()
{
    text_ += '}';
    needComma_ = true;
    return *this;
}

JsonWriter& JsonWriter::BeginArray()
{
    Separate();
    text_ += '[';
    return *this;
}

JsonWriter& JsonWriter::EndArray()
{
    text_ += ']';
    needComma_ = true;
    return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key)
{
    Separate();
    text_ += JsonQuote(key);
    text_ += ':';
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view value)
{
    Separate();
    text_ += JsonQuote(value);
    needComma_ = true;
    return *this;
}

JsonWriter& JsonWriter::Number(std::int64_t value)
{
    Separate();
    text_ += std::to_string(value);
    needComma_ = true;
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value)
{
    Separate();
    text_ += value ? "true" : "false";
    needComma_ = true;
    return *this;
}

JsonWriter& JsonWriter::Null()
{
    Separate();
    text_ += "null";
    needComma_ = true;
    return *this;
}

namespace
{
// Length of the valid UTF-8 sequence starting at text[i], or 0 when it is not one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    // Lead bytes 0xC2 to 0xDF start two-byte sequences, 0xE0 to 0xEF three-byte ones and 0xF0 to
    // 0xF4 four-byte ones; 0x80 to 0xC1 and anything above 0xF4 give 0.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    if (length == 0 || i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k)
    {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}
} // namespace

std::string JsonQuote(std::string_view text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += static_cast<char>(c);
        }
        else if (c < 0x20)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        }
        else if (c < 0x80)
        {
            out += static_cast<char>(c);
        }
        else if (const std::size_t length = Utf8SequenceLength(text, i); length > 0)
        {
            out.append(text.substr(i, length));
            // Skips the continuation bytes just copied; the loop's ++i steps past the last one.
            i += length - 1;
        }
        else
        {
            out += "\xEF\xBF\xBD";
        }
    }
    out += '"';
    return out;
}

} // namespace fotorake
