/*
 * Exercises the search form and tab, the bulk check, copy, move, delete and export commands, and
 * the picture properties dialog against a real project. PictureProject uses FrameFixture to open a
 * saved project with three tasks in the main window. It adds pictures straight into the library,
 * writing each picture's bytes under the project's picture folder. Commands go through the
 * window's actions, while the fixture's queued prompter answers, folder answers and message log
 * stand in for the user. DialogWatch filters every application event to record progress-dialog
 * captions and can cancel a dialog with Escape. StoredStateOf rereads the database file, so the
 * checks see what was written and not only memory.
 */
#include <memory>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "library/library_context.h"
#include "library/search_criteria.h"
#include "model/picture_addresses.h"
#include "model/picture_folder.h"
#include "model/profile_defaults.h"
#include "platform/progress.h"
#include "platform/text_field.h"
#include "tests/support/test_pictures.h"
#include "tests/ui/frame_fixture.h"
#include "ui/dialogs/export_dialog.h"
#include "ui/dialogs/picture_properties_dialog.h"
#include "ui/main/main_window.h"
#include "ui/pictures/picture_list_view.h"
#include "ui/pictures/picture_page_model.h"
#include "ui/pictures/search_form.h"
#include "ui/pictures/search_view.h"
#include "ui/project/project_panel.h"
#include "ui/project/state_tree.h"

using namespace fotorake;

