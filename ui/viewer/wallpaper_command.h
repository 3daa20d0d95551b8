#pragma once

#include <filesystem>

#include <QString>

#include "ui/viewer/wallpaper.h"

namespace fotorake
{

// The bitmap that the desktop is pointed at: "FRP Wallpaper.bmp" in the program's data folder.
[[nodiscard]] std::filesystem::path WallpaperBitmapFile();

// The wallpaper commands on the picture shown: it is decoded at full size (an animation's first frame, an SVG
// rendered at its own size), written as the bitmap file, which every desktop reads whatever the picture's
// kind, and handed to the desktop. Without a picture shown only Restore does anything.
[[nodiscard]] WallpaperOutcome SetWallpaper(WallpaperMode mode, const QString& picturePath, DesktopWallpaper& desktop,
                                            const std::filesystem::path& bitmapFile);

} // namespace fotorake
