/*
 * Takes PNG screenshots of the main window, its tabs and the application's dialogs. Each slot
 * builds a project or library through FrameFixture, puts a widget into a set state and calls
 * Shoot. Shoot names each image by an issue number and a screen name. The run and picture slots
 * first wait with QTRY macros, for pictures downloaded, thumbnails loaded or a run ended, so the
 * image shows settled content. Dialogs are built directly from a ScriptedPrompter, option values
 * or the fixture's session, not opened through the main window.
 */
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "library/library_context.h"
#include "library/search_criteria.h"
#include "model/picture_folder.h"
#include "model/profile_defaults.h"
#include "platform/progress.h"
#include "platform/text_field.h"
#include "tests/support/test_pictures.h"
#include "tests/ui/frame_fixture.h"
#include "tests/ui/gallery_server.h"
#include "tests/ui/picture_fixture.h"
#include "tests/ui/screenshots.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/export_dialog.h"
#include "ui/dialogs/option_pages.h"
#include "ui/dialogs/picture_properties_dialog.h"
#include "ui/dialogs/settings_dialog.h"
#include "ui/main/main_window.h"
#include "ui/pictures/picture_list_view.h"
#include "ui/pictures/picture_page_model.h"
#include "ui/pictures/pictures_view.h"
#include "ui/pictures/search_form.h"
#include "ui/project/project_panel.h"
#include "ui/project/state_tree.h"
#include "ui/project/task_editor.h"
#include "ui/project/task_wizard.h"
#include "ui/run/gui_run.h"
#include "ui/run/monitor_view.h"

using namespace fotorake;

using namespace std::chrono_literals;

namespace
{
// build/screenshots/<issue>-<screen>.png.
void Shoot(QWidget* window, const QString& screen, const QString& issue = QStringLiteral("15"))
{
    // Joins issue and screen with a hyphen, so RunScreens' "report" shot with issue "16" becomes
    // "16-report"; shots that pass no issue fall under "15".
    ShootWindow(window, issue + QLatin1Char('-') + screen);
}
} // namespace

// QtTest runs each private slot as its own test function; the slots share no members, and each
// builds its own fixture and windows.
class ShotsTest final : public QObject
{
    Q_OBJECT

private slots:
    void MainWindowScreens()
    {
        FrameFixture f;
        const auto file = f.MakeProject("Gallery.FRP", {QStringLiteral("Mountains"), QStringLiteral("-Old archive"),
                                                        QStringLiteral("Harbour photos")});
        // The project path comes back as a std::filesystem path and is handed to Start as a
        // QString via string().
        MainWindow& frame = f.Start(QString::fromStdString(file.string()));
        frame.showNormal(); // no window manager maximises it here
        // A fixed size keeps every shot of the main window at the same dimensions.
        frame.resize(1180, 760);
        StateTree* tree = frame.ProjectWindow()->TaskTree();
        // Selects the first child of the first top-level item, so the shot shows a chosen task.
        tree->setCurrentItem(tree->topLevelItem(0)->child(0));
        Shoot(&frame, QStringLiteral("main-tasks"));

        frame.MainTabs()->setCurrentIndex(3);
        Shoot(&frame, QStringLiteral("option-tab"));

        // The dark colours are set on the tree's palette only, not on the frame.
        QPalette dark = tree->palette();
        dark.setColor(QPalette::Base, QColor(35, 38, 41));
        dark.setColor(QPalette::Text, QColor(230, 230, 230));
        tree->setPalette(dark);
        Shoot(&frame, QStringLiteral("task-tree-dark"));
        // Restoring the frame's palette keeps the dark colours out of the later profiles shot.
        tree->setPalette(frame.palette());

        frame.ProjectWindow()->Tabs()->setCurrentIndex(1);
        Shoot(&frame, QStringLiteral("profiles-editor"));
    }