namespace
{
using Messages = std::vector<std::string>;

// A saved project with three tasks open in the main window, and pictures added to its database.
struct PictureProject
{
    // Saves Pictures.FRP with tasks one, two and three, opens it in the main window, and keeps the
    // picture folder and task tree for the helpers.
    PictureProject()
    {
        const auto file =
            f.MakeProject("Pictures.FRP", {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        frame = &f.Start(QString::fromStdString(file.string()));
        folder = f.session.PictureFolder();
        tree = frame->ProjectWindow()->TaskTree();
    }

    // Field values for one picture to add. The defaults make a normal picture in task 1, named
    // a.jpg, of type 5 (shown as JPG by the properties dialog), whose file holds the bytes
    // "picture".
    struct Picture
    {
        explicit Picture(std::int32_t task = 1, std::string referrerText = {}, std::string notesText = {},
                         std::uint8_t pictureState = kPictureNormal, std::string name = "a.jpg",
                         std::string content = "picture")
            : taskId(task), referrer(std::move(referrerText)), notes(std::move(notesText)), state(pictureState),
              fileName(std::move(name)), bytes(std::move(content))
        {
        }

        std::int32_t taskId;
        std::string referrer;
        std::string notes;
        std::uint8_t state;
        std::string fileName;
        std::string bytes;
        // Seconds since the epoch; Add sets the download time one minute later.
        std::int32_t fileDate = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::uint8_t depth = 0;
        std::uint8_t type = 5;
        std::uint8_t frames = 0;
    };

    // Adds a picture whose file holds its bytes; its id.
    std::uint32_t Add(const Picture& picture)
    {
        // The stored name starts with the subfolder A and a backslash. The file itself is written
        // without those two characters, under folder/A.
        std::string saved = "A\\Bq3xR8kZtYw2mN0pL";
        // Appends next in base 26 as letters, lowest digit first, until the name reaches 22
        // characters, padding with 'a'. For example, 0 gives aaa and 27 gives bba, so each picture
        // added in a test gets its own file.
        for (int n = next++; saved.size() < 22; n /= 26)
            saved += static_cast<char>('a' + n % 26);
        saved += ".jpg";
        std::filesystem::create_directories(folder / "A");
        WriteFileBytes(folder / "A" / saved.substr(2), picture.bytes);
        PictureFileRecord record{};
        record.taskId = picture.taskId;
        CopyToField(record.savedName, saved);
        CopyToField(record.fileName, picture.fileName);
        CopyToField(record.referrer, picture.referrer);
        CopyToField(record.notes, picture.notes);
        record.size = static_cast<std::int32_t>(picture.bytes.size());
        record.type = picture.type;
        record.fileDate = picture.fileDate;
        record.width = picture.width;
        record.height = picture.height;
        record.depth = picture.depth;
        record.frames = picture.frames;
        // Add returns 0 if the library refuses the record.
        auto added = f.pictures.AddPicture(record, nullptr);
        if (!added)
            return 0;
        // A picture enters the library unchecked and downloaded now; the test's own values go in after.
        added->state = picture.state;
        added->downloadTime = picture.fileDate + 60;
        // Returns the id only when the update touched exactly one record, and 0 otherwise.
        return f.pictures.UpdatePicture(*added, nullptr) == 1 ? added->id : 0;
    }

    void SetState(std::uint32_t id, std::uint8_t state)
    {
        // The id must name an existing picture, because FindById's result is used without a check.
        PictureRecord picture = *f.pictures.PictureList().FindById(id);
        picture.state = state;
        QCOMPARE(f.pictures.UpdatePicture(picture, nullptr), 1);
    }

    [[nodiscard]] std::uint8_t StateOf(std::uint32_t id) const { return f.pictures.PictureList().FindById(id)->state; }
    // The state as stored: the database read again from its file.
    [[nodiscard]] std::uint8_t StoredStateOf(std::uint32_t id) const
    {
        // A second library opened on the same file shows what was saved. A value of 255 marks a
        // file that would not open or an id that was not found.
        PictureLibrary reread;
        if (reread.OpenPictureBase(folder / kPictureDatabaseFile) != 1)
            return 255;
        const auto picture = reread.PictureList().FindById(id);
        return picture ? picture->state : 255;
    }

    // Index 0 selects the root, which stands for the whole project; index n selects the root's nth
    // child.
    void SelectTask(int index)
    {
        QTreeWidgetItem* root = tree->topLevelItem(0);
        tree->setCurrentItem(index == 0 ? root : root->child(index - 1));
    }

    // Runs a command once its enable rule lets it.
    void Trigger(Command command)
    {
        // QTRY_VERIFY spins events until the action is enabled, and fails the test if it never is.
        QTRY_VERIFY(frame->Action(command)->isEnabled());
        frame->Action(command)->trigger();
    }

    FrameFixture f;
    MainWindow* frame = nullptr;
    std::filesystem::path folder;
    StateTree* tree = nullptr;
    // Counter that feeds the unique stored names made by Add.
    int next = 0;
};

// qFatal ends the whole run when the widget is missing, so no test goes on with a null pointer.
template <typename Widget> Widget* Find(QWidget* parent, const char* name)
{
    auto* widget = parent->findChild<Widget*>(QString::fromLatin1(name));
    if (widget == nullptr)
        qFatal("no widget %s", name);
    return widget;
}

std::vector<std::uint32_t> SearchResultIds(PictureLibrary& pictures)
{
    std::vector<std::uint32_t> ids;
    for (const PictureRecord& picture : pictures.SearchResults().Records())
        ids.push_back(picture.id);
    return ids;
}

// Formats seconds since the epoch in local time, to the minute, as the properties dialog shows its
// dates.
QString LocalMinutes(qint64 time)
{
    return QDateTime::fromSecsSinceEpoch(time).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Watches a dialog being shown: records its captions and, when asked, presses Escape in it before anything
// else reaches it.
class DialogWatch final : public QObject
{
public:
    // The filter is installed on the application, so it sees the events of every object, including
    // dialogs made later.
    DialogWatch(const char* dialogName, bool pressEscape)
        : dialogName_(QString::fromLatin1(dialogName)), pressEscape_(pressEscape)
    {
        qApp->installEventFilter(this);
    }
    ~DialogWatch() override { qApp->removeEventFilter(this); }

    QStringList captions;

protected:
    // Matches the dialog by object name at its Show event. Returning false lets every event go on
    // to its target.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == dialogName_)
        {
            captions.push_back(static_cast<QWidget*>(watched)->windowTitle());
            // At once: the job goes on beside the dialog, and stops at the first test of Cancel after this.
            if (pressEscape_)
            {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                // sendEvent delivers the key press synchronously, before the Show handling
                // returns.
                QCoreApplication::sendEvent(watched, &escape);
            }
        }
        return false;
    }

private:
    QString dialogName_;
    bool pressEscape_;
};

// A profile the search can offer, after the root one that is never offered.
void AddUserProfile(ProfileList& profiles, const char* name)
{
    // The root profile fills the first record when the list is empty, so user profiles start at
    // record 1.
    if (profiles.RecordCount() == 0)
        static_cast<void>(profiles.AddProfile(BuiltInRootProfile()));
    ProfileRecord profile = DefaultProfile();
    CopyToField(profile.name, name);
    profile.id = 1;
    QVERIFY(profiles.AddProfile(profile) > 0);
}
} // namespace

class SearchBulkPropertiesTest final : public QObject
{
    Q_OBJECT

private slots:
    // An empty form refuses to search, says why and remembers nothing. A chosen profile or a typed
    // file name is enough to search, and each search saves its criteria in the SEARCH section.
    void SearchWithNothingToLookForAsksForSomething()
    {
        FrameFixture f;
        AddUserProfile(f.session.Profiles(), "Big ones");
        SearchForm form(f.session.Profiles(), f.settings, f.prompter);
        QSignalSpy requested(&form, &SearchForm::searchRequested);
        QVERIFY(!form.RequestSearch());
        QCOMPARE(f.prompter.messages, Messages{"Please input some search options."});
        QCOMPARE(requested.count(), 0);
        // A refused search saves no criteria.
        QVERIFY(!f.settings.Get("SEARCH", "URL").has_value());
        // The first profile entry alone is no criterion; the second one is, and a reload keeps it chosen.
        AddUserProfile(f.session.Profiles(), "Small ones");
        form.ReloadProfiles();
        Find<QComboBox>(&form, "SearchProfile")->setCurrentIndex(1);
        form.ReloadProfiles();
        QCOMPARE(Find<QComboBox>(&form, "SearchProfile")->currentIndex(), 1);
        Find<QPushButton>(&form, "SearchButton")->click();
        QCOMPARE(requested.count(), 1);
        // The setting holds the list position 1, while ProfileId is the id of record 2, Small
        // ones, which comes after the root and Big ones.
        QCOMPARE(f.settings.GetInt("SEARCH", "PROFILE", -1), 1);
        QCOMPARE(*form.ProfileId(), f.session.Profiles().Records()[2].id);
        // Enter in a text field searches as well.
        Find<QLineEdit>(&form, "SearchFileName")->setText(QStringLiteral("beach"));
        QTest::keyClick(Find<QLineEdit>(&form, "SearchFileName"), Qt::Key_Return);
        QCOMPARE(requested.count(), 2);
        QCOMPARE(f.settings.GetString("SEARCH", "FILENAME", ""), std::string("beach"));
    }

