/*
 * Builds fake desktop-settings programs for the tests and reads back what they were called with.
 * `FakeDesktop`'s constructor writes two shell scripts into a temporary bin folder placed first on
 * PATH, and each script appends one log line per call. `Calls` reads that log through `ReadLines`,
 * and `Gsettings` formats a line in the same form for comparison.
 */
#include "tests/ui/fake_desktop.h"

#include <cstdlib>

#include <QFile>

namespace fotorake
{

void WriteText(const std::filesystem::path& file, const std::string& text, bool executable)
{
    QFile out(QString::fromStdString(file.string()));
    // A failed open or short write stops the whole run with `qFatal`, so a test never runs against
    // a half-written script.
    if (!out.open(QIODevice::WriteOnly) || out.write(text.data(), static_cast<qint64>(text.size())) < 0)
        qFatal("cannot write %s", file.c_str());
    out.close();
    // The file is closed first so the written data is complete before the owner's execute bit is
    // added.
    if (executable)
        out.setPermissions(out.permissions() | QFileDevice::ExeOwner);
}

QStringList ReadLines(const std::filesystem::path& file)
{
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    // Empty lines are dropped, so the log's trailing newline adds no empty entry.
    return QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

FakeDesktop::FakeDesktop(const TempDir& dir, const char* desktop)
    : log(dir / "calls.log"), bin(dir / "bin"), path("PATH", bin.string() + ":" + std::getenv("PATH")),
      logVariable("FAKE_LOG", log.string()), data("XDG_DATA_HOME", (dir / "data").string()),
      currentDesktop("XDG_CURRENT_DESKTOP", desktop)
{
    std::filesystem::create_directories(bin);
    // Each call writes the script's own name, then every argument as " [arg]", then a newline, for
    // example "gsettings [get] [schema] [key]".
    const std::string logCall = "printf '%s' \"$(basename \"$0\")\" >> \"$FAKE_LOG\"\n"
                                "for a in \"$@\"; do printf ' [%s]' \"$a\" >> \"$FAKE_LOG\"; done\n"
                                "echo >> \"$FAKE_LOG\"\n";
    // `list-keys` adds picture-uri-dark only when FAKE_DARK is non-empty, and `get` echoes its
    // third argument, the key, wrapped as 'old-KEY'.
    WriteText(bin / "gsettings",
              "#!/bin/sh\n" + logCall +
                  "[ \"$1\" = \"$FAKE_FAIL\" ] && exit 1\n"
                  "case \"$1\" in\n"
                  "list-keys) printf 'picture-options\\npicture-uri\\n'; [ -n \"$FAKE_DARK\" ] && echo "
                  "picture-uri-dark;;\n"
                  "get) echo \"'old-$3'\";;\n"
                  "esac\nexit 0\n",
              true);
    // `-l` as the third argument lists properties, including monitor B's last-image and a bare
    // /last-image-shown. A four-argument read echoes "old:PROPERTY", except monitor B's
    // image-style, which exits 1.
    WriteText(bin / "xfconf-query",
              "#!/bin/sh\n" + logCall +
                  "B=/backdrop/screen0/monitorB/workspace0\n"
                  "if [ \"$3\" = -l ]; then\n"
                  "  printf '/backdrop/screen0/monitorA/workspace0/image-style\\n"
                  "/backdrop/screen0/monitorA/workspace0/last-image\\n%s/last-image\\n/last-image-shown\\n' $B\n"
                  "elif [ $# -eq 4 ]; then\n"
                  "  [ \"$4\" = $B/image-style ] && { echo 'Property does not exist' >&2; exit 1; }\n"
                  "  echo \"old:$4\"\n"
                  "fi\nexit 0\n",
              true);
}

QString Gsettings(const QString& verb, const QString& key, const QString& value)
{
    // `Gsettings("set", "picture-uri", "x")` gives "gsettings [set] [org.gnome.desktop.background]
    // [picture-uri] [x]", and an empty value leaves off the last bracket.
    QString call = QStringLiteral("gsettings [%1] [org.gnome.desktop.background] [%2]").arg(verb, key);
    return value.isEmpty() ? call : call + QStringLiteral(" [%1]").arg(value);
}

} // namespace fotorake
