/*
 * Drives a main window built by FrameFixture through several screens and saves a screenshot of
 * each. Along the way it checks that each picture actually reached the preview or the player. Test
 * pictures are generated in memory, written into the fixture's temporary folder and handed to the
 * preview pane, whose background jobs are waited for before every shot. The order matters: the
 * animated picture must be playing before the viewer opens. The viewer is closed again before the
 * Properties dialog, the profile editor and the Report are brought forward one after another.
 */
#include <filesystem>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QTabWidget>
#include <QTest>

#include "engine/run_counters.h"
#include "library/library_context.h"
#include "model/picture_record.h"
#include "platform/progress.h"
#include "platform/text_field.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pictures.h"
#include "tests/ui/frame_fixture.h"
#include "tests/ui/screenshots.h"
#include "tests/ui/test_files.h"
#include "ui/dialogs/picture_properties_dialog.h"
#include "ui/main/main_window.h"
#include "ui/project/project_panel.h"
#include "ui/run/report_view.h"
#include "ui/viewer/full_screen_viewer.h"
#include "ui/viewer/preview_pane.h"

using namespace fotorake;

namespace
{
// build/screenshots/27-<screen>.png.
void Shoot(QWidget* window, const QString& screen)
{
    ShootWindow(window, QStringLiteral("27-") + screen);
}

// Waits for the pane's jobs and then processes events, so the decoded picture is painted before a
// screenshot is taken; without the wait a shot could catch the previous picture.
void ShowInPane(MainWindow& frame, const QString& path)
{
    frame.Preview()->ShowPicture(path, nullptr);
    frame.Preview()->WaitForJobs();
    QApplication::processEvents();
}

// Three frames of a sunset: the sky darkens and the sun sinks.
std::vector<AnimationTestFrame> Sunset()
{
    std::vector<AnimationTestFrame> frames(3);
    for (int i = 0; i < 3; ++i)
    {
        BgraBitmap& pixels = frames[static_cast<std::size_t>(i)].pixels;
        pixels.Reset(160, 120);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
            {
                // Each frame is 160 x 120 and shows for 400 ms. For frame i the sun is a disc of
                // radius 20 (squared distance under 400) centred at (80, 40 + 20i), so it sits at
                // y 40, 60 and 80. The sky's first two channels fall per frame (200, 150, 100 and
                // 120, 90, 60), while the third grows with the row as 60 + y, reaching 179 on the
                // last row and so staying within a byte.
                const int dx = x - 80;
                const int dy = y - (40 + 20 * i);
                const bool sun = dx * dx + dy * dy < 400;
                PutBgra(pixels.Pixel(x, y), sun ? 250 : static_cast<std::uint8_t>(200 - 50 * i),
                        sun ? 200 : static_cast<std::uint8_t>(120 - 30 * i),
                        sun ? 40 : static_cast<std::uint8_t>(60 + y));
            }
        frames[static_cast<std::size_t>(i)].durationMs = 400;
    }
    return frames;
}

const char kLogo[] = "<svg xmlns='http://www.w3.org/2000/svg' width='240' height='160' viewBox='0 0 120 80'>"
                     "<circle cx='40' cy='40' r='30' fill='#2a7fd4'/>"
                     "<rect x='60' y='20' width='50' height='40' rx='8' fill='#e0562b' fill-opacity='0.8'/>"
                     "<text x='10' y='76' font-size='10' font-family='sans-serif'>SVG logo</text></svg>";
} // namespace