    // Criteria saved in the settings fill the form when it is built, with dates stored as
    // local-midnight times. Each date picker is enabled only while its box is ticked.
    void RememberedCriteriaAreShownAndDatePickersFollowTheirBoxes()
    {
        FrameFixture f;
        AddUserProfile(f.session.Profiles(), "Big ones");
        AddUserProfile(f.session.Profiles(), "Small ones");
        const std::time_t march5 = *LocalMidnight(2024, 3, 5);
        f.settings.Set("SEARCH", "URL", "gallery;photo");
        f.settings.Set("SEARCH", "FILENAME", "dusk");
        // The angle brackets must come back as plain text, not read as markup.
        f.settings.Set("SEARCH", "NOTE", "<b>x</b>");
        // Position 1 in the offered list, which shows the second user profile.
        f.settings.SetInt("SEARCH", "PROFILE", 1);
        f.settings.SetInt("SEARCH", "CREATEAFTER", march5);
        f.settings.SetInt("SEARCH", "DOWNBEFORE", *LocalMidnight(2025, 12, 31));
        f.settings.SetInt("SEARCH", "ONLYCHECKED", 1);
        SearchForm form(f.session.Profiles(), f.settings, f.prompter);
        QCOMPARE(Find<QLineEdit>(&form, "SearchUrl")->text(), QStringLiteral("gallery;photo"));
        QCOMPARE(Find<QLineEdit>(&form, "SearchFileName")->text(), QStringLiteral("dusk"));
        QCOMPARE(Find<QLineEdit>(&form, "SearchNotes")->text(), QStringLiteral("<b>x</b>"));
        QCOMPARE(Find<QLineEdit>(&form, "SearchUrl")->maxLength(), 256);
        QCOMPARE(Find<QLineEdit>(&form, "SearchUrl")->accessibleName(), QStringLiteral("Page address contains:"));
        QCOMPARE(Find<QLineEdit>(&form, "SearchFileName")->accessibleName(), QStringLiteral("File name contains:"));
        QCOMPARE(Find<QComboBox>(&form, "SearchProfile")->currentText(), QStringLiteral("Small ones"));
        QVERIFY(Find<QCheckBox>(&form, "SearchOnlyChecked")->isChecked());
        QVERIFY(Find<QCheckBox>(&form, "CreatedAfterCheck")->isChecked());
        QCOMPARE(Find<QDateEdit>(&form, "CreatedAfter")->date(), QDate(2024, 3, 5));
        QVERIFY(Find<QDateEdit>(&form, "CreatedAfter")->isEnabled());
        QVERIFY(Find<QDateEdit>(&form, "CreatedAfter")->calendarPopup());
        QCOMPARE(Find<QDateEdit>(&form, "DownloadedBefore")->date(), QDate(2025, 12, 31));
        // Dates with no saved value leave their box clear and their picker disabled.
        for (const char* name : {"CreatedBefore", "DownloadedAfter"})
        {
            QVERIFY(!Find<QCheckBox>(&form, (std::string(name) + "Check").c_str())->isChecked());
            QVERIFY(!Find<QDateEdit>(&form, name)->isEnabled());
        }

        // A box ticked enables its picker; the chosen day is kept as its local midnight.
        Find<QCheckBox>(&form, "DownloadedAfterCheck")->setChecked(true);
        QVERIFY(Find<QDateEdit>(&form, "DownloadedAfter")->isEnabled());
        Find<QDateEdit>(&form, "DownloadedAfter")->setDate(QDate(2025, 1, 2));
        Find<QCheckBox>(&form, "CreatedAfterCheck")->setChecked(false);
        QVERIFY(!Find<QDateEdit>(&form, "CreatedAfter")->isEnabled());
        QVERIFY(form.RequestSearch());
        QCOMPARE(f.settings.GetInt("SEARCH", "DOWNAFTER", 0), std::int64_t{*LocalMidnight(2025, 1, 2)});
        // An unticked box saves 0 in place of its date.
        QCOMPARE(f.settings.GetInt("SEARCH", "CREATEAFTER", -1), 0);
        // Remembered in the settings file, not only in memory.
        IniSettingsStore reread(f.settings.File());
        QCOMPARE(reread.GetString("SEARCH", "NOTE", ""), std::string("<b>x</b>"));
        QCOMPARE(reread.GetInt("SEARCH", "ONLYCHECKED", 0), 1);
    }

    // Opening the tab puts focus in the URL field. A search fills the results below the form,
    // selects the project root in the task tree and moves focus to the list.
    void TheSearchTabHoldsTheFormAndShowsItsResultsBelow()
    {
        PictureProject p;
        const std::uint32_t gallery = p.Add(PictureProject::Picture(1, "http://a.test/Gallery/1.htm"));
        p.Add(PictureProject::Picture(2, "http://a.test/other.htm"));
        const std::uint32_t photo = p.Add(PictureProject::Picture(3, "http://b.test/PHOTO.htm"));
        // A picture with no page address, which no URL term can match.
        p.Add(PictureProject::Picture(1, ""));
        p.SelectTask(2);
        p.frame->show();
        QApplication::setActiveWindow(p.frame);
        p.Trigger(Command::SearchPictures);
        SearchView* view = p.frame->SearchTab();
        QCOMPARE(p.frame->MainTabs()->currentWidget(), static_cast<QWidget*>(view));
        QVERIFY(view->isAncestorOf(Find<QLineEdit>(view, "SearchUrl")));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Find<QLineEdit>(view, "SearchUrl")));
        // Opening the tab runs no search.
        QVERIFY(p.f.pictures.SearchResults().Size() == 0);

