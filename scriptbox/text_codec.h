#pragma once

#include <string>
#include <string_view>
#include <utility>

#include <QString>

namespace fotorake
{

// Pages reach the helper as bytes in their own encoding. Valid UTF-8 is read as UTF-8; anything else
// as Latin-1, so that every byte of an old 8-bit page survives the round trip into the answer.
class TextCodec
{
public:
    // Decodes the document and remembers which encoding it used for everything sent back.
    [[nodiscard]] QString DecodeDocument(std::string_view bytes);
    // The page's markup and its scripted document, read in one encoding: UTF-8 when both are valid UTF-8.
    [[nodiscard]] std::pair<QString, QString> DecodePage(std::string_view markup, std::string_view document);
    // Text in the document's encoding; in Latin-1 a character outside it becomes '?'.
    [[nodiscard]] std::string Encode(const QString& text) const;
    [[nodiscard]] bool IsUtf8() const { return utf8_; }

private:
    bool utf8_ = true;
};

} // namespace fotorake
