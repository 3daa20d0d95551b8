#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "tests/ui/frame_fixture.h"
#include "tests/ui/gallery_server.h"
#include "tests/ui/picture_fixture.h"
#include "ui/about_dlg.h"
#include "ui/docking_wnd.h"
#include "ui/gui_run.h"
#include "ui/main_frame.h"
#include "ui/monitor_view.h"
#include "ui/option_pages.h"
#include "ui/picture_page_model.h"
#include "ui/settings_dialog.h"
#include "ui/site_option.h"
#include "ui/state_tree_ctrl.h"
#include "ui/task_wizard.h"
#include "ui/thumb_view.h"
#include "ui/x_list_ctrl.h"

using namespace std::chrono_literals;

namespace
{
// build/screenshots/<issue>-<screen>.png, as the window system shows the window.
void Shoot(QWidget* window, const QString& screen, const QString& issue = QStringLiteral("15"))
{
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::qWait(150);
    const QString folder = qEnvironmentVariable("FOTORAKE_SHOTS", QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    const QPixmap shot = window->screen()->grabWindow(window->winId());
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(folder + QLatin1Char('/') + issue + QLatin1Char('-') + screen + QStringLiteral(".png")));
}
} // namespace

class ShotsTest final : public QObject
{
    Q_OBJECT

private slots:
    void MainWindowScreens()
    {
        FrameFixture f;
        const auto file = f.MakeProject("Gallery.FRP", {QStringLiteral("Mountains"), QStringLiteral("-Old archive"),
                                                        QStringLiteral("Harbour photos")});
        CMainFrame& frame = f.Start(QString::fromStdString(file.string()));
        frame.showNormal(); // no window manager maximises it here
        frame.resize(1180, 760);
        CStateTreeCtrl* tree = frame.ProjectWindow()->TaskTree();
        tree->setCurrentItem(tree->topLevelItem(0)->child(0));
        Shoot(&frame, QStringLiteral("main-tasks"));

        frame.MainTabs()->setCurrentIndex(3);
        Shoot(&frame, QStringLiteral("option-tab"));

        QPalette dark = tree->palette();
        dark.setColor(QPalette::Base, QColor(35, 38, 41));
        dark.setColor(QPalette::Text, QColor(230, 230, 230));
        tree->setPalette(dark);
        Shoot(&frame, QStringLiteral("task-tree-dark"));
        tree->setPalette(frame.palette());

        frame.ProjectWindow()->Tabs()->setCurrentIndex(1);
        Shoot(&frame, QStringLiteral("profiles-editor"));
    }

    void RunScreens()
    {
        GalleryServer site(40, 200ms);
        FrameFixture f;
        f.options.threads = 10;
        f.options.delay = 0;
        const auto file = f.MakeProject("Harbour.FRP", {QStringLiteral("Harbour photos")});
        CMainFrame& frame = f.Start(QString::fromStdString(file.string()));
        frame.showNormal();
        frame.resize(1180, 760);
        CStateTreeCtrl* tree = frame.ProjectWindow()->TaskTree();
        tree->setCurrentItem(tree->topLevelItem(0)->child(0));
        frame.SiteOption()->findChild<QLineEdit*>(QStringLiteral("c1038"))->setText(site.start);
        frame.MainTabs()->setCurrentIndex(4);
        frame.Action(32800)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(frame.Run().counters.picturesDownloaded >= 5, 30'000);
        QTest::qWait(1100); // the panel's once-a-second update
        Shoot(&frame, QStringLiteral("monitor-running"), QStringLiteral("16"));
        frame.Action(32813)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!frame.Running(), 30'000);
        Shoot(&frame, QStringLiteral("monitor-after"), QStringLiteral("16"));
        frame.MainTabs()->setCurrentIndex(2);
        Shoot(&frame, QStringLiteral("report"), QStringLiteral("16"));
    }

    void PictureScreens()
    {
        FrameFixture f;
        const auto file = f.MakeProject("Pictures.FRP", {QStringLiteral("Harbour photos")});
        CMainFrame& frame = f.Start(QString::fromStdString(file.string()));
        frame.showNormal();
        frame.resize(1180, 760);
        CThumbView& view = *frame.ThumbView();
        Shoot(&frame, QStringLiteral("empty-view"), QStringLiteral("17"));

        const auto taskId = static_cast<std::int32_t>(f.session.Project().Records()[1].id);
        for (int number = 1; number <= 18; ++number)
        {
            TestPictureSpec spec;
            spec.taskId = taskId;
            spec.fileName = "harbour" + std::to_string(number) + ".png";
            spec.notes = number % 3 == 0 ? "boats at dawn" : "";
            spec.referrer = "http://harbour.test/gallery/page" + std::to_string(number % 4) + ".html";
            static_cast<void>(AddTestPicture(f.pictures, f.session.PictureFolder(), spec, number * 7));
        }
        view.SelectTask(0, true);
        QTRY_VERIFY_WITH_TIMEOUT(view.Model()->HasThumbnail(view.Model()->Count() - 1), 10'000);
        for (int row : {1, 2, 6})
        {
            view.List()->SelectRow(row);
            QApplication::processEvents(); // the enable rules see the new current picture
            frame.Action(32843)->trigger();
        }
        view.List()->SelectRow(4);
        Shoot(&frame, QStringLiteral("icon-page"), QStringLiteral("17"));
        view.SetDetail(true);
        Shoot(&frame, QStringLiteral("detail-page"), QStringLiteral("17"));
    }

    void Dialogs()
    {
        ScriptedPrompter prompter;
        CSysOptions values;
        CSettingsDialog options(prompter, [](const QUrl&) {}, {});
        AddSystemOptionPages(options, values);
        options.SetTitle(QStringLiteral("System options"));
        options.resize(620, 420);
        options.show();
        const char* pages[] = {"options-general", "options-download", "options-browser"};
        for (int page = 0; page < 3; ++page)
        {
            options.ShowPage(page);
            Shoot(&options, QString::fromLatin1(pages[page]));
        }

        FrameFixture f;
        CDlgTaskWizard wizard(f.session.Project().Records()[0], f.session.Profiles(), prompter, [](const QUrl&) {});
        wizard.show();
        Shoot(&wizard, QStringLiteral("wizard-1"));
        wizard.ShowPage(1);
        Shoot(&wizard, QStringLiteral("wizard-2"));

        CAboutDlg about;
        about.show();
        Shoot(&about, QStringLiteral("about"));
    }
};

QTEST_MAIN(ShotsTest)
#include "shots_test.moc"