        QTest::keyClicks(Find<QLineEdit>(view, "SearchUrl"), QStringLiteral("photo;gallery"));
        Find<QPushButton>(view, "SearchButton")->click();
        // The terms are split at the semicolon and matched without regard to case, so Gallery and
        // PHOTO both match. The results come in library order, not in the order of the terms.
        QCOMPARE(SearchResultIds(p.f.pictures), (std::vector<std::uint32_t>{gallery, photo}));
        QCOMPARE(view->Model()->Count(), 2);
        // The search moved the task selection from the second task back to the root.
        QCOMPARE(p.tree->currentItem(), p.tree->topLevelItem(0));
        QCOMPARE(p.f.settings.GetString("SEARCH", "URL", ""), std::string("photo;gallery"));
        QCOMPARE(p.frame->focusWidget(), static_cast<QWidget*>(view->List()->currentWidget()));
        // The results sit below the form.
        const QPoint formBottom = view->Form()->mapTo(view, QPoint(0, view->Form()->height()));
        QVERIFY(view->List()->mapTo(view, QPoint(0, 0)).y() >= formBottom.y());
    }

    // A search cancelled from its progress dialog clears the previous results instead of keeping
    // them.
    void CancelledSearchLeavesNoResults()
    {
        PictureProject p;
        for (int n = 0; n < 30; ++n)
            p.Add(PictureProject::Picture(1 + n % 3, "http://a.test/gallery.htm"));
        // Fills the results with all 30 pictures so the test can see them cleared.
        p.f.pictures.SearchResults().Append(p.f.pictures.Pictures());
        // Going to the form runs nothing.
        p.Trigger(Command::SearchPictures);
        QCOMPARE(p.f.pictures.SearchResults().Size(), std::size_t{30});

        // Cancel in the progress dialog once the search has begun.
        const DialogWatch cancel("d360", true);
        Find<QLineEdit>(p.frame->SearchTab(), "SearchUrl")->setText(QStringLiteral("gallery"));
        Find<QPushButton>(p.frame->SearchTab(), "SearchButton")->click();
        QCOMPARE(cancel.captions, QStringList{QStringLiteral("Searching pictures...")});
        // All 30 pictures would match gallery, yet none remain after the cancel.
        QCOMPARE(p.f.pictures.SearchResults().Size(), std::size_t{0});
        QCOMPARE(p.frame->SearchTab()->Model()->Count(), 0);
    }

    // Check, uncheck and invert report how many pictures changed, act only on the selected task's
    // pictures, leave removed pictures alone, and save the result.
    void BulkCommandsTellTheirCounts()
    {
        PictureProject p;
        // Task 1 holds a and b unchecked, c checked, and one removed picture; other is in task 2.
        const std::uint32_t a = p.Add(PictureProject::Picture(1)), b = p.Add(PictureProject::Picture(1)),
                            c = p.Add(PictureProject::Picture(1, "", "", kPictureChecked));
        const std::uint32_t other = p.Add(PictureProject::Picture(2));
        const std::uint32_t removed = p.Add(PictureProject::Picture(1, "", "", kPictureRemoved));
        p.SelectTask(1);
        auto watch = std::make_unique<DialogWatch>("d361", false);
        // Checks a and b only: c is already checked and the removed picture is skipped, giving
        // Checked 2 items.
        p.Trigger(Command::CheckAll);
        QCOMPARE(p.StoredStateOf(a), kPictureChecked);
        QCOMPARE(p.StoredStateOf(other), kPictureNormal);
        QCOMPARE(p.StoredStateOf(removed), kPictureRemoved);
        p.SetState(b, kPictureNormal);
        // With b reset, a and c are checked. The first invert gives Checked 1 and Unchecked 2,
        // leaving only b checked. The second invert gives Checked 2 and Unchecked 1, and CheckNone
        // then unchecks a and c.
        p.Trigger(Command::InvertChecked);
        p.Trigger(Command::InvertChecked);
        p.Trigger(Command::CheckNone);
        // Every picture of the project when the root is selected.
        p.SelectTask(0);
        // From the root, all four pictures that are not removed are unchecked, so all four are
        // checked, other included.
        p.Trigger(Command::CheckAll);
        QCOMPARE(p.f.prompter.messages,
                 (Messages{"Checked 2 items.", "Checked 1 items and Unchecked 2 items.",
                           "Checked 2 items and Unchecked 1 items.", "Unchecked 2 items.", "Checked 4 items."}));
        QCOMPARE(p.StoredStateOf(other), kPictureChecked);
        QCOMPARE(p.StateOf(c), kPictureChecked);
        QCOMPARE(watch->captions, (QStringList{QStringLiteral("Searching picture for check..."),
                                               QStringLiteral("Searching picture for invert check..."),
                                               QStringLiteral("Searching picture for invert check..."),
                                               QStringLiteral("Searching picture for uncheck..."),
                                               QStringLiteral("Searching picture for check...")}));

        // Cancel stops after the picture in hand; what was done stays done and is told.
        p.Trigger(Command::CheckNone);
        watch = std::make_unique<DialogWatch>("d361", true);
        p.f.prompter.messages.clear();
        p.Trigger(Command::CheckAll);
        QCOMPARE(p.f.prompter.messages, Messages{"Checked 1 items."});
        watch.reset();

        // A task without pictures.
        p.f.prompter.messages.clear();
        p.SelectTask(3);
        for (Command command : {Command::CheckAll, Command::CheckNone, Command::InvertChecked})
            p.Trigger(command);
        // Each of the three commands gives the same message for the third task, which has no
        // pictures.
        QCOMPARE(p.f.prompter.messages, Messages(3, "There are no pictures in this task."));
    }

