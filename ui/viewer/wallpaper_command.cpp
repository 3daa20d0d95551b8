#include "ui/viewer/wallpaper_command.h"

#include <cstdint>
#include <system_error>

#include "picture/bmp_writer.h"
#include "picture/confined_decoder.h"
#include "platform/app_paths.h"

namespace fotorake
{

namespace
{
// The bitmap file holds no transparency: transparent parts (an SVG's background, a WebP's cut-out) become
// white, as a page shows them, rather than whatever colour their invisible pixels happen to hold.
void FlattenOntoWhite(BgraBitmap& bitmap)
{
    for (int y = 0; y < bitmap.Height(); ++y)
    {
        std::uint8_t* pixel = bitmap.Row(y);
        for (int x = 0; x < bitmap.Width(); ++x, pixel += 4)
        {
            const int alpha = pixel[3];
            for (int channel = 0; channel < 3; ++channel)
                pixel[channel] = static_cast<std::uint8_t>((pixel[channel] * alpha + 255 * (255 - alpha) + 127) / 255);
            pixel[3] = 255;
        }
    }
}
} // namespace

std::filesystem::path WallpaperBitmapFile()
{
    return DataFolder() / "FRP Wallpaper.bmp";
}

WallpaperOutcome SetWallpaper(WallpaperMode mode, const QString& picturePath, DesktopWallpaper& desktop,
                              const std::filesystem::path& bitmapFile)
{
    if (mode == WallpaperMode::Restore)
        return desktop.Restore();
    if (picturePath.isEmpty())
        return WallpaperOutcome::NothingShown;
    ConfinedDecoder decoder;
    DecodedPicture picture;
    if (decoder.DecodeFile(picturePath.toStdString(), {}, picture) != DecodeResult::Ok)
        return WallpaperOutcome::NothingShown; // the preview shows nothing for a picture it cannot decode
    FlattenOntoWhite(picture.bitmap);
    std::error_code error;
    std::filesystem::create_directories(bitmapFile.parent_path(), error);
    if (!WriteBmpFile(picture.bitmap, bitmapFile))
        return WallpaperOutcome::BitmapNotWritten;
    return desktop.Show(mode, bitmapFile);
}

} // namespace fotorake
