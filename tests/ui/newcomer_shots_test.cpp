#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "platform/text_field.h"
#include "tests/ui/frame_fixture.h"
#include "tests/ui/picture_fixture.h"
#include "tests/ui/screenshots.h"
#include "ui/app/focus_style.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/option_pages.h"
#include "ui/dialogs/settings_dialog.h"
#include "ui/main/main_window.h"
#include "ui/pictures/picture_list_view.h"
#include "ui/pictures/pictures_view.h"
#include "ui/project/task_wizard.h"
#include "ui/viewer/full_screen_viewer.h"

namespace
{
// build/screenshots/31-<screen>.png.
void Shoot(QWidget* window, const QString& screen)
{
    ShootWindow(window, QStringLiteral("31-") + screen);
}
} // namespace

// The views a newcomer meets, as the window system shows them, for review.
class NewcomerShotsTest final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { UseVisibleFocusStyle(); }

    void PictureViewsSearchAndViewer()
    {
        LibraryFixture library({"Harbour.FRP", 40, 12, true, true});
        MainWindow& frame = *library.frame;
        PictureRecord noted = library.pictures[0];
        CopyToField(noted.notes, "Boats\t\tat the\tnorth pier");
        QCOMPARE(library.f.pictures.UpdatePicture(noted, nullptr), 1);
        PicturesView& view = *library.view;
        view.RefreshPictures();
        view.SetDetail(true);
        frame.Action(Command::SortBySize)->trigger();
        frame.Action(Command::SortDescending)->trigger();
        QTest::qWait(200);
        Shoot(&frame, QStringLiteral("detail-sorted"));

        frame.Action(Command::SearchPictures)->trigger();
        frame.SearchTab()->findChild<QLineEdit*>(QStringLiteral("SearchFileName"))->setText(QStringLiteral("picture1"));
        frame.SearchTab()->findChild<QPushButton*>(QStringLiteral("SearchButton"))->click();
        QTest::qWait(200);
        Shoot(&frame, QStringLiteral("search-tab"));

        frame.MainTabs()->setCurrentIndex(0);
        view.List()->SelectRow(3);
        QTest::qWait(200);
        frame.Action(Command::ViewPicture)->trigger();
        FullScreenViewer* viewer = frame.Viewer();
        QTest::keyClick(viewer, Qt::Key_I);
        QTest::qWait(200);
        Shoot(viewer, QStringLiteral("viewer-overlay"));
        QTest::keyClick(viewer, Qt::Key_Escape);

        WhenModal(
            [](QWidget* dialog)
            {
                Shoot(dialog, QStringLiteral("properties"));
                qobject_cast<QDialog*>(dialog)->reject();
            });
        frame.Action(Command::PictureProperties)->trigger();
    }

    void DialogsWithTheirShortcutsAndFocus()
    {
        FrameFixture f;
        static_cast<void>(f.Start());
        ScriptedPrompter prompter;
        SystemOptions values;
        SettingsDialog options(prompter, [](const QUrl&) {}, {});
        AddSystemOptionPages(options, values);
        options.show();
        options.ShowPage(1);
        QApplication::setActiveWindow(&options);
        QTest::keyClick(&options, Qt::Key_T, Qt::AltModifier);
        Shoot(&options, QStringLiteral("options-focus"));

        TaskWizard wizard(f.session.Project().Records()[0], f.session.Profiles(), 5, prompter, [](const QUrl&) {});
        wizard.show();
        Shoot(&wizard, QStringLiteral("new-task"));

        AboutDialog about;
        about.show();
        Shoot(&about, QStringLiteral("about"));
    }
};

QTEST_MAIN(NewcomerShotsTest)
#include "newcomer_shots_test.moc"