    // Copy and move ask for a folder through the fixture's queued answers, and the folder chosen
    // for a copy is saved as COPYMOVE DEFAULTPATH with a trailing slash. Delete asks first and
    // then marks the pictures removed.
    void CopyMoveAndDeleteCheckedRememberTheFolder()
    {
        PictureProject p;
        const std::uint32_t sunset = p.Add(PictureProject::Picture(1, "", "", kPictureChecked, "sunset.jpg", "sunset"));
        const std::uint32_t dawn = p.Add(PictureProject::Picture(1, "", "", kPictureChecked, "dawn.jpg", "dawn"));
        const std::uint32_t kept = p.Add(PictureProject::Picture(1, "", "", kPictureNormal, "kept.jpg", "kept"));
        const auto keep = p.f.dir / "keep";
        std::filesystem::create_directories(keep);
        const QString keepFolder = QString::fromStdString(keep.string());
        p.SelectTask(1);

        // Answers for three folder choosers in turn: the copy, the first move, and an empty answer
        // that cancels the second move.
        p.f.folders = {keepFolder, keepFolder, {}};
        p.Trigger(Command::CopyChecked);
        // Only the two checked pictures, sunset and dawn, are copied.
        QCOMPARE(p.f.prompter.messages.back(), "Copy 2 pictures to " + keep.string() + "/.");
        QCOMPARE(ListFolder(keep).size(), std::size_t{2});
        QCOMPARE(IniSettingsStore(p.f.settings.File()).GetString("COPYMOVE", "DEFAULTPATH", ""), keep.string() + "/");

        // The chooser starts in the remembered folder; moving asks once the folder is chosen.
        p.f.prompter.answers = {false};
        p.Trigger(Command::MoveChecked);
        // The copy's chooser started with no folder, and the move's started in the saved folder
        // with its slash.
        QCOMPARE(p.f.folderStarts, (QStringList{QString(), keepFolder + QLatin1Char('/')}));
        QCOMPARE(p.f.prompter.questions.back(), std::string("Are you sure you want to move these pictures?"));
        // Answering no leaves sunset where it was and still checked.
        QCOMPARE(p.StateOf(sunset), kPictureChecked);
        // Cancel in the chooser ends the move before any question.
        p.Trigger(Command::MoveChecked);
        QCOMPARE(p.f.prompter.questions.size(), std::size_t{1});

        // Only sunset stays checked, so delete reports one item.
        p.SetState(dawn, kPictureNormal);
        p.f.prompter.answers = {true};
        p.Trigger(Command::DeleteChecked);
        QCOMPARE(p.f.prompter.questions.back(), std::string("Are you sure you want to delete these pictures?"));
        QCOMPARE(p.f.prompter.messages.back(), std::string("Deleted 1 items."));
        // Deleting marks the record removed and writes it to the file; the unchecked pictures are
        // untouched.
        QCOMPARE(p.StoredStateOf(sunset), kPictureRemoved);
        QCOMPARE(p.StoredStateOf(dawn), kPictureNormal);
        QCOMPARE(p.StoredStateOf(kept), kPictureNormal);
    }

    // With the search tab in front, CheckNone changes both the shown results and the library, and
    // the tab stays in front.
    void CheckNoneWithTheSearchTabInFrontReachesBothLists()
    {
        PictureProject p;
        const std::uint32_t a = p.Add(PictureProject::Picture(1, "http://a.test/", "", kPictureChecked));
        const std::uint32_t b = p.Add(PictureProject::Picture(1, "http://a.test/", "", kPictureChecked));
        p.Trigger(Command::SearchPictures);
        Find<QCheckBox>(p.frame->SearchTab(), "SearchOnlyChecked")->setChecked(true);
        Find<QPushButton>(p.frame->SearchTab(), "SearchButton")->click();
        // Tab 1 is the search tab, which the search leaves in front.
        QCOMPARE(p.frame->MainTabs()->currentIndex(), 1);
        QCOMPARE(SearchResultIds(p.f.pictures), (std::vector<std::uint32_t>{a, b}));
        p.Trigger(Command::CheckNone);
        QCOMPARE(p.f.prompter.messages.back(), std::string("Unchecked 2 items."));
        QCOMPARE(p.frame->MainTabs()->currentIndex(), 1);
        // The result records themselves carry the new state, not only the library's list.
        for (const PictureRecord& picture : p.f.pictures.SearchResults().Records())
            QCOMPARE(picture.state, kPictureNormal);
        QCOMPARE(p.StoredStateOf(a), kPictureNormal);
    }

