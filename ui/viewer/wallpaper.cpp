/*
 * Sets the desktop wallpaper through gsettings or xfconf-query, choosing which one in the
 * constructor from the session's desktop list. Before the first change, Show reads the current
 * values, stores them in the WALLPAPER section of the settings store and flushes them. Only then
 * does it write the new ones. Kept tells whether such a saved set exists, so repeated Show calls
 * keep the original values. Restore writes the saved values back with whichever tool saved them,
 * then erases them through Forget.
 */
#include "ui/viewer/wallpaper.h"

#include <QCoreApplication>
#include <QUrl>

#include "platform/settings_store.h"

namespace fotorake
{

namespace
{
const QString kGsettings = QStringLiteral("gsettings");
const QString kGnomeSchema = QStringLiteral("org.gnome.desktop.background");
const QString kXfconf = QStringLiteral("xfconf-query");
const QString kXfceChannel = QStringLiteral("xfce4-desktop");
const QString kLastImage = QStringLiteral("/last-image");
const QString kImageStyle = QStringLiteral("/image-style");
const char* const kSection = "WALLPAPER";

// Sessions whose wallpaper is org.gnome.desktop.background's.
const QStringList kGnomeBackgroundDesktops = {QStringLiteral("GNOME"),           QStringLiteral("GNOME-Classic"),
                                              QStringLiteral("GNOME-Flashback"), QStringLiteral("Unity"),
                                              QStringLiteral("ubuntu"),          QStringLiteral("Budgie"),
                                              QStringLiteral("Pantheon")};

// A text in GVariant's notation, which gsettings parses its values from.
QString GVariantString(const QString& text)
{
    // Backslashes are doubled before quotes are escaped, so that the backslashes added for quotes
    // are not doubled in turn. For example, it's becomes 'it\'s'.
    QString quoted = text;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString Trimmed(const QString& output)
{
    QString value = output;
    // Only trailing newlines are removed; other whitespace stays. For example, "a\n\n" becomes
    // "a".
    while (value.endsWith(QLatin1Char('\n')))
        value.chop(1);
    return value;
}

std::string Key(const char* prefix, int index)
{
    // Example: prefix "NAME" with index 3 gives "NAME3".
    return prefix + std::to_string(index);
}
} // namespace

QString WallpaperMessage(WallpaperOutcome outcome)
{
    switch (outcome)
    {
    case WallpaperOutcome::BitmapNotWritten:
        return QCoreApplication::translate("Wallpaper", "Can't create wallpaper bitmap file.");
    case WallpaperOutcome::UnsupportedDesktop:
        return QCoreApplication::translate("Wallpaper", "Can't set wallpaper,this desktop is not supported.");
    case WallpaperOutcome::CommandFailed:
        return QCoreApplication::translate("Wallpaper", "Can't set wallpaper.");
    case WallpaperOutcome::Done:
    // These outcomes need no message, so they give an empty text.
    case WallpaperOutcome::NothingShown:
        break;
    }
    return {};
}

DesktopWallpaper::DesktopWallpaper(SettingsStore& settings, ProcessRunner processes, QString currentDesktop)
    : settings_(settings), processes_(std::move(processes)), desktop_(Desktop::Unsupported)
{
    // The first recognised entry decides, matched without regard to case. For example,
    // "ubuntu:GNOME" stops at "ubuntu" as Gnome. With no match, the desktop stays unsupported.
    for (const QString& name : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts))
    {
        if (name.compare(QStringLiteral("XFCE"), Qt::CaseInsensitive) == 0)
            desktop_ = Desktop::Xfce;
        else if (kGnomeBackgroundDesktops.contains(name, Qt::CaseInsensitive))
            desktop_ = Desktop::Gnome;
        if (desktop_ != Desktop::Unsupported)
            break;
    }
}

WallpaperOutcome DesktopWallpaper::Show(WallpaperMode mode, const std::filesystem::path& bitmapFile)
{
    const QString path = QString::fromStdString(bitmapFile.string());
    switch (desktop_)
    {
    case Desktop::Gnome:
        // GNOME takes a fully encoded file URI, while XFCE takes the plain path.
        return ShowOnGnome(mode, QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    case Desktop::Xfce:
        return ShowOnXfce(mode, path);
    case Desktop::Unsupported:
        break;
    }
    return WallpaperOutcome::UnsupportedDesktop;
}

WallpaperOutcome DesktopWallpaper::ShowOnGnome(WallpaperMode mode, const QString& uri)
{
    QString keys;
    if (!Run(kGsettings, {QStringLiteral("list-keys"), kGnomeSchema}, &keys))
        return WallpaperOutcome::CommandFailed;
    QStringList uriKeys = {QStringLiteral("picture-uri")};
    // The dark-style key is set too, but only when the schema lists it as a whole line.
    if (keys.split(QLatin1Char('\n')).contains(QStringLiteral("picture-uri-dark")))
        uriKeys.append(QStringLiteral("picture-uri-dark"));
    const QString optionsKey = QStringLiteral("picture-options");
    // Values are saved only when none are kept yet, so a second Show never overwrites the original
    // wallpaper with this program's own.
    if (!Kept())
    {
        std::vector<Setting> before;
        for (const QString& key : uriKeys + QStringList{optionsKey})
        {
            QString value;
            // A failed read aborts before anything on the desktop has changed.
            if (!Run(kGsettings, {QStringLiteral("get"), kGnomeSchema, key}, &value))
                return WallpaperOutcome::CommandFailed;
            // The values keep gsettings' printed notation, which Restore hands back to set
            // unchanged.
            before.push_back({key, Trimmed(value)});
        }
        if (!Keep(Desktop::Gnome, before))
            return WallpaperOutcome::CommandFailed;
    }
    for (const QString& key : uriKeys)
    {
        // A failure partway through leaves earlier keys changed, but the saved values are already
        // on disk for Restore.
        if (!Run(kGsettings, {QStringLiteral("set"), kGnomeSchema, key, GVariantString(uri)}))
            return WallpaperOutcome::CommandFailed;
    }
    // gsettings parses these values as GVariant strings, hence the inner quotes.
    const QString options = mode == WallpaperMode::Tiled ? QStringLiteral("'wallpaper'") : QStringLiteral("'centered'");
    if (!Run(kGsettings, {QStringLiteral("set"), kGnomeSchema, optionsKey, options}))
        return WallpaperOutcome::CommandFailed;
    return WallpaperOutcome::Done;
}

WallpaperOutcome DesktopWallpaper::ShowOnXfce(WallpaperMode mode, const QString& path)
{
    QString listing;
    if (!Run(kXfconf, {QStringLiteral("-c"), kXfceChannel, QStringLiteral("-l")}, &listing))
        return WallpaperOutcome::CommandFailed;
    QStringList images; // one per monitor and workspace
    for (const QString& property : listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    {
        if (property.endsWith(kLastImage))
            images.append(property);
    }
    // With no image property listed, there is nothing to set, and the call counts as a failure.
    if (images.isEmpty())
        return WallpaperOutcome::CommandFailed;
    // Example: "/a/b/last-image" becomes "/a/b/image-style".
    const auto styleOf = [](const QString& image) { return image.chopped(kLastImage.size()) + kImageStyle; };
    if (!Kept())
    {
        std::vector<Setting> before;
        for (const QString& image : images)
        {
            QString value;
            if (!Run(kXfconf, {QStringLiteral("-c"), kXfceChannel, QStringLiteral("-p"), image}, &value))
                return WallpaperOutcome::CommandFailed;
            before.push_back({image, Trimmed(value)});
            // A property that was never set reads as a failure: it is removed again on Restore.
            QString style;
            const bool hasStyle =
                Run(kXfconf, {QStringLiteral("-c"), kXfceChannel, QStringLiteral("-p"), styleOf(image)}, &style);
            // A missing style is saved as a name with no value, which Keep writes without a VALUE
            // key.
            before.push_back({styleOf(image), hasStyle ? std::optional(Trimmed(style)) : std::nullopt});
        }
        if (!Keep(Desktop::Xfce, before))
            return WallpaperOutcome::CommandFailed;
    }
    // xfdesktop 4.12 and later: 1 centred, 2 tiled.
    const QString style = mode == WallpaperMode::Tiled ? QStringLiteral("2") : QStringLiteral("1");
    for (const QString& image : images)
    {
        // -n with -t int creates the style property when it does not exist yet.
        if (!Run(kXfconf,
                 {QStringLiteral("-c"), kXfceChannel, QStringLiteral("-p"), image, QStringLiteral("-s"), path}) ||
            !Run(kXfconf,
                 {QStringLiteral("-c"), kXfceChannel, QStringLiteral("-p"), styleOf(image), QStringLiteral("-n"),
                  QStringLiteral("-t"), QStringLiteral("int"), QStringLiteral("-s"), style}))
            return WallpaperOutcome::CommandFailed;
    }
    return WallpaperOutcome::Done;
}

WallpaperOutcome DesktopWallpaper::Restore()
{
    if (!Kept())
        return WallpaperOutcome::Done;
    // The saved DESKTOP decides the tool, not the desktop detected by this instance.
    const bool xfce = settings_.GetString(kSection, "DESKTOP", "") == "XFCE";
    const auto count = static_cast<int>(settings_.GetInt(kSection, "COUNT", 0));
    for (int i = 0; i < count; ++i)
    {
        const QString name = QString::fromStdString(settings_.GetString(kSection, Key("NAME", i), ""));
        const std::optional<std::string> value = settings_.Get(kSection, Key("VALUE", i));
        bool restored = false;
        // For GNOME, a missing value counts as a failure, since nothing can be removed there.
        if (!xfce)
            restored =
                value && Run(kGsettings, {QStringLiteral("set"), kGnomeSchema, name, QString::fromStdString(*value)});
        else if (!value)
            restored =
                Run(kXfconf, {QStringLiteral("-c"), kXfceChannel, QStringLiteral("-p"), name, QStringLiteral("-r")});
        else if (name.endsWith(kImageStyle))
            restored = Run(kXfconf, {QStringLiteral("-c"), kXfceChannel, QStringLiteral("-p"), name,
                                     QStringLiteral("-n"), QStringLiteral("-t"), QStringLiteral("int"),
                                     QStringLiteral("-s"), QString::fromStdString(*value)});
        else
            restored = Run(kXfconf, {QStringLiteral("-c"), kXfceChannel, QStringLiteral("-p"), name,
                                     QStringLiteral("-s"), QString::fromStdString(*value)});
        // The first failure stops the loop and leaves the saved values in place, so a later
        // Restore can try again.
        if (!restored)
            return WallpaperOutcome::CommandFailed;
    }
    Forget();
    // A failed flush is reported as a failed command.
    return settings_.Flush() ? WallpaperOutcome::Done : WallpaperOutcome::CommandFailed;
}

void DesktopWallpaper::Forget()
{
    // COUNT is read before the loop removes it, since it says how many NAME and VALUE pairs to
    // delete.
    const auto count = static_cast<int>(settings_.GetInt(kSection, "COUNT", 0));
    for (int i = 0; i < count; ++i)
    {
        settings_.Remove(kSection, Key("NAME", i));
        settings_.Remove(kSection, Key("VALUE", i));
    }
    settings_.Remove(kSection, "COUNT");
    settings_.Remove(kSection, "DESKTOP");
}

bool DesktopWallpaper::Keep(Desktop desktop, const std::vector<Setting>& settings)
{
    settings_.Set(kSection, "DESKTOP", desktop == Desktop::Xfce ? "XFCE" : "GNOME");
    settings_.SetInt(kSection, "COUNT", static_cast<std::int64_t>(settings.size()));
    for (std::size_t i = 0; i < settings.size(); ++i)
    {
        settings_.Set(kSection, Key("NAME", static_cast<int>(i)), settings[i].name.toStdString());
        // An entry without a value gets only its NAME key; Restore reads that as "remove the
        // property".
        if (settings[i].value)
            settings_.Set(kSection, Key("VALUE", static_cast<int>(i)), settings[i].value->toStdString());
    }
    // The desktop is changed only once its old values are safe on disk.
    if (settings_.Flush())
        return true;
    // When the flush fails, the partial record is dropped, so Kept stays false and the next Show
    // saves again.
    Forget();
    return false;
}

bool DesktopWallpaper::Kept() const
{
    // The DESKTOP key alone marks a saved set; Keep writes it first and Forget removes it last.
    return settings_.Get(kSection, "DESKTOP").has_value();
}

bool DesktopWallpaper::Run(const QString& program, const QStringList& arguments, QString* output) const
{
    const ProcessResult result = processes_.run(program, arguments);
    // The output is handed back even when the command fails.
    if (output != nullptr)
        *output = result.output;
    return result.Succeeded();
}

} // namespace fotorake
