#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include <QString>

#include "ui/app/process_runner.h"

namespace fotorake
{

class SettingsStore;

enum class WallpaperMode
{
    Centered = 0,
    Tiled = 1,
    Restore = 2,
};

enum class WallpaperOutcome
{
    Done,
    NothingShown, // no picture: nothing to do
    BitmapNotWritten,
    UnsupportedDesktop,
    CommandFailed,
};

// The message for an outcome; empty for those that need none.
[[nodiscard]] QString WallpaperMessage(WallpaperOutcome outcome);

// Sets the desktop wallpaper through the desktop's own settings tools: gsettings for GNOME and the
// desktops built on its background settings, xfconf-query for Xfce. Those settings outlive the session,
// so the desktop's values from before our first change are kept in section "WALLPAPER" of the settings,
// and Restore puts them back (and forgets them, so a later change keeps the user's newer choice).
class DesktopWallpaper
{
public:
    // currentDesktop: XDG_CURRENT_DESKTOP, a colon-separated list of names.
    DesktopWallpaper(SettingsStore& settings, ProcessRunner processes, QString currentDesktop);

    // Shows the bitmap file, centred or tiled.
    [[nodiscard]] WallpaperOutcome Show(WallpaperMode mode, const std::filesystem::path& bitmapFile);
    // Puts back the kept values; nothing when none were kept.
    [[nodiscard]] WallpaperOutcome Restore();

private:
    struct Setting
    {
        QString name;
        std::optional<QString> value; // none: the desktop did not have it
    };
    enum class Desktop
    {
        Unsupported,
        Gnome,
        Xfce,
    };

    [[nodiscard]] WallpaperOutcome ShowOnGnome(WallpaperMode mode, const QString& uri);
    [[nodiscard]] WallpaperOutcome ShowOnXfce(WallpaperMode mode, const QString& path);
    [[nodiscard]] bool Keep(Desktop desktop, const std::vector<Setting>& settings);
    [[nodiscard]] bool Kept() const;
    void Forget();
    [[nodiscard]] bool Run(const QString& program, const QStringList& arguments, QString* output = nullptr) const;

    SettingsStore& settings_;
    ProcessRunner processes_;
    Desktop desktop_;
};

} // namespace fotorake