    // The dialog shows each fact of the stored record, with HTML in the texts shown as plain
    // characters, and scales a preview of the file.
    void PropertiesShowThePictureAndItsPreview()
    {
        PictureProject p;
        // The referrer and notes hold markup to show that it appears as typed.
        PictureProject::Picture facts(1, "http://a.test/<b>page</b>.htm", "<b>x</b>", kPictureNormal, "sunset.png");
        // A real 400 by 300 PNG, so that the preview can be decoded; its byte count sets the size
        // field.
        facts.bytes = MakePng(400, 300, 2, 8).bytes;
        facts.fileDate = 1'700'000'000;
        facts.width = 400;
        facts.height = 300;
        facts.depth = 24;
        // Type 9 is shown as PNG.
        facts.type = 9;
        const std::uint32_t id = p.Add(facts);
        NoProgress progress;
        LibraryContext context{p.f.pictures, p.folder, p.f.prompter, progress, p.f.settings};
        PicturePropertiesDialog dialog(context, id);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Properties for sunset.png"));
        QCOMPARE(Find<QPlainTextEdit>(&dialog, "c1118")->toPlainText(),
                 QStringLiteral("http://a.test/<b>page</b>.htm"));
        QVERIFY(Find<QPlainTextEdit>(&dialog, "c1118")->isReadOnly());
        QCOMPARE(Find<QPlainTextEdit>(&dialog, "c1119")->toPlainText(), QStringLiteral("<b>x</b>"));
        const std::string stored(FieldText(p.f.pictures.PictureList().FindById(id)->savedName));
        // The saved name uses a backslash, which the dialog shows as a slash.
        QVERIFY2(stored.find('\\') != std::string::npos, stored.c_str());
        // The size is given in whole KB as bytes / 1024 + 1.
        const std::pair<const char*, QString> fields[] = {
            {"c1120", QString::fromStdString(stored).replace(QLatin1Char('\\'), QLatin1Char('/'))},
            {"c1121", QStringLiteral("PNG")},
            {"c1128", QString::number(facts.bytes.size() / 1024 + 1) + QStringLiteral("KB")},
            {"c1122", LocalMinutes(facts.fileDate)},
            {"c1123", LocalMinutes(facts.fileDate + 60)},
            {"c1124", QStringLiteral("400")},
            {"c1125", QStringLiteral("300")},
            {"c1126", QStringLiteral("24 bits")},
        };
        for (const auto& [name, text] : fields)
            QCOMPARE(Find<QLineEdit>(&dialog, name)->text(), text);
        // A plain PNG keeps the frame-count field hidden.
        QVERIFY(Find<QLineEdit>(&dialog, "c1127")->isHidden());
        // 400 × 300 fits 165 × 195 at 165 wide, the height rounded down.
        const QPixmap preview = Find<QLabel>(&dialog, "c1129")->pixmap();
        QCOMPARE(preview.size(), QSize(165, 123));
    }

    // Covers three cases: sizes round up to whole kilobytes except for an empty file, and unknown
    // types show an empty name. A missing id leaves every field empty, and accepting it writes
    // nothing.
    void PropertiesSizesTypesAndAMissingPicture()
    {
        PictureProject p;
        NoProgress progress;
        LibraryContext context{p.f.pictures, p.folder, p.f.prompter, progress, p.f.settings};
        // Each entry gives bytes, type, size text and type name. 0 bytes gives 0KB, 1024 bytes
        // gives 1024 / 1024 + 1 = 2KB, and 1023 bytes gives 0 + 1 = 1KB. Types 0 and 14 get no
        // name.
        const std::tuple<std::string, std::uint8_t, const char*, const char*> cases[] = {
            {"", 5, "0KB", "JPG"},
            {std::string(1024, 'x'), 0, "2KB", ""},
            {std::string(1023, 'x'), 14, "1KB", ""},
        };
        for (const auto& [bytes, type, size, typeName] : cases)
        {
            PictureProject::Picture facts;
            facts.bytes = bytes;
            facts.type = type;
            PicturePropertiesDialog dialog(context, p.Add(facts));
            QCOMPARE(Find<QLineEdit>(&dialog, "c1128")->text(), QString::fromLatin1(size));
            QCOMPARE(Find<QLineEdit>(&dialog, "c1121")->text(), QString::fromLatin1(typeName));
            // An undecodable file gets no preview.
            QVERIFY(Find<QLabel>(&dialog, "c1129")->pixmap().isNull());
        }
        // Id 999 names no picture in this project.
        PicturePropertiesDialog missing(context, 999);
        for (const char* name : {"c1120", "c1121", "c1128", "c1122", "c1124"})
            QVERIFY(Find<QLineEdit>(&missing, name)->text().isEmpty());
        QTest::keyClicks(Find<QPlainTextEdit>(&missing, "c1119"), QStringLiteral("note"));
        // Clears the changed flag set by adding pictures, so the check below sees only what accept
        // did.
        static_cast<void>(p.f.pictures.TakeLibraryChanged());
        missing.accept();
        QVERIFY(!p.f.pictures.TakeLibraryChanged());
        // Accepting on a missing picture stores the typed note nowhere and shows no message.
        QVERIFY(p.f.prompter.messages.empty());
    }

