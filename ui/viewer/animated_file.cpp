/*
 * Reads the start of the file, up to ImageInfo's analysed byte count, and lets ImageInfo classify
 * it; an open or header failure sends the file to the still decoder.
 */
#include "ui/viewer/animated_file.h"

#include <algorithm>
#include <cstdint>

#include <QFile>

#include "picture/image_info.h"

namespace fotorake
{

bool GoesToPlayer(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(static_cast<qint64>(ImageInfo::kAnalysedBytes));
    ImageInfo info;
    // The size is clamped to the 32-bit field, so a file over 4 GiB reads as UINT32_MAX bytes
    // instead of wrapping.
    info.fileSize = static_cast<std::uint32_t>(std::min<qint64>(file.size(), UINT32_MAX));
    if (info.AnalyseHeader("", reinterpret_cast<const unsigned char*>(head.constData()),
                           static_cast<std::size_t>(head.size())) != 0)
        return false;
    if (path.endsWith(QStringLiteral(".gif"), Qt::CaseSensitive))
        return info.type == IMG_GIF;
    return (info.type == IMG_WEBP || info.type == IMG_APNG || info.type == IMG_AVIF) && info.frames > 1;
}

} // namespace fotorake
