#pragma once

#include <QString>

namespace fotorake
{

// Whether the preview plays the file rather than decoding it as a still: a GIF named ".gif" in lower case,
// still or not, and a file whose first bytes say it is an animated WebP, APNG or AVIF sequence of more
// than one frame (their stills go to the decoder like any other picture).
[[nodiscard]] bool GoesToPlayer(const QString& path);

} // namespace fotorake