    // Today's kinds are named as their users know them, with their frame count; the classic kinds keep
    // the count hidden, an animated GIF included.
    void PropertiesNameTodaysKindsAndCountTheirFrames()
    {
        PictureProject p;
        NoProgress progress;
        LibraryContext context{p.f.pictures, p.folder, p.f.prompter, progress, p.f.settings};
        // Three frames of the same 20 by 10 gradient feed every animated case.
        std::vector<AnimationTestFrame> frames(3);
        for (AnimationTestFrame& frame : frames)
            frame.pixels = GradientBitmap(20, 10);
        const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
                                "<rect width='20' height='10' fill='red'/></svg>";
        struct Case
        {
            std::string bytes;
            std::uint8_t type, frames;
            const char* kind;
            const char* frameText; // none: the field stays hidden
        };
        // Each case pairs a file with the type and frame count stored in its record. The kind text
        // depends on both: WebP and WebP animation share type 11.
        const Case cases[] = {
            {MakeWebp(20, 10).bytes, 11, 1, "WebP", "1"},
            {MakeAnimatedWebp(frames, 0), 11, 3, "WebP animation", "3"},
            {MakeAvif(20, 10).bytes, 12, 1, "AVIF", "1"},
            {MakeAvifSequence(frames), 12, 3, "AVIF animation", "3"},
            {MakeApng(20, 10, frames, 0), 9, 3, "APNG", "3"},
            {svg, 13, 1, "SVG", "1"},
            {MakePng(20, 10, 2, 8).bytes, 9, 1, "PNG", nullptr},
            {MakeAnimatedGif(20, 10, {{.width = 20, .height = 10}, {.width = 2, .height = 2}}), 4, 2, "GIF", nullptr},
        };
        for (const Case& c : cases)
        {
            PictureProject::Picture facts;
            facts.bytes = c.bytes;
            facts.type = c.type;
            facts.frames = c.frames;
            facts.width = 20;
            facts.height = 10;
            PicturePropertiesDialog dialog(context, p.Add(facts));
            QCOMPARE(Find<QLineEdit>(&dialog, "c1121")->text(), QString::fromLatin1(c.kind));
            QLineEdit* frameField = Find<QLineEdit>(&dialog, "c1127");
            // The frame field is hidden exactly in the cases that have no frame text.
            QCOMPARE(frameField->isHidden(), c.frameText == nullptr);
            if (c.frameText != nullptr)
                QCOMPARE(frameField->text(), QString::fromLatin1(c.frameText));
            // Every kind here, SVG included, decodes to a preview.
            QVERIFY2(!Find<QLabel>(&dialog, "c1129")->pixmap().isNull(), c.kind);
        }
    }

    // Accepting unchanged notes writes nothing, the notes box takes at most 256 characters, and
    // cancelling keeps the stored notes. An accepted change is saved cut to 63 characters.
    void PropertiesKeepNotesCutAndWriteOnlyWhenChanged()
    {
        PictureProject p;
        NoProgress progress;
        LibraryContext context{p.f.pictures, p.folder, p.f.prompter, progress, p.f.settings};
        const std::uint32_t id = p.Add(PictureProject::Picture(1, "", "old"));
        // Reads the notes back from the database file; the text unreadable stands for a file that
        // would not open.
        auto storedNotes = [&]
        {
            PictureLibrary reread;
            return reread.OpenPictureBase(p.folder / kPictureDatabaseFile) == 1
                       ? std::string(FieldText(reread.PictureList().FindById(id)->notes))
                       : std::string("unreadable");
        };
        static_cast<void>(p.f.pictures.TakeLibraryChanged());
        {
            PicturePropertiesDialog dialog(context, id);
            dialog.accept();
            // Unchanged notes leave the changed flag clear.
            QVERIFY(!p.f.pictures.TakeLibraryChanged());
        }
        {
            PicturePropertiesDialog dialog(context, id);
            auto* notes = Find<QPlainTextEdit>(&dialog, "c1119");
            notes->clear();
            // 300 keys are typed, but the box keeps only 256.
            QTest::keyClicks(notes, QString(300, QLatin1Char('n')));
            QCOMPARE(notes->toPlainText().size(), 256);
            dialog.reject();
            QCOMPARE(storedNotes(), std::string("old"));
        }
        // 100 characters, whose last ten digits show where any cut falls.
        const QString hundred = QString(90, QLatin1Char('a')) + QStringLiteral("0123456789");
        {
            PicturePropertiesDialog dialog(context, id);
            auto* notes = Find<QPlainTextEdit>(&dialog, "c1119");
            notes->clear();
            QTest::keyClicks(notes, hundred);
            dialog.accept();
        }
        // Only the first 63 of the 100 characters are stored, which are all a's.
        QCOMPARE(storedNotes(), hundred.left(63).toStdString());
        QVERIFY(p.f.pictures.TakeLibraryChanged());
    }

