/*
 * Drives the picture commands of a started main window: opening or editing the shown picture
 * through the desktop, toggling the full-screen viewer, and setting or restoring the desktop
 * wallpaper. PictureFrame starts a frame on a small PNG of known pixels and triggers commands only
 * after checking they are enabled. FakeDesktop records each command-line call as a string so a
 * test can compare the exact sequence, and variables set through ScopedEnvironment change what the
 * fake reports. Wallpaper commands write the picture as a bitmap under the fixture's data folder
 * and keep the desktop's earlier values until Restore puts them back once.
 */
#include <vector>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include "picture/picture_decoder.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_pictures.h"
#include "tests/ui/fake_desktop.h"
#include "tests/ui/frame_fixture.h"
#include "ui/main/main_window.h"
#include "ui/viewer/full_screen_viewer.h"
#include "ui/viewer/preview_pane.h"

using namespace fotorake;

namespace
{
// Short names for the commands under test, used with PictureFrame::Run and Action.
constexpr Command kView = Command::ViewPicture;
constexpr Command kClose = Command::CloseViewer;
constexpr Command kShellOpen = Command::ShellOpen;
constexpr Command kShellEdit = Command::ShellEdit;
constexpr Command kCentered = Command::WallpaperCentered;
constexpr Command kTiled = Command::WallpaperTiled;
constexpr Command kRestore = Command::WallpaperRestore;

// Builds the string the fake records for one xfconf-query call, each argument in brackets after
// the fixed channel: Xfconf("-p /x -s 1") gives "xfconf-query [-c] [xfce4-desktop] [-p] [/x] [-s]
// [1]". Splitting is on single spaces, so an argument holding a space must be appended separately.
QString Xfconf(const QString& arguments)
{
    QString call = QStringLiteral("xfconf-query [-c] [xfce4-desktop]");
    for (const QString& argument : arguments.split(QLatin1Char(' ')))
        call += QStringLiteral(" [%1]").arg(argument);
    return call;
}

// The frame showing a picture of known pixels; the commands are enabled once the frame has seen it.
struct PictureFrame
{
    PictureFrame()
    {
        // A 7 by 5 picture, the size the viewer test later expects; its file name holds a space,
        // which every command must carry intact.
        const TestPicture picture = MakePng(7, 5, 2, 8);
        expected = picture.expected;
        WriteText(fixture.dir / "shown picture.png", picture.bytes);
        MainWindow& frame = fixture.Start();
        frame.SetShownPicture(QString::fromStdString((fixture.dir / "shown picture.png").string()));
        // Processing events lets the frame take in the shown picture, which is what enables the
        // picture commands.
        QApplication::processEvents();
    }
    void Run(Command command)
    {
        QAction* action = fixture.frame->Action(command);
        // Checking enabled first makes a test fail at a disabled command instead of triggering one
        // that does nothing.
        QVERIFY(action->isEnabled());
        action->trigger();
    }
    [[nodiscard]] std::filesystem::path Bitmap() const
    {
        // Where the wallpaper commands write their bitmap; tests read it back, and one blocks it
        // by putting a file where its folder goes.
        return fixture.dir / "data" / "Fotorake" / "FRP Wallpaper.bmp";
    }
    [[nodiscard]] QString BitmapUri() const
    {
        // The URI is fully encoded and wrapped in single quotes, the form the expected gsettings
        // calls carry and the form gsettings get prints for a string.
        return QLatin1Char('\'') +
               QUrl::fromLocalFile(QString::fromStdString(Bitmap().string())).toString(QUrl::FullyEncoded) +
               QLatin1Char('\'');
    }