    void RunScreens()
    {
        // The local gallery the run downloads from; its start address is typed into the task
        // editor below.
        GalleryServer site(40, 200ms);
        FrameFixture f;
        // Options are set before Start so the window's run picks them up.
        f.options.threads = 10;
        f.options.delay = 0;
        const auto file = f.MakeProject("Harbour.FRP", {QStringLiteral("Harbour photos")});
        MainWindow& frame = f.Start(QString::fromStdString(file.string()));
        frame.showNormal();
        frame.resize(1180, 760);
        StateTree* tree = frame.ProjectWindow()->TaskTree();
        tree->setCurrentItem(tree->topLevelItem(0)->child(0));
        // The field is looked up by object name; findChild returns null if no child has that name.
        frame.TaskEditorPane()->findChild<QLineEdit*>(QStringLiteral("c1038"))->setText(site.start);
        frame.MainTabs()->setCurrentIndex(4);
        frame.Action(Command::Start)->trigger();
        // Waits up to 30 seconds for at least five downloaded pictures, so the monitor shot shows
        // a run in progress.
        QTRY_VERIFY_WITH_TIMEOUT(frame.Run().objects.counters.picturesDownloaded >= 5, 30'000);
        QTest::qWait(1100); // the panel's once-a-second update
        Shoot(&frame, QStringLiteral("monitor-running"), QStringLiteral("16"));
        frame.Action(Command::Abort)->trigger();
        // Waiting until the run has stopped makes the following two shots show a finished state
        // rather than one still winding down.
        QTRY_VERIFY_WITH_TIMEOUT(!frame.Running(), 30'000);
        Shoot(&frame, QStringLiteral("monitor-after"), QStringLiteral("16"));
        frame.MainTabs()->setCurrentIndex(2);
        Shoot(&frame, QStringLiteral("report"), QStringLiteral("16"));
    }

    void PictureScreens()
    {
        FrameFixture f;
        const auto file = f.MakeProject("Pictures.FRP", {QStringLiteral("Harbour photos")});
        MainWindow& frame = f.Start(QString::fromStdString(file.string()));
        frame.showNormal();
        frame.resize(1180, 760);
        PicturesView& view = *frame.PicturesTab();
        Shoot(&frame, QStringLiteral("empty-view"), QStringLiteral("17"));

        // The pictures are filed under the id of the second project record, narrowed to the 32-bit
        // task id of TestPictureRecord.
        const auto taskId = static_cast<std::int32_t>(f.session.Project().Records()[1].id);
        // Eighteen pictures; numbers 3, 6, …, 18 (six of them) get notes, and the referrer cycles
        // through page0 to page3 by number % 4.
        for (int number = 1; number <= 18; ++number)
        {
            TestPictureRecord wanted;
            wanted.taskId = taskId;
            wanted.fileName = "harbour" + std::to_string(number) + ".png";
            wanted.notes = number % 3 == 0 ? "boats at dawn" : "";
            wanted.referrer = "http://harbour.test/gallery/page" + std::to_string(number % 4) + ".html";
            static_cast<void>(AddTestPicture(f.pictures, f.session.PictureFolder(), wanted, number * 7));
        }
        view.SelectTask(0, true);
        // The last row's thumbnail loading is taken as the sign that the page is filled, so the
        // icon shot shows images.
        QTRY_VERIFY_WITH_TIMEOUT(view.Model()->HasThumbnail(view.Model()->Count() - 1), 10'000);
        // Rows 1, 2 and 6 are marked checked one at a time through the window's command.
        for (int row : {1, 2, 6})
        {
            view.List()->SelectRow(row);
            QApplication::processEvents(); // the enable rules see the new current picture
            frame.Action(Command::CheckPicture)->trigger();
        }
        // Row 4 is left as the current picture and is not among the checked ones.
        view.List()->SelectRow(4);
        Shoot(&frame, QStringLiteral("icon-page"), QStringLiteral("17"));
        view.SetDetail(true);
        Shoot(&frame, QStringLiteral("detail-page"), QStringLiteral("17"));
    }

    void Dialogs()
    {
        ScriptedPrompter prompter;
        SystemOptions values;
        // The URL handler does nothing, so no page link can leave the test.
        SettingsDialog options(prompter, [](const QUrl&) {}, {});
        AddSystemOptionPages(options, values);
        options.SetTitle(QStringLiteral("System options"));
        options.resize(620, 420);
        options.show();
        // Three names for the three pages; the loop bound must match the array length.
        const char* pages[] = {"options-general", "options-download", "options-browser"};
        for (int page = 0; page < 3; ++page)
        {
            options.ShowPage(page);
            Shoot(&options, QString::fromLatin1(pages[page]));
        }

        FrameFixture f;
        TaskWizard wizard(f.session.Project().Records()[0], f.session.Profiles(), 5, prompter, [](const QUrl&) {});
        wizard.show();
        Shoot(&wizard, QStringLiteral("wizard-1"));
        wizard.ShowPage(1);
        Shoot(&wizard, QStringLiteral("wizard-2"));

        AboutDialog about;
        about.show();
        Shoot(&about, QStringLiteral("about"));

        // The folder chooser given here always answers with no folder, so the dialog can't open a
        // real file picker.
        ExportDialog exportChoices(2, QStringLiteral("/home/me/Pictures/Harbour"),
                                   [](QWidget*, const QString&) { return std::optional<QString>(); });
        exportChoices.show();
        Shoot(&exportChoices, QStringLiteral("export-dialog"), QStringLiteral("30"));
    }

    void PictureDialogs()
    {
        FrameFixture f;
        // The built-in root profile goes in first, then two named copies of the default profile;
        // each AddProfile must return a positive result.
        static_cast<void>(f.session.Profiles().AddProfile(BuiltInRootProfile()));
        for (const char* name : {"Big pictures", "Animated GIFs"})
        {
            ProfileRecord profile = DefaultProfile();
            CopyToField(profile.name, name);
            profile.id = 1;
            QVERIFY(f.session.Profiles().AddProfile(profile) > 0);
        }
        // Search settings are written before the form is built, so it opens with these values
        // filled in.
        f.settings.Set("SEARCH", "URL", "gallery;photo");
        f.settings.SetInt("SEARCH", "CREATEAFTER", *LocalMidnight(2024, 3, 5));
        f.settings.SetInt("SEARCH", "ONLYCHECKED", 1);
        SearchForm search(f.session.Profiles(), f.settings, f.prompter);
        search.show();
        Shoot(&search, QStringLiteral("search-form"), QStringLiteral("17"));

        // A picture of the harbour gallery with its file in the picture folder.
        const auto folder = f.dir / "Harbour.files";
        std::filesystem::create_directories(folder / "H");
        // The picture database must be created exactly once in the new folder before a record can
        // be added.
        QCOMPARE(f.pictures.CreatePictureBase(folder / kPictureDatabaseFile), 1);
        // The stored name carries a two-character folder prefix; substr(2) drops it, so the bytes
        // are written under folder/H, which was created above.
        const std::string saved = "H\\Kq3xR8kZtYw2mN0pLc5d.jpg";
        WriteFileBytes(folder / "H" / saved.substr(2), MakeJpeg(640, 480).bytes);
        // Value-initialised, so every field not set below is zero.
        PictureFileRecord record{};
        record.taskId = 1;
        CopyToField(record.savedName, saved);
        CopyToField(record.fileName, "harbour-at-dusk.jpg");
        CopyToField(record.referrer, "http://gallery.test/harbour/page2.htm");
        CopyToField(record.notes, "Boats at the north pier");
        record.fileDate = 1'700'000'000;
        record.downloadTime = 1'733'000'000;
        record.width = 640;
        record.height = 480;
        record.depth = 24;
        record.size = 48'213;
        record.type = 5;
        // The id of the added record is what the properties dialog is opened on.
        const auto added = f.pictures.AddPicture(record, nullptr);
        QVERIFY(added.has_value());
        NoProgress progress;
        // NoProgress is passed as the context's progress object.
        LibraryContext context{f.pictures, folder, f.prompter, progress, f.settings};
        PicturePropertiesDialog properties(context, added->id);
        properties.show();
        Shoot(&properties, QStringLiteral("properties"), QStringLiteral("17"));
    }
};

// QTEST_MAIN supplies main, which runs every private slot in turn; the moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(ShotsTest)
#include "shots_test.moc"
