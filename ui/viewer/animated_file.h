#pragma once

#include <QString>

// True when the file's first bytes say it is an animated WebP, APNG or AVIF sequence of more than one
// frame: those go to the player, their stills to the decoder like any other picture.
[[nodiscard]] bool HeaderSaysAnimated(const QString& path);