// Screenshots of today's picture kinds in the window: the preview pane with an AVIF and an SVG, the player in
// the full-screen viewer, Properties of an animated WebP, the profile editor's switches, the Report's counts.
class FormatsShotsTest final : public QObject
{
    Q_OBJECT

private slots:
    void TodaysKindsInTheWindow()
    {
        FrameFixture f;
        const auto project = f.MakeProject("Formats.FRP", {QStringLiteral("gallery")});
        MainWindow& frame = f.Start(QString::fromStdString(project.string()));
        frame.showNormal();
        frame.resize(1000, 700);

        // The pane shows files by path, so each picture is written into the fixture's folder
        // first.
        ShowInPane(frame, WriteTestFile(f.dir, "photo.avif", MakeAvif(320, 200).bytes));
        QVERIFY(frame.Preview()->StillShown());
        Shoot(&frame, QStringLiteral("preview-avif"));
        ShowInPane(frame, WriteTestFile(f.dir, "logo.svg", kLogo));
        QVERIFY(frame.Preview()->StillShown());
        Shoot(&frame, QStringLiteral("preview-svg"));

        ShowInPane(frame, WriteTestFile(f.dir, "sunset.webp", MakeAnimatedWebp(Sunset(), 0)));
        QVERIFY(frame.Preview()->AnimationShown());
        // The player starts at frame 0, so waiting for frame 1 proves it is advancing on its timer
        // before the shot is taken.
        QTRY_COMPARE(frame.Preview()->Player().FrameIndex(), 1);
        Shoot(&frame, QStringLiteral("player-webp-preview"));
        frame.Action(Command::ViewPicture)->trigger();
        // Opening the viewer keeps the same player running, so it moves on to frame 2 while full
        // screen.
        QTRY_COMPARE(frame.Preview()->Player().FrameIndex(), 2);
        Shoot(frame.Viewer(), QStringLiteral("player-webp-viewer"));
        frame.Action(Command::CloseViewer)->trigger();

        // Properties of the animated WebP, entered into the picture database as a download would be.
        const std::string bytes = MakeAnimatedWebp(Sunset(), 0);
        // The record below describes these same sunset bytes (160 x 120, 32 bits, 3 frames, their
        // byte count), stored in the picture folder's A subfolder, so the dialog has a file to
        // read back.
        const std::filesystem::path folder = f.session.PictureFolder();
        std::filesystem::create_directories(folder / "A");
        {
            const std::string saved = "A\\Sunset00000000000000.wbp";
            WriteFileBytes(folder / "A" / "Sunset00000000000000.webp", bytes);
            PictureFileRecord record{};
            record.taskId = 1;
            CopyToField(record.savedName, saved);
            CopyToField(record.fileName, "sunset.webp");
            CopyToField(record.referrer, "http://gallery.test/sunsets.html");
            record.size = static_cast<std::int32_t>(bytes.size());
            record.type = 11;
            record.width = 160;
            record.height = 120;
            record.depth = 32;
            record.frames = 3;
            // AddPicture returns an empty optional when it fails, and the dialog needs the id it
            // assigns.
            const auto added = f.pictures.AddPicture(record, nullptr);
            QVERIFY(added.has_value());
            NoProgress progress;
            LibraryContext context{f.pictures, folder, f.prompter, progress, f.settings};
            // The dialog lives only in this block, so it is destroyed after its shot and does not
            // cover the later screens.
            PicturePropertiesDialog properties(context, added->id, &frame);
            properties.show();
            Shoot(&properties, QStringLiteral("properties-webp"));
        }

        // The project window's second tab holds the profile editor; processing events lets it lay
        // out before the shot.
        frame.ProjectWindow()->Tabs()->setCurrentIndex(1);
        QVERIFY(frame.ProfileEditorPane() != nullptr);
        QApplication::processEvents();
        Shoot(&frame, QStringLiteral("profile-editor"));

        RunFigures figures;
        // Eight arbitrary counts fill the links-not-taken figures directly, without a run.
        figures.notTaken = {3, 2, 14, 1, 0, 9, 4, 0};
        frame.ReportTab()->ShowLinksNotTaken(figures);
        // Switches back to the first project tab, then brings the Report page forward in the main
        // tabs, found by object name.
        frame.ProjectWindow()->Tabs()->setCurrentIndex(0);
        frame.findChild<QTabWidget*>(QStringLiteral("MainTabs"))->setCurrentWidget(frame.ReportTab());
        QApplication::processEvents();
        Shoot(&frame, QStringLiteral("report-not-taken"));
    }
};

QTEST_MAIN(FormatsShotsTest)
#include "formats_shots_test.moc"