    FrameFixture fixture;
    // The PNG's decoded pixels, compared with the bitmap the wallpaper commands write.
    BgraBitmap expected;
};

QString RealGsettingsGet(const QString& key)
{
    // Runs the real gsettings and waits for it, returning the trimmed output, for example
    // 'centered' with the quotes gsettings prints around strings.
    QProcess process;
    process.start(QStringLiteral("gsettings"),
                  {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.background"), key});
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}
} // namespace

class DesktopActionsTest final : public QObject
{
    Q_OBJECT

private slots:
    void ShellOpenHandsTheFileUrlToTheOpener()
    {
        PictureFrame shown;
        shown.Run(kShellOpen);
        // The fixture collects URLs instead of opening them; the space in the file name appears as
        // %20.
        QCOMPARE(shown.fixture.openedUrls.size(), 1u);
        QCOMPARE(shown.fixture.openedUrls[0].toString(QUrl::FullyEncoded),
                 QStringLiteral("file://%1")
                     .arg(QString::fromStdString((shown.fixture.dir / "shown%20picture.png").string())));
    }

    void ShellEditGivesTheViewerThePathAsOneArgumentAndRunsNothingElse()
    {
        PictureFrame shown;
        const TempDir& dir = shown.fixture.dir;
        std::filesystem::create_directories(dir / "my tools");
        // The script writes its argument count, then each argument on its own line, to a temporary
        // file and renames it, so the wait below sees only a complete .args file.
        WriteText(dir / "my tools" / "fake editor",
                  "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n", true);
        // The name holds double quotes, an apostrophe and $(touch x); if it went through a shell,
        // a file named x would appear in one of the folders checked below.
        const std::filesystem::path hostile = dir / "it's \"a\" $(touch x) pic.gif";
        WriteText(hostile, MakeGif(2, 2).bytes);
        shown.fixture.frame->SetShownPicture(QString::fromStdString(hostile.string()));
        // The viewer line quotes a path with a space and adds its own flag; the picture path is
        // expected as one more argument after it.
        shown.fixture.options.externalViewer = "\"" + (dir / "my tools" / "fake editor").string() + "\" --read-only";
        shown.Run(kShellEdit);
        const auto args = dir / "my tools" / "fake editor.args";
        QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(args), 10000);
        // "2" is the count: --read-only, then the full picture path as one argument, not split at
        // its spaces or quotes.
        QCOMPARE(ReadLines(args), (QStringList{QStringLiteral("2"), QStringLiteral("--read-only"),
                                               QString::fromStdString(hostile.string())}));
        QVERIFY(!QFile::exists(QStringLiteral("x")));
        QVERIFY(!std::filesystem::exists(dir / "x"));
        QVERIFY(!std::filesystem::exists(dir / "my tools" / "x"));
        // A working editor means no URL goes to the opener.
        QVERIFY(shown.fixture.openedUrls.empty());

        // No viewer, or one that does not start: the picture is opened instead.
        for (const char* viewer : {"", "/no/such/editor --flag"})
        {
            // An empty viewer line and one whose program does not exist each fall back to opening
            // the picture, giving two URLs in all.
            shown.fixture.options.externalViewer = viewer;
            shown.Run(kShellEdit);
        }
        QCOMPARE(shown.fixture.openedUrls.size(), 2u);
        // The fallback URL is the plain local file URL of the shown picture.
        QCOMPARE(shown.fixture.openedUrls[1], QUrl::fromLocalFile(QString::fromStdString(hostile.string())));
    }

    void ViewAndCloseToggleTheViewerOnThePreviewsPicture()
    {
        PictureFrame shown;
        MainWindow& frame = *shown.fixture.frame;
        // View shows the preview's picture, so the preview is loaded and its background jobs
        // awaited before the command runs.
        frame.Preview()->ShowPicture(QString::fromStdString((shown.fixture.dir / "shown picture.png").string()),
                                     nullptr);
        frame.Preview()->WaitForJobs();
        QApplication::processEvents();
        shown.Run(kView);
        QVERIFY(frame.Viewer()->FullScreenOn());
        // 7 by 5 is the PNG's own size.
        QCOMPARE(frame.Viewer()->DrawnSize(), QSize(7, 5));
        shown.Run(kClose);
        QVERIFY(!frame.Viewer()->FullScreenOn());
        // Closing leaves full screen and also hides the viewer widget.
        QVERIFY(frame.Viewer()->isHidden());
    }

    void GnomeCenteredTiledAndRestoreMakeTheExactCalls()
    {
        PictureFrame shown;
        // The fake stands in for the desktop named by the string; the expected sequence starts
        // with its key listing, then each get, then each set.
        FakeDesktop fake(shown.fixture.dir, "ubuntu:GNOME");
        // With FAKE_DARK set the sequence also reads picture-uri-dark and sets it to the same URI;
        // the test without it expects no dark key.
        ScopedEnvironment dark("FAKE_DARK", "1");
        shown.Run(kCentered);
        QCOMPARE(fake.Calls(),
                 (QStringList{QStringLiteral("gsettings [list-keys] [org.gnome.desktop.background]"),
                              Gsettings("get", "picture-uri"), Gsettings("get", "picture-uri-dark"),
                              Gsettings("get", "picture-options"), Gsettings("set", "picture-uri", shown.BitmapUri()),
                              Gsettings("set", "picture-uri-dark", shown.BitmapUri()),
                              Gsettings("set", "picture-options", "'centered'")}));
        // An empty message list means every call succeeded.
        QVERIFY(shown.fixture.prompter.messages.empty());
        PictureDecoder decoder;
        DecodedPicture written;
        QCOMPARE(decoder.DecodeFile(shown.Bitmap(), {}, written), DecodeResult::Ok);
        // The bitmap on disk decodes to exactly the PNG's pixels.
        QVERIFY(written.bitmap == shown.expected);

        // The values from before the first change are kept; a second change does not replace them.
        fake.ClearCalls();
        // Only the key listing and the three sets appear; tiled sends 'wallpaper' as the option
        // value.
        shown.Run(kTiled);
        QCOMPARE(fake.Calls(), (QStringList{QStringLiteral("gsettings [list-keys] [org.gnome.desktop.background]"),
                                            Gsettings("set", "picture-uri", shown.BitmapUri()),
                                            Gsettings("set", "picture-uri-dark", shown.BitmapUri()),
                                            Gsettings("set", "picture-options", "'wallpaper'")}));
        fake.ClearCalls();
        shown.Run(kRestore);
        // Restore sets back the values the fake returned for the gets, in the order they were
        // read.
        QCOMPARE(fake.Calls(), (QStringList{Gsettings("set", "picture-uri", "'old-picture-uri'"),
                                            Gsettings("set", "picture-uri-dark", "'old-picture-uri-dark'"),
                                            Gsettings("set", "picture-options", "'old-picture-options'")}));
        // Restored once, forgotten: a second Restore has nothing to put back.
        fake.ClearCalls();
        shown.Run(kRestore);
        QVERIFY(fake.Calls().isEmpty());
        QVERIFY(shown.fixture.prompter.messages.empty());
    }

    // Today's kinds become the same bitmap file, which any reader opens (Qt's own BMP reader stands in for
    // the desktop's); transparent parts are white, an animation gives its first frame.
    void TodaysKindsAreHandedOverAsABitmapTheDesktopReads()
    {
        // Frame 0 is red and frame 1 green, so a red pixel in the bitmap shows the first frame was
        // used.
        BgraBitmap red;
        red.Reset(6, 4);
        red.Fill(220, 30, 30, 255);
        BgraBitmap green = red;
        green.Fill(30, 200, 40, 255);
        std::vector<AnimationTestFrame> frames(2);
        frames[0].pixels = red;
        frames[1].pixels = green;
        struct Case
        {
            const char* name;
            std::string bytes;
            QPoint opaque; // shows red
            QPoint clear;  // transparent in the file; none when (-1, -1)
        };
        // The SVG paints only its left 3 of 6 columns red; nothing is drawn on the right half, so
        // it is transparent.
        const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='6' height='4'>"
                                "<rect width='3' height='4' fill='#dc1e1e'/></svg>";
        // Each case gives the file name, its bytes, a point expected red and a point expected
        // white, or (-1, -1) when no white point is checked.
        const Case cases[] = {
            {"p.svg", svg, {1, 1}, {5, 1}},
            {"p.webp", MakeAnimatedWebp(frames, 0), {1, 1}, {-1, -1}},
            {"p.png", MakeApng(6, 4, frames, 0), {1, 1}, {-1, -1}},
            {"p.avif", MakeAvifSequence(frames), {1, 1}, {-1, -1}},
        };
        for (const Case& c : cases)
        {
            // A new fixture per case keeps each bitmap and its recorded calls apart.
            FrameFixture fixture;
            FakeDesktop fake(fixture.dir, "GNOME");
            WriteText(fixture.dir / c.name, c.bytes);
            MainWindow& frame = fixture.Start();
            frame.SetShownPicture(QString::fromStdString((fixture.dir / c.name).string()));
            QApplication::processEvents();
            // Triggered directly, without Run's enabled check.
            frame.Action(kCentered)->trigger();
            QVERIFY2(fixture.prompter.messages.empty(), c.name);
            const std::filesystem::path bitmap = fixture.dir / "data" / "Fotorake" / "FRP Wallpaper.bmp";
            const QString uri =
                QUrl::fromLocalFile(QString::fromStdString(bitmap.string())).toString(QUrl::FullyEncoded);
            QVERIFY2(
                fake.Calls().contains(Gsettings("set", "picture-uri", QLatin1Char('\'') + uri + QLatin1Char('\''))),
                c.name);
            const QImage handed(QString::fromStdString(bitmap.string()), "BMP");
            // Every kind keeps its 6 by 4 size in the bitmap.
            QCOMPARE(handed.size(), QSize(6, 4));
            const QRgb shown = handed.pixel(c.opaque);
            // Each channel must lie within 8 of (220, 30, 30), leaving room for lossy decoding.
            QVERIFY2(qAbs(qRed(shown) - 220) <= 8 && qAbs(qGreen(shown) - 30) <= 8 && qAbs(qBlue(shown) - 30) <= 8,
                     c.name);
            if (c.clear.x() >= 0)
                QCOMPARE(handed.pixel(c.clear), qRgb(255, 255, 255));
        }
    }

    void GnomeWithoutADarkPictureSetsOnlyTheOneUri()
    {
        PictureFrame shown;
        FakeDesktop fake(shown.fixture.dir, "GNOME");
        shown.Run(kTiled);
        // Without FAKE_DARK only picture-uri and picture-options are read and set.
        QCOMPARE(fake.Calls(), (QStringList{QStringLiteral("gsettings [list-keys] [org.gnome.desktop.background]"),
                                            Gsettings("get", "picture-uri"), Gsettings("get", "picture-options"),
                                            Gsettings("set", "picture-uri", shown.BitmapUri()),
                                            Gsettings("set", "picture-options", "'wallpaper'")}));
    }

    void XfceSetsEveryMonitorAndRestoresOrRemovesItsStyle()
    {
        PictureFrame shown;
        // The fake XFCE lists properties for two monitors, A and B; each gets its image and style
        // read before anything is set.
        FakeDesktop fake(shown.fixture.dir, "XFCE");
        shown.Run(kCentered);
        const QString a = QStringLiteral("/backdrop/screen0/monitorA/workspace0");
        const QString b = QStringLiteral("/backdrop/screen0/monitorB/workspace0");
        const QString bitmap = QString::fromStdString(shown.Bitmap().string());
        // Xfconf("-l") is the listing call, first in the sequence.
        QStringList expected = {Xfconf("-l")};
        for (const QString& monitor : {a, b})
            expected << Xfconf("-p " + monitor + "/last-image") << Xfconf("-p " + monitor + "/image-style");
        QStringList sets;
        for (const QString& monitor : {a, b})
            sets << Xfconf("-p " + monitor + "/last-image -s").append(QStringLiteral(" [%1]").arg(bitmap))
                 << Xfconf("-p " + monitor + "/image-style -n -t int -s 1");
        QCOMPARE(fake.Calls(), expected + sets);

        fake.ClearCalls();
        shown.Run(kRestore);
        QCOMPARE(fake.Calls(), (QStringList{Xfconf("-p " + a + "/last-image -s old:" + a + "/last-image"),
                                            Xfconf("-p " + a + "/image-style -n -t int -s old:" + a + "/image-style"),
                                            Xfconf("-p " + b + "/last-image -s old:" + b + "/last-image"),
                                            Xfconf("-p " + b + "/image-style -r")}));
        QVERIFY(shown.fixture.prompter.messages.empty());
    }

    void FailuresAndOtherDesktopsGiveTheirMessages()
    {
        PictureFrame shown;
        {
            // On KDE no call is made, and the unsupported-desktop message is shown.
            FakeDesktop fake(shown.fixture.dir, "KDE");
            shown.Run(kCentered);
            QVERIFY(fake.Calls().isEmpty());
        }
        {
            FakeDesktop fake(shown.fixture.dir, "GNOME");
            // With FAKE_FAIL=set the GNOME attempt brings the general failure message.
            ScopedEnvironment fail("FAKE_FAIL", "set");
            shown.Run(kCentered);
        }
        // Messages accumulate in the prompter across both blocks, in the order shown.
        QCOMPARE(
            shown.fixture.prompter.messages,
            (std::vector<std::string>{"Can't set wallpaper,this desktop is not supported.", "Can't set wallpaper."}));

        // A bitmap that cannot be written changes nothing on the desktop.
        shown.fixture.prompter.messages.clear();
        FakeDesktop fake(shown.fixture.dir, "GNOME");
        fake.ClearCalls();
        // Replacing the bitmap's folder with a plain file makes writing the bitmap fail.
        std::filesystem::remove_all(shown.Bitmap().parent_path());
        WriteText(shown.Bitmap().parent_path(), "a file where the folder should be");
        shown.Run(kCentered);
        QCOMPARE(shown.fixture.prompter.messages, std::vector<std::string>{"Can't create wallpaper bitmap file."});
        // Not even the key listing runs, so the bitmap is written before any desktop call.
        QVERIFY(fake.Calls().isEmpty());
    }

    void WithoutAPictureTheWallpaperCommandsDoNothing()
    {
        PictureFrame shown;
        FakeDesktop fake(shown.fixture.dir, "GNOME");
        // An empty path clears the shown picture; processing events lets the frame disable the
        // picture commands.
        shown.fixture.frame->SetShownPicture({});
        QApplication::processEvents();
        for (const Command command : {kCentered, kTiled})
        {
            QVERIFY(!shown.fixture.frame->Action(command)->isEnabled());
            // Triggering the disabled actions anyway must have no effect.
            shown.fixture.frame->Action(command)->trigger();
        }
        shown.Run(kRestore); // nothing was kept
        QVERIFY(fake.Calls().isEmpty());
        // No bitmap was written either.
        QVERIFY(!std::filesystem::exists(shown.Bitmap()));
        QVERIFY(shown.fixture.prompter.messages.empty());
    }

    void RealGsettingsShowsOurPictureAndRestoreBringsBackTheOldOne()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty())
            QSKIP("gsettings is not installed (scripts/install-deps adds it)");
        PictureFrame shown;
        // The keyfile backend with private XDG folders keeps these real gsettings calls inside the
        // fixture's directory, away from the session's own settings.
        ScopedEnvironment backend("GSETTINGS_BACKEND", "keyfile");
        ScopedEnvironment config("XDG_CONFIG_HOME", (shown.fixture.dir / "config").string());
        ScopedEnvironment data("XDG_DATA_HOME", (shown.fixture.dir / "data").string());
        ScopedEnvironment desktop("XDG_CURRENT_DESKTOP", "GNOME");
        // Seeds a known earlier picture before the command runs.
        QCOMPARE(QProcess::execute(QStringLiteral("gsettings"),
                                   {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.background"),
                                    QStringLiteral("picture-uri"), QStringLiteral("file:///usr/share/before.png")}),
                 0);
        shown.Run(kCentered);
        QVERIFY(shown.fixture.prompter.messages.empty());
        QCOMPARE(RealGsettingsGet(QStringLiteral("picture-uri")), shown.BitmapUri());
        QCOMPARE(RealGsettingsGet(QStringLiteral("picture-options")), QStringLiteral("'centered'"));
        shown.Run(kRestore);
        QCOMPARE(RealGsettingsGet(QStringLiteral("picture-uri")), QStringLiteral("'file:///usr/share/before.png'"));
        // picture-options was never set here, so the value read before the change and put back is
        // the schema's default, 'zoom'.
        QCOMPARE(RealGsettingsGet(QStringLiteral("picture-options")), QStringLiteral("'zoom'"));
    }
};

QTEST_MAIN(DesktopActionsTest)
#include "desktop_actions_test.moc"
