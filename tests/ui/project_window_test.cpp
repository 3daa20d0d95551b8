/*
 * Checks the project panel's task tree through a running MainWindow: icons that show and toggle
 * task state, renaming, the task editor being stored on selection changes, a saved check box, the
 * order in which picture views are told of a task, context menus, dark images and removing tasks.
 * The Project struct builds a fixture with a three-task file and caches the tree and its root
 * item; child i of the root is stored task id i + 1, while the root's name lives under id 0.
 * Checks compare StateTree::ImageOf of items with the state stored in the session, where 0 means
 * enabled and 1 disabled.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "model/picture_record.h"
#include "model/project_records.h"
#include "platform/text_field.h"
#include "tests/ui/frame_fixture.h"
#include "ui/main/main_window.h"
#include "ui/pictures/picture_view_port.h"
#include "ui/project/project_panel.h"
#include "ui/project/state_tree.h"
#include "ui/project/task_editor.h"

using namespace fotorake;

namespace
{
QPoint IconPoint(StateTree* tree, QTreeWidgetItem* item)
{
    // Half an icon width in from the row's left edge, at its vertical centre, so the click hits
    // the state icon rather than the label.
    const QRect rect = tree->visualItemRect(item);
    return {rect.left() + tree->iconSize().width() / 2, rect.center().y()};
}

std::string StoredName(FrameFixture& f, std::uint32_t id)
{
    // Dereferences the found task, so the id must exist in the session's project.
    return std::string(FieldText(f.session.Project().FindTask(id)->name));
}

// Records the order in which the picture views hear of a task.
class RecordingView final : public PictureViewPort
{
public:
    // log_ is a reference, so the list must outlive the view; each SelectTask appends the view's
    // name and the task id, for example "P1".
    RecordingView(QString name, QStringList& log) : name_(std::move(name)), log_(log) {}
    QWidget* Widget() override { return nullptr; }
    void SelectTask(std::uint32_t taskId, bool) override { log_.push_back(name_ + QString::number(taskId)); }
    void RefreshPictures() override {}
    void ClearPictures() override {}
    std::int32_t TaskFilter() const override { return 0; }
    std::optional<std::uint32_t> CurrentPictureId() const override { return std::nullopt; }
    void SelectPicture(std::uint32_t) override {}

private:
    QString name_;
    QStringList& log_;
};
} // namespace

class ProjectWindowTest final : public QObject
{
    Q_OBJECT

    // A frame with a project of three tasks, the second one disabled.
    struct Project
    {
        FrameFixture f;
        QString file;
        // Points at the window returned by f.Start, so it is valid only while f lives.
        MainWindow* frame = nullptr;
        StateTree* tree = nullptr;
        QTreeWidgetItem* root = nullptr;

        Project()
        {
            // The leading dash in "-two" makes that task start disabled; its caption shows as
            // "two".
            const auto made =
                f.MakeProject("p.FRP", {QStringLiteral("one"), QStringLiteral("-two"), QStringLiteral("three")});
            file = QString::fromStdString(made.string());
            frame = &f.Start(file);
            tree = frame->ProjectWindow()->TaskTree();
            root = tree->topLevelItem(0);
        }
        // Index into the root's children; the stored id is index + 1.
        QTreeWidgetItem* Task(int index) const { return root->child(index); }
    };

private slots:
    void ClickingTheIconOfADisabledTaskSelectsAndEnablesIt()
    {
        Project p;
        // Task(1) starts disabled; one click on its icon both selects and enables it, storing
        // state 0 for id 2.
        QCOMPARE(StateTree::ImageOf(p.Task(1)), int(StateTree::kDisabled));
        QTest::mouseClick(p.tree->viewport(), Qt::LeftButton, {}, IconPoint(p.tree, p.Task(1)));
        QCOMPARE(p.tree->currentItem(), p.Task(1));
        QCOMPARE(StateTree::ImageOf(p.Task(1)), int(StateTree::kEnabled));
        QCOMPARE(p.f.session.Project().FindTask(2)->state, 0);
        QCOMPARE(p.frame->TaskEditorPane()->Caption(), QStringLiteral("two"));
        // Storing the editor later keeps the state it was told.
        QTest::mouseClick(p.tree->viewport(), Qt::LeftButton, {}, p.tree->visualItemRect(p.Task(0)).center());
        QCOMPARE(p.f.session.Project().FindTask(2)->state, 0);
    }

    void SpaceTogglesTasksButNotTheRoot()
    {
        Project p;
        p.tree->setFocus();
        // Space on the root keeps its folder image; on a task it disables it and stores state 1.
        p.tree->setCurrentItem(p.root);
        QTest::keyClick(p.tree, Qt::Key_Space);
        QCOMPARE(StateTree::ImageOf(p.root), int(StateTree::kFolder));
        p.tree->setCurrentItem(p.Task(0));
        QTest::keyClick(p.tree, Qt::Key_Space);
        QCOMPARE(StateTree::ImageOf(p.Task(0)), int(StateTree::kDisabled));
        QCOMPARE(p.f.session.Project().FindTask(1)->state, 1);
        // the blank does not search for an item
        QCOMPARE(p.tree->currentItem(), p.Task(0));
    }

    void RunningTasksKeepTheirLightUntilTheEnd()
    {
        Project p;
        // MarkRunning gives the enabled task the running image, while the disabled one keeps its
        // own.
        p.frame->ProjectWindow()->MarkRunning();
        QCOMPARE(StateTree::ImageOf(p.Task(0)), int(StateTree::kRunning));
        QCOMPARE(StateTree::ImageOf(p.Task(1)), int(StateTree::kDisabled));
        // Clicking a running icon leaves it running.
        QTest::mouseClick(p.tree->viewport(), Qt::LeftButton, {}, IconPoint(p.tree, p.Task(0)));
        QCOMPARE(StateTree::ImageOf(p.Task(0)), int(StateTree::kRunning));
        // the light is never stored
        QCOMPARE(p.f.session.Project().FindTask(1)->state, 0);
        // A disabled task can still be enabled during the run.
        QTest::mouseClick(p.tree->viewport(), Qt::LeftButton, {}, IconPoint(p.tree, p.Task(1)));
        QCOMPARE(StateTree::ImageOf(p.Task(1)), int(StateTree::kEnabled));
        // DisableAllTasks does not replace the running image; EndOfRun then shows tasks 1 and 3 as
        // enabled.
        p.frame->ProjectWindow()->DisableAllTasks();
        QCOMPARE(StateTree::ImageOf(p.Task(0)), int(StateTree::kRunning));
        p.frame->ProjectWindow()->EndOfRun();
        QCOMPARE(StateTree::ImageOf(p.Task(0)), int(StateTree::kEnabled));
        QCOMPARE(StateTree::ImageOf(p.Task(2)), int(StateTree::kEnabled));
    }

    void DisableAllStoresEveryTask()
    {
        Project p;
        // Both actions reach the session for every task id from 1 to 3, not just the tree images.
        p.frame->Action(Command::DisableAllTasks)->trigger();
        for (std::uint32_t id : {1u, 2u, 3u})
            QCOMPARE(p.f.session.Project().FindTask(id)->state, 1);
        p.frame->Action(Command::EnableAllTasks)->trigger();
        for (std::uint32_t id : {1u, 2u, 3u})
            QCOMPARE(p.f.session.Project().FindTask(id)->state, 0);
    }

    void RenamingTheRootRenamesTheProjectAndTheCaptionFollows()
    {
        Project p;
        // BeginRename puts a QLineEdit in the viewport and Return commits it; QTRY waits for the
        // root's name to reach id 0, and the editor caption follows it.
        p.tree->BeginRename(p.root);
        auto* editor = p.tree->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor != nullptr);
        editor->setText(QStringLiteral("Holiday"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(StoredName(p.f, 0), std::string("Holiday"));
        QCOMPARE(p.frame->TaskEditorPane()->Caption(), QStringLiteral("Holiday"));
    }

    void LongNamesAreShownWholeButStoredCut()
    {
        Project p;
        p.tree->setCurrentItem(p.Task(0));
        p.tree->BeginRename(p.Task(0));
        auto* editor = p.tree->viewport()->findChild<QLineEdit*>();
        // 70 characters are shown whole in the tree label, but the stored name keeps only the
        // first 63.
        const QString seventy(70, QLatin1Char('n'));
        editor->setText(seventy);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(p.Task(0)->text(0), seventy);
        QCOMPARE(StoredName(p.f, 1), std::string(63, 'n'));
        // Moving on stores the editor, whose caption is the long text: still 63.
        p.tree->setCurrentItem(p.Task(2));
        QCOMPARE(StoredName(p.f, 1), std::string(63, 'n'));
    }

    void EscapeRestoresTheLabelAndChangesNothing()
    {
        Project p;
        // Escape closes the inline editor; QTRY waits for the line edit to be gone before checking
        // that the label and the stored name are still "three".
        p.tree->setCurrentItem(p.Task(2));
        p.tree->BeginRename(p.Task(2));
        auto* editor = p.tree->viewport()->findChild<QLineEdit*>();
        editor->setText(QStringLiteral("changed"));
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(p.tree->viewport()->findChild<QLineEdit*>() == nullptr);
        QCOMPARE(p.Task(2)->text(0), QStringLiteral("three"));
        QCOMPARE(StoredName(p.f, 3), std::string("three"));
    }

    void SelectingAnotherTaskStoresTheEditorFirst()
    {
        Project p;
        p.tree->setCurrentItem(p.Task(0));
        // Text typed for task 1 is stored into task 1 when task 3 becomes current, and the field
        // then no longer shows it.
        auto* url = p.frame->TaskEditorPane()->findChild<QLineEdit*>(QStringLiteral("c1038"));
        url->setText(QStringLiteral("http://example.test/one/"));
        p.tree->setCurrentItem(p.Task(2));
        QCOMPARE(std::string(FieldText(p.f.session.Project().FindTask(1)->url)),
                 std::string("http://example.test/one/"));
        QVERIFY(url->text().isEmpty() || url->text() != QStringLiteral("http://example.test/one/"));
    }

    void TheOriginalsBoxIsSavedWithItsTaskAndShownWhenReopened()
    {
        Project p;
        // Looked up by object name through the editor pane on every use.
        const auto box = [&p] { return p.frame->TaskEditorPane()->findChild<QCheckBox*>("originalsOnly"); };
        p.tree->setCurrentItem(p.Task(0));
        QVERIFY(!box()->isChecked());
        QVERIFY(!box()->toolTip().isEmpty() && !box()->whatsThis().isEmpty());
        // Clicked 4 px from the left, on the indicator, at half height.
        QTest::mouseClick(box(), Qt::LeftButton, {}, QPoint(4, box()->height() / 2));
        QVERIFY(box()->isChecked());
        p.frame->Action(Command::SaveProject)->trigger();

        ProjectRecords saved;
        // A separate ProjectRecords rereads the saved file and must return 1; only task 1 carries
        // the option, and its files are closed before the frame reopens the same path.
        QCOMPARE(saved.OpenProjectFile(p.file.toStdString(), p.f.prompter), 1);
        QCOMPARE(int{saved.FindTask(1)->options.originalsOnly}, 1);
        QCOMPARE(int{saved.FindTask(3)->options.originalsOnly}, 0);
        saved.CloseProjectFiles();

        p.frame->OpenProjectByPath(p.file);
        // Reopening goes through the frame, so the cached tree and root are fetched again before
        // Task() is used.
        p.tree = p.frame->ProjectWindow()->TaskTree();
        p.root = p.tree->topLevelItem(0);
        // Selecting task 3 and then task 1 shows the box following each task's stored option.
        p.tree->setCurrentItem(p.Task(2));
        QVERIFY(!box()->isChecked());
        p.tree->setCurrentItem(p.Task(0));
        QVERIFY(box()->isChecked());
    }

    void TheActiveViewHearsOfTheTaskLast()
    {
        Project p;
        QStringList log;
        RecordingView pictures(QStringLiteral("P"), log);
        RecordingView search(QStringLiteral("S"), log);
        // A standalone ProjectPanel with two recording views; SetActiveMainTab takes a callback,
        // so the tab index is read afresh at each selection.
        ProjectPanel window(p.f.services, *p.frame->TaskEditorPane(), pictures, search);
        int activeTab = 1;
        window.SetActiveMainTab([&activeTab] { return activeTab; });
        window.Start(p.file);
        StateTree* tree = window.TaskTree();
        tree->setCurrentItem(tree->topLevelItem(0)->child(0));
        // With tab 1 active the search view S is told last; after switching to tab 0 the pictures
        // view P is, so child 2 gives "S3" and then "P3".
        QCOMPARE(log, (QStringList{QStringLiteral("P1"), QStringLiteral("S1")}));
        log.clear();
        activeTab = 0;
        tree->setCurrentItem(tree->topLevelItem(0)->child(2));
        QCOMPARE(log, (QStringList{QStringLiteral("S3"), QStringLiteral("P3")}));
    }

    void ContextMenusShowTheFramesCommandsOnEmptySpaceToo()
    {
        Project p;
        // The window has to be exposed before a context menu can pop up on it.
        p.frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.frame));
        QStringList shown;
        bool rootSelectedDisablesRemove = false;
        // The menu runs its own event loop inside sendEvent, so this zero-delay timer fires while
        // it is open, records the action names and closes it.
        QTimer::singleShot(0,
                           [&]
                           {
                               auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                               QVERIFY(menu != nullptr);
                               for (QAction* action : menu->actions())
                                   shown.push_back(action->objectName());
                               // Action 1 is remove-task, which must be disabled while the root is
                               // selected.
                               rootSelectedDisablesRemove = !menu->actions().at(1)->isEnabled();
                               menu->close();
                           });
        p.tree->setCurrentItem(p.root);
        // Three pixels above the viewport bottom lies below the three task rows, so the menu opens
        // on empty space.
        const QPoint empty(p.tree->viewport()->width() / 2, p.tree->viewport()->height() - 3);
        QContextMenuEvent event(QContextMenuEvent::Mouse, empty, p.tree->viewport()->mapToGlobal(empty));
        QApplication::sendEvent(p.tree->viewport(), &event);
        QCOMPARE(shown, (QStringList{QStringLiteral("new-task"), QStringLiteral("remove-task"),
                                     QStringLiteral("rename-task")}));
        QVERIFY(rootSelectedDisablesRemove);
    }

    void DarkPaletteTakesTheDarkImages()
    {
        Project p;
        // The default palette gives the light images; a Base colour of (30, 30, 30) switches to
        // the dark ones.
        QVERIFY(!p.tree->DarkImages());
        QPalette dark = p.tree->palette();
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
        p.tree->setPalette(dark);
        QVERIFY(p.tree->DarkImages());
    }

    void RemoveTaskAsksThenShowsTheTaskNowSelected()
    {
        Project p;
        p.tree->setCurrentItem(p.Task(1));
        // One yes answer is queued for the confirmation, which must be asked exactly once with
        // this text.
        p.f.prompter.answers = {true};
        QTRY_VERIFY(p.frame->Action(Command::RemoveTask)->isEnabled());
        p.frame->Action(Command::RemoveTask)->trigger();
        QCOMPARE(p.f.prompter.questions.size(), 1u);
        QCOMPARE(p.f.prompter.questions.front(),
                 std::string("Are you sure you want to remove this task and its pictures?"));
        // Task id 2 is gone from both the session and the tree; whichever item becomes current,
        // the editor caption matches it.
        QVERIFY(p.f.session.Project().FindTask(2) == nullptr);
        QCOMPARE(p.root->childCount(), 2);
        QVERIFY(p.tree->currentItem() != nullptr);
        QCOMPARE(p.frame->TaskEditorPane()->Caption(), p.tree->currentItem()->text(0));
    }

    void RemoveTaskDeletesThePicturesOfTheRemovedTask()
    {
        Project p;
        const std::filesystem::path folder = p.f.session.PictureFolder();
        // Writes a file under folder/<first letter>/<rest after the letter and backslash> and
        // registers a picture record for it, returning the new picture's id.
        auto add = [&](std::int32_t taskId, const std::string& saved)
        {
            // substr(0, 1) is the subfolder letter, and substr(2) skips it together with the
            // backslash.
            std::filesystem::create_directories(folder / saved.substr(0, 1));
            WriteFileBytes(folder / saved.substr(0, 1) / saved.substr(2), "picture");
            PictureFileRecord record{};
            record.taskId = taskId;
            CopyToField(record.savedName, saved);
            CopyToField(record.fileName, "a.jpg");
            // 7 is the length of the "picture" bytes written above.
            record.size = 7;
            record.type = 5;
            return p.f.pictures.AddPicture(record, nullptr)->id;
        };
        const std::uint32_t kept = add(1, "A\\Bq3xR8kZtYw2mN0pLcAa.jpg");
        const std::uint32_t removed = add(3, "B\\Bq3xR8kZtYw2mN0pLcAb.jpg");
        // The Pictures view shows task 1 while task 3 is removed.
        p.frame->PicturesPort().SelectTask(1, true);
        p.tree->setCurrentItem(p.Task(2));
        QTRY_VERIFY(p.frame->Action(Command::RemoveTask)->isEnabled());
        p.f.prompter.answers = {true};
        // Removing task 3 marks its picture as removed and deletes its file, while task 1's
        // picture and file stay.
        p.frame->Action(Command::RemoveTask)->trigger();
        QVERIFY(p.f.session.Project().FindTask(3) == nullptr);
        QCOMPARE(p.f.pictures.PictureList().FindById(removed)->state, kPictureRemoved);
        QVERIFY(!std::filesystem::exists(folder / "B" / "Bq3xR8kZtYw2mN0pLcAb.jpg"));
        QVERIFY(p.f.pictures.PictureList().FindById(kept)->state != kPictureRemoved);
        QVERIFY(std::filesystem::exists(folder / "A" / "Bq3xR8kZtYw2mN0pLcAa.jpg"));
    }
};

QTEST_MAIN(ProjectWindowTest)
#include "project_window_test.moc"
