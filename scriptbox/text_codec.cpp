#include "scriptbox/text_codec.h"

#include <QByteArray>
#include <QStringDecoder>

QString TextCodec::DecodeDocument(std::string_view bytes)
{
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(view);
    utf8_ = !decoder.hasError();
    return utf8_ ? text : QString::fromLatin1(view);
}

std::string TextCodec::Encode(const QString& text) const
{
    const QByteArray bytes = utf8_ ? text.toUtf8() : text.toLatin1();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
