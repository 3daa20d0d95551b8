#include "ui/viewer/wallpaper_command.h"

#include <system_error>

#include "picture/bmp_writer.h"
#include "picture/picture_decoder.h"
#include "platform/app_paths.h"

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
    PictureDecoder decoder;
    DecodedPicture picture;
    if (decoder.DecodeFile(picturePath.toStdString(), {}, picture) != DecodeResult::Ok)
        return WallpaperOutcome::NothingShown; // the preview shows nothing for a picture it cannot decode
    std::error_code error;
    std::filesystem::create_directories(bitmapFile.parent_path(), error);
    if (!WriteBmpFile(picture.bitmap, bitmapFile))
        return WallpaperOutcome::BitmapNotWritten;
    return desktop.Show(mode, bitmapFile);
}