    // A stored preview pair names the other picture on each side. A picture outside any pair has
    // no such field at all.
    void PropertiesNameThePreviewAndTheOriginal()
    {
        PictureProject p;
        const std::uint32_t big = p.Add(PictureProject::Picture(1, "", "", kPictureNormal, "big.jpg", "big"));
        const std::uint32_t small = p.Add(PictureProject::Picture(1, "", "", kPictureNormal, "small.jpg", "small"));
        const std::uint32_t alone = p.Add(PictureProject::Picture(1, "", "", kPictureNormal, "alone.jpg", "alone"));
        const auto saved = [&](std::uint32_t id)
        { return std::string(FieldText(p.f.pictures.PictureList().FindById(id)->savedName)); };
        // Stored addresses link each saved name to its web address, which the preview pair then
        // matches.
        QVERIFY(AppendStoredAddress(p.folder, saved(big), "http://a.test/big.jpg"));
        QVERIFY(AppendStoredAddress(p.folder, saved(small), "http://a.test/small.jpg"));
        // The pair lists the small picture's address first and the big one second; the dialogs
        // below show small as the preview and big as the original.
        const std::vector<AddressPair> pairs = {{"http://a.test/small.jpg", "http://a.test/big.jpg"}};
        QVERIFY(AppendPreviewPairs(p.folder, pairs));
        NoProgress progress;
        LibraryContext context{p.f.pictures, p.folder, p.f.prompter, progress, p.f.settings};
        const std::pair<std::uint32_t, QString> expected[] = {
            {big, QStringLiteral("Original of small.jpg")},
            {small, QStringLiteral("Preview of big.jpg")},
        };
        for (const auto& [id, text] : expected)
        {
            PicturePropertiesDialog dialog(context, id);
            QCOMPARE(Find<QLineEdit>(&dialog, "c1130")->text(), text);
        }
        PicturePropertiesDialog dialog(context, alone);
        // The field is not made at all, not just hidden.
        QVERIFY(dialog.findChild<QLineEdit*>(QStringLiteral("c1130")) == nullptr);
    }

    // Cancelling exports nothing. Accepting exports according to the dialog's choices and writes a
    // JSON file beside the copy. A second export into the same folder skips what is already there.
    void ExportTakesTheDialogsChoicesAndTellsTheResult()
    {
        PictureProject p;
        p.Add(PictureProject::Picture(1, "http://a.test/g/p.html", "", kPictureChecked, "sunset.jpg", "sunset"));
        p.Add(PictureProject::Picture(1, "http://a.test/g/p.html", "", kPictureNormal, "dawn.jpg", "dawn"));
        p.Add(PictureProject::Picture(2, "http://a.test/g/p.html", "", kPictureChecked, "other.jpg", "other"));
        const auto out = p.f.dir / "exported";
        const QString outText = QString::fromStdString(out.string());
        p.SelectTask(1);

        // Cancel in the dialog exports nothing.
        WhenModal([](QWidget* modal) { QVERIFY(QMetaObject::invokeMethod(modal, "reject")); });
        p.Trigger(Command::ExportPictures);
        // Not even the folder is created.
        QVERIFY(!std::filesystem::exists(out));

        // Answer for the folder chooser opened by the Browse button.
        p.f.folders = {outText};
        WhenModal(
            [](QWidget* modal)
            {
                QCOMPARE(modal->objectName(), QStringLiteral("exportDialog"));
                // Exporting only the selected task is the dialog's starting choice.
                QVERIFY(Find<QCheckBox>(modal, "exportTaskOnly")->isChecked());
                Find<QPushButton>(modal, "exportBrowse")->click();
                Find<QComboBox>(modal, "exportLayout")->setCurrentIndex(2);
                Find<QComboBox>(modal, "exportMetadata")->setCurrentIndex(1);
                Find<QCheckBox>(modal, "exportCheckedOnly")->setChecked(true);
                QVERIFY(QMetaObject::invokeMethod(modal, "accept"));
            });
        p.Trigger(Command::ExportPictures);
        // Task 1 with checked-only copies sunset alone, since dawn is unchecked and other is in
        // task 2.
        QCOMPARE(p.f.prompter.messages.back(), "1 copied, 0 skipped in " + out.string() + ".");
        QCOMPARE(ReadFileBytes(out / "sunset.jpg"), std::string("sunset"));
        QVERIFY(ReadFileBytes(out / "sunset.jpg.json").find("\"referrer\": \"http://a.test/g/p.html\"") !=
                std::string::npos);
        QVERIFY(!std::filesystem::exists(out / "dawn.jpg"));

        // The folder is offered again, and exporting into it again copies nothing twice.
        WhenModal(
            [outText](QWidget* modal)
            {
                // The folder chosen last time is filled in.
                QCOMPARE(Find<QLineEdit>(modal, "exportFolder")->text(), outText);
                Find<QCheckBox>(modal, "exportTaskOnly")->setChecked(false);
                Find<QComboBox>(modal, "exportLayout")->setCurrentIndex(2);
                QVERIFY(QMetaObject::invokeMethod(modal, "accept"));
            });
        p.Trigger(Command::ExportPictures);
        // The result, 2 copied and 1 skipped, shows that all three pictures were considered:
        // sunset was already there and is skipped, while dawn and other are copied.
        QCOMPARE(p.f.prompter.messages.back(), "2 copied, 1 skipped in " + out.string() + ".");
        QCOMPARE(ReadFileBytes(out / "other.jpg"), std::string("other"));
    }
};

QTEST_MAIN(SearchBulkPropertiesTest)
#include "search_bulk_properties_test.moc"
