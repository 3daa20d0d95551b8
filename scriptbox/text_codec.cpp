/*
 * Picks a page's encoding: UTF-8 when the bytes decode cleanly, otherwise Latin-1. The choice is
 * kept in utf8_, so Encode writes form data in the same encoding the page was read in.
 */
#include "scriptbox/text_codec.h"

#include <QByteArray>
#include <QStringDecoder>

namespace fotorake
{

QString TextCodec::DecodeDocument(std::string_view bytes)
{
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(view);
    // The decoder is stateless, so hasError reports any invalid or cut-off sequence in this buffer
    // alone.
    utf8_ = !decoder.hasError();
    return utf8_ ? text : QString::fromLatin1(view);
}

std::pair<QString, QString> TextCodec::DecodePage(std::string_view markup, std::string_view document)
{
    QString markupText = DecodeDocument(markup);
    const bool markupUtf8 = utf8_;
    QString documentText = DecodeDocument(document);
    // Both parts must be valid UTF-8. Otherwise both are read as Latin-1, so the markup and the
    // document always share one encoding and utf8_ matches them.
    if (markupUtf8 && utf8_)
        return {std::move(markupText), std::move(documentText)};
    utf8_ = false;
    return {QString::fromLatin1(markup.data(), static_cast<qsizetype>(markup.size())),
            QString::fromLatin1(document.data(), static_cast<qsizetype>(document.size()))};
}

std::string TextCodec::Encode(const QString& text) const
{
    // Encode follows whichever decode ran last, so it should come after DecodeDocument or
    // DecodePage for the same page.
    const QByteArray bytes = utf8_ ? text.toUtf8() : text.toLatin1();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace fotorake
