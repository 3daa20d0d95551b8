/*
 * Checks the task editor, profile editor and new-task wizard against the records they load and
 * store, both directly and through the main window. Each test builds a widget, fills it from the
 * `Profiles` and `Task` helpers, and finds controls by numeric id through `Child`. It then drives
 * them with Qt Test clicks, keys and the clipboard, and compares what `StoreTask`, `StoreProfile`
 * or the wizard return. Tests that need focus or mouse hits show the widget and wait for it to be
 * exposed first. Tests that go through `FrameFixture` use `WhenModal` to answer the wizard from
 * inside its modal loop before `trigger` returns.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "model/profile_commands.h"
#include "model/profile_defaults.h"
#include "model/profile_list.h"
#include "model/task_commands.h"
#include "model/task_defaults.h"
#include "platform/text_field.h"
#include "tests/support/scripted_prompter.h"
#include "tests/ui/frame_fixture.h"
#include "ui/main/main_window.h"
#include "ui/project/form_fields.h"
#include "ui/project/profile_editor.h"
#include "ui/project/project_panel.h"
#include "ui/project/state_tree.h"
#include "ui/project/task_editor.h"
#include "ui/project/task_wizard.h"

using namespace fotorake;

namespace
{
// The root profile and two more ("Large" 1, "Small" 2).
ProfileList Profiles()
{
    ProfileList profiles;
    // The root profile goes in first, so the editors' combos are expected to list two profiles
    // after their own "Every picture" entry.
    static_cast<void>(profiles.AddProfile(BuiltInRootProfile()));
    for (const char* name : {"Large", "Small"})
    {
        ProfileRecord profile = DefaultProfile();
        CopyToField(profile.name, name);
        profile.id = 1;
        static_cast<void>(profiles.AddProfile(profile));
    }
    return profiles;
}

// The task's options start from `DefaultTaskOptions`; only the level count and the profile are
// set, so each test changes just what it checks.
TaskRecord Task(std::int32_t levels, std::int32_t profile = 1)
{
    TaskRecord task{};
    CopyToField(task.name, "task");
    task.options = DefaultTaskOptions();
    task.options.levels = levels;
    task.options.profile = profile;
    return task;
}

// Controls are named "c" plus their numeric id, so 1051 finds "c1051". A missing or renamed
// control stops the run with `qFatal` instead of handing back null.
template <typename Widget> Widget* Child(QWidget* parent, int id)
{
    auto* widget = parent->findChild<Widget*>(QStringLiteral("c%1").arg(id));
    if (widget == nullptr)
        qFatal("no control %d", id);
    return widget;
}
} // namespace

class EditorsTest final : public QObject
{
    Q_OBJECT

private slots:
    // Starting from a count of 3, clearing the count field stores 0 levels. Reloading that 0
    // checks radio 1047.
    void ThisPageAndWithoutACountStoresZero()
    {
        TaskEditor editor;
        editor.FillProfiles(Profiles());
        editor.LoadTask(Task(3));
        QCOMPARE(Child<QLineEdit>(&editor, 1051)->text(), QStringLiteral("3"));
        QVERIFY(Child<QLineEdit>(&editor, 1051)->isEnabled());
        Child<QLineEdit>(&editor, 1051)->clear();
        const TaskRecord stored = editor.StoreTask();
        QCOMPARE(stored.options.levels, 0);
        editor.LoadTask(stored);
        QVERIFY(Child<QRadioButton>(&editor, 1047)->isChecked());
    }

    // Loading 0 after 3 leaves the old "3" in the field but disables it, and the stored level is
    // still 0. Clicking radio 1049 turns the stored value into -1.
    void LevelsZeroAfterThreeKeepsTheDisabledCount()
    {
        TaskEditor editor;
        editor.FillProfiles(Profiles());
        editor.LoadTask(Task(3));
        editor.LoadTask(Task(0));
        QCOMPARE(Child<QLineEdit>(&editor, 1051)->text(), QStringLiteral("3"));
        QVERIFY(!Child<QLineEdit>(&editor, 1051)->isEnabled());
        QCOMPARE(editor.StoreTask().options.levels, 0);
        QTest::mouseClick(Child<QRadioButton>(&editor, 1049), Qt::LeftButton);
        QCOMPARE(editor.StoreTask().options.levels, -1);
    }

    // Profile 99 is not in the combo. Loading it right after profile 2 leaves 2 selected, so
    // storing writes 2.
    void UnknownProfileKeepsTheShownSelection()
    {
        TaskEditor editor;
        editor.FillProfiles(Profiles());
        editor.LoadTask(Task(0, 2));
        editor.LoadTask(Task(0, 99));
        QCOMPARE(editor.StoreTask().options.profile, 2);
        auto* combo = Child<QComboBox>(&editor, 1043);
        // the root profile is never offered; "Every picture" comes first
        QCOMPARE(combo->count(), 3);
        // Entry 0 carries profile id 0; with the root left out, 3 entries are "Every picture" plus
        // two profiles.
        QCOMPARE(combo->itemData(0).toInt(), 0);
        // With nothing selected the loaded record keeps its profile, so an untouched record stays unchanged.
        combo->setCurrentIndex(-1);
        editor.LoadTask(Task(0, 99));
        QCOMPARE(editor.StoreTask().options.profile, 99);
    }

    // `RenameProfileEntry` returns how many entries it renamed: 1 for profile 1, and 0 for id 7,
    // which is not listed.
    void RenamingAnotherProfileEntryKeepsTheSelection()
    {
        TaskEditor editor;
        editor.FillProfiles(Profiles());
        editor.LoadTask(Task(0, 2));
        QCOMPARE(editor.RenameProfileEntry(1, QStringLiteral("Huge")), 1);
        auto* combo = Child<QComboBox>(&editor, 1043);
        QCOMPARE(combo->itemText(1), QStringLiteral("Huge")); // after "Every picture"
        // The selection stays on profile 2, even though profile 1's entry at index 1 was
        // rewritten.
        QCOMPARE(combo->currentData().toInt(), 2);
        QCOMPARE(editor.RenameProfileEntry(7, QStringLiteral("x")), 0);
    }

    // The refusal comes from the editor alone, since the project has no record naming profile 1.
    void TheShownTasksProfileCannotBeRemoved()
    {
        ProfileList profiles = Profiles();
        TaskEditor editor;
        editor.FillProfiles(profiles);
        editor.LoadTask(Task(0, 1));
        ProjectRecords project;
        project.NewProject(); // no record names profile 1
        ScriptedPrompter prompter;
        const ProjectRecords* projects[] = {&project};
        QCOMPARE(RemoveProfileChecked(profiles, projects, 1, editor.SelectedProfile(), prompter),
                 ProfileRemoval::SelectedInEditor);
        // The editor will not drop the entry it shows (0 removed), but it removes profile 2's
        // entry.
        QCOMPARE(editor.RemoveProfileEntry(1), 0);
        QCOMPARE(editor.RemoveProfileEntry(2), 1);
    }

    // Text past 510 characters is not accepted when typed. Of "bc" typed after 510 characters only
    // "b" lands, giving 511.
    void FiltersRefuseTextPastTheirLimit()
    {
        TaskEditor editor;
        auto* filter = Child<LimitedTextEdit>(&editor, 1060);
        filter->setPlainText(QString(510, QLatin1Char('a')));
        filter->moveCursor(QTextCursor::End);
        QTest::keyClicks(filter, QStringLiteral("bc"));
        QCOMPARE(filter->toPlainText().size(), 511);
        QMimeData paste;
        paste.setText(QStringLiteral("zz"));
        filter->setPlainText(QString(510, QLatin1Char('a')));
        // The clipboard is emptied first, so the paste only sees "zz".
        QApplication::clipboard()->setMimeData(new QMimeData);
        QApplication::clipboard()->setText(QStringLiteral("zz"));
        filter->moveCursor(QTextCursor::End);
        filter->paste();
        // a paste that would not fit is refused whole
        QCOMPARE(filter->toPlainText().size(), 510);
        // The address line is capped at 1023 characters.
        QCOMPARE(Child<QLineEdit>(&editor, 1038)->maxLength(), 1023);
    }

    // The window must be shown and made active for Tab to move focus at all. Four presses are
    // recorded, starting from the address field 1038.
    void TabFollowsTheFormFromTheAddress()
    {
        TaskEditor editor;
        editor.FillProfiles(Profiles());
        editor.LoadTask(Task(0));
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QApplication::setActiveWindow(&editor);
        Child<QLineEdit>(&editor, 1038)->setFocus();
        QTRY_VERIFY(Child<QLineEdit>(&editor, 1038)->hasFocus());
        QStringList reached;
        for (int step = 0; step < 4; ++step)
        {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached.push_back(QApplication::focusWidget()->objectName());
        }
        // The account fields are disabled; the level choice comes next.
        QCOMPARE(reached, (QStringList{QStringLiteral("c1043"), QStringLiteral("c1046"), QStringLiteral("c1047"),
                                       QStringLiteral("c1050")}));
    }

    // The minimum size of 1536 bytes is shown in kilobytes and truncated to "1", so storing it
    // writes back 1024. The minimum DPI of -1 is shown unsigned.
    void ProfileSizesInKilobytes()
    {
        ProfileEditor editor;
        ProfileRecord profile = DefaultProfile();
        profile.minSize = 1536;
        profile.minDpi = static_cast<std::int16_t>(-1); // 65535 as unsigned
        editor.LoadProfile(profile);
        QCOMPARE(Child<QLineEdit>(&editor, 1062)->text(), QStringLiteral("1"));
        QCOMPARE(Child<QLineEdit>(&editor, 1003)->text(), QStringLiteral("65535"));
        QCOMPARE(editor.StoreProfile().minSize, 1024u);
        QLineEdit* width = Child<QLineEdit>(&editor, 1064);
        width->clear();
        // Of "12a3456" the field keeps "12345": the letter is refused, and so is the sixth digit.
        QTest::keyClicks(width, QStringLiteral("12a3456"));
        QCOMPARE(width->text(), QStringLiteral("12345"));
    }

    // WebP and AVIF are stored as "skip" bytes, so that a profile written before them (0) takes both.
    void TodaysFormatSwitchesRoundTripThroughTheEditor()
    {
        // Each case gives the four stored bytes and whether the WebP and AVIF boxes should be
        // checked. Those two boxes show the negation of their skip bytes.
        struct Case
        {
            std::uint8_t skipWebp, skipAvif, getSvg, onlyAnimations;
            bool webpShown, avifShown;
        };
        // The case {1, 0, 0, 1} means WebP is skipped and shown unchecked, AVIF is shown checked,
        // SVG is off and only-animations is on.
        const Case cases[] = {{0, 0, 0, 0, true, true}, {1, 1, 1, 1, false, false}, {1, 0, 0, 1, false, true}};
        for (const Case& c : cases)
        {
            ProfileEditor editor;
            ProfileRecord profile = DefaultProfile();
            profile.skipWebp = c.skipWebp;
            profile.skipAvif = c.skipAvif;
            profile.getSvg = c.getSvg;
            profile.onlyAnimations = c.onlyAnimations;
            editor.LoadProfile(profile);
            QCheckBox* webp = Child<QCheckBox>(&editor, 1300);
            QCheckBox* avif = Child<QCheckBox>(&editor, 1301);
            QCheckBox* svg = Child<QCheckBox>(&editor, 1302);
            QCheckBox* animations = Child<QCheckBox>(&editor, 1303);
            QCOMPARE(webp->text(), QStringLiteral("Get WebP Files"));
            QCOMPARE(animations->text(), QStringLiteral("Only animations"));
            QCOMPARE(webp->isChecked(), c.webpShown);
            QCOMPARE(avif->isChecked(), c.avifShown);
            QCOMPARE(svg->isChecked(), c.getSvg != 0);
            QCOMPARE(animations->isChecked(), c.onlyAnimations != 0);
            // Storing without touching anything must give back the same bytes.
            const ProfileRecord same = editor.StoreProfile();
            QCOMPARE(same.skipWebp, c.skipWebp);
            QCOMPARE(same.skipAvif, c.skipAvif);
            QCOMPARE(same.getSvg, c.getSvg);
            QCOMPARE(same.onlyAnimations, c.onlyAnimations);

            // Mouse clicks need a shown, exposed window. Each click lands 4 pixels in from the
            // left edge, on the box rather than the text.
            editor.show();
            QVERIFY(QTest::qWaitForWindowExposed(&editor));
            for (QCheckBox* check : {webp, avif, svg, animations})
                QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, check->height() / 2));
            const ProfileRecord flipped = editor.StoreProfile();
            // Every click flips one byte, for example skip 1 becomes 0, while the unrelated PNG
            // and animated-GIF switches stay as loaded.
            QCOMPARE(flipped.skipWebp, std::uint8_t(1 - c.skipWebp));
            QCOMPARE(flipped.skipAvif, std::uint8_t(1 - c.skipAvif));
            QCOMPARE(flipped.getSvg, std::uint8_t(1 - c.getSvg));
            QCOMPARE(flipped.onlyAnimations, std::uint8_t(1 - c.onlyAnimations));
            QCOMPARE(flipped.getPng, profile.getPng);
            QCOMPARE(flipped.onlyAnimatedGif, profile.onlyAnimatedGif);
        }
    }

    // Return in the first size field, 1062, moves focus to the next field, 1063, instead of
    // finishing the editor.
    void EnterInTheProfileEditorMovesToTheNextField()
    {
        ProfileEditor editor;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QLineEdit* first = Child<QLineEdit>(&editor, 1062);
        first->setFocus();
        QTRY_VERIFY(first->hasFocus());
        QTest::keyClick(first, Qt::Key_Return);
        QTRY_VERIFY(!first->hasFocus());
        QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>(&editor, 1063));
    }

    void WizardPagesNeverOpenedKeepTheTemplate()
    {
        ProfileList profiles = Profiles();
        // A level count of -1 and a profile of 0 are kept only because the pages holding them are
        // never opened.
        TaskRecord templ = Task(-1, 0); // names the root profile
        templ.options.scripts = 1;
        templ.options.pageScope = kScopeDomain;
        CopyToField(templ.options.pictureExclude, "thumb;icon");
        ScriptedPrompter prompter;
        // The 5 is the pause shown in seconds, as `PauseSeconds` reads it back in the out-of-range
        // test.
        TaskWizard wizard(templ, profiles, 5, prompter, [](const QUrl&) {});
        wizard.show();
        auto* profile = Child<QComboBox>(&wizard, 1152);
        QCOMPARE(profile->count(), 3);
        // the root profile is not offered; a template naming no profile takes every picture
        QCOMPARE(profile->currentIndex(), 0);
        QCOMPARE(profile->currentText(), QStringLiteral("Every picture (no profile)"));
        Child<QLineEdit>(&wizard, 1151)->setText(QStringLiteral("gallery"));
        // Button id 1 accepts the wizard; only the name was changed before this.
        Child<QPushButton>(&wizard, 1)->click();
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
        const TaskRecord task = wizard.Task();
        QCOMPARE(std::string(FieldText(task.name)), std::string("gallery"));
        QCOMPARE(task.options.profile, 0);
        QCOMPARE(task.options.levels, -1);
        QCOMPARE(task.options.scripts, 1);
        QCOMPARE(task.options.pageScope, kScopeDomain);
        QCOMPARE(std::string(FieldText(task.options.pictureExclude)), std::string("thumb;icon"));
        // The accepted task comes back with id 1 and state 0.
        QCOMPARE(task.id, 1u);
        QCOMPARE(task.state, 0);
    }

    // A fresh settings folder: the new task keeps to its site three levels deep, takes every picture
    // unless a ready profile is picked, and the pause between requests is shown and kept.
    void NewTaskThroughTheFrameStartsFromSafeDefaults()
    {
        // The fixture's delay of 5 must appear in the wizard's pause field, and the 2 typed there
        // must reach both the live options and the stored DOWNLOAD/DELAY setting.
        FrameFixture f;
        f.options.delay = 5;
        MainWindow& frame = f.Start();
        QStringList offered;
        // `WhenModal` runs its callback once the wizard is open; `trigger` returns only after the
        // callback has accepted it.
        WhenModal(
            [&offered](QWidget* wizard)
            {
                QCOMPARE(Child<QLineEdit>(wizard, 1051)->text(), QStringLiteral("3"));
                QVERIFY(Child<QRadioButton>(wizard, 1048)->isChecked());
                QVERIFY(Child<QRadioButton>(wizard, 1053)->isChecked()); // pages: this site
                QVERIFY(Child<QRadioButton>(wizard, 1059)->isChecked()); // pictures: anywhere
                auto* pause = Child<QLineEdit>(wizard, 1001);
                QVERIFY(pause->isVisible());
                QCOMPARE(pause->text(), QStringLiteral("5"));
                pause->setText(QStringLiteral("2"));
                auto* profile = Child<QComboBox>(wizard, 1152);
                for (int i = 0; i < profile->count(); ++i)
                    offered << profile->itemText(i);
                Child<QPlainTextEdit>(wizard, 1038)->setPlainText(QStringLiteral("http://pictures.test/"));
                Child<QPushButton>(wizard, 1)->click();
            });
        frame.Action(Command::NewTask)->trigger();
        // The three ready profiles of a fresh settings folder follow the "Every picture" entry.
        QCOMPARE(offered, (QStringList{QStringLiteral("Every picture (no profile)"), QStringLiteral("Photos"),
                                       QStringLiteral("No icons"), QStringLiteral("Animations only")}));
        // The count goes from 1 to 2, so index 1 is the new task.
        QCOMPARE(f.session.Project().RecordCount(), 2u);
        const TaskRecord& task = f.session.Project().Records()[1];
        QCOMPARE(task.options.profile, 0);
        QCOMPARE(task.options.levels, 3);
        QCOMPARE(task.options.pageScope, kScopeSite);
        QCOMPARE(task.options.pictureScope, kScopeAnywhere);
        QCOMPARE(f.options.delay, std::int64_t{2});
        QCOMPARE(f.settings.GetInt("DOWNLOAD", "DELAY", 0), std::int64_t{2});
    }

    // A pause of 1000 is refused: the wizard stays open and unaccepted, shows one message, and
    // keeps 5 seconds.
    void WizardRefusesAPauseOutOfRange()
    {
        ProfileList profiles = Profiles();
        ScriptedPrompter prompter;
        TaskWizard wizard(Task(3, 0), profiles, 5, prompter, [](const QUrl&) {});
        wizard.show();
        Child<QLineEdit>(&wizard, 1001)->setText(QStringLiteral("1000"));
        Child<QPushButton>(&wizard, 1)->click();
        QCOMPARE(wizard.result(), int(QDialog::Rejected));
        QVERIFY(wizard.isVisible());
        QCOMPARE(prompter.messages.size(), std::size_t{1});
        QCOMPARE(wizard.PauseSeconds(), std::int64_t{5});
    }

    void NewTaskThroughTheFrameTakesTheClipboardAddress()
    {
        FrameFixture f;
        MainWindow& frame = f.Start();
        // The address is copied into the wizard exactly as it was, with its spaces and capitals.
        QApplication::clipboard()->setText(QStringLiteral("  HTTP://pictures.test/a/ "));
        QString shownUrl;
        WhenModal(
            [&shownUrl](QWidget* dialog)
            {
                shownUrl = Child<QPlainTextEdit>(dialog, 1038)->toPlainText();
                Child<QPushButton>(dialog, 1)->click();
            });
        frame.Action(Command::NewTask)->trigger();
        QCOMPARE(shownUrl, QStringLiteral("  HTTP://pictures.test/a/ "));
        QCOMPARE(f.session.Project().RecordCount(), 2u);
        // The new task is named "new task 1", and both the tree and the editor pane show it.
        StateTree* tree = frame.ProjectWindow()->TaskTree();
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("new task 1"));
        QCOMPARE(frame.TaskEditorPane()->Caption(), QStringLiteral("new task 1"));
    }

    void NewProfileOpensItsLabelEditor()
    {
        FrameFixture f;
        MainWindow& frame = f.Start();
        // Tab 1 holds the profile list. New Profile only becomes enabled after that tab is
        // current, which is why `QTRY_VERIFY` waits for it.
        frame.ProjectWindow()->Tabs()->setCurrentIndex(1);
        QVERIFY(frame.ProfileEditorPane() != nullptr);
        QTRY_VERIFY(frame.Action(Command::NewProfile)->isEnabled());
        frame.Action(Command::NewProfile)->trigger();
        // The inline label editor sits in the profile tree's viewport and accepts at most 63
        // characters.
        auto* label = frame.ProjectWindow()->ProfileTree()->viewport()->findChild<QLineEdit*>();
        QVERIFY(label != nullptr);
        QCOMPARE(label->maxLength(), 63);
        // The root profile, the three ready ones of a fresh settings folder and the new one.
        QCOMPARE(f.session.Profiles().RecordCount(), 5u);
    }
};

QTEST_MAIN(EditorsTest)
#include "editors_test.moc"
