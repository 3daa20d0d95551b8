/*
 * Qt Test checks of how the main window and its dialogs work from the keyboard and through
 * assistive technology. Escape must cancel each frame dialog, and form labels must carry buddies
 * and distinct Alt letters. A focused control must show a highlight frame, switching tabs must
 * move focus, and selection through accessibility must drive the current picture. Sorting, column
 * widths and the status pane must lay out correctly. The helpers in the anonymous namespace do the
 * shared work: Mnemonic reads a shortcut letter, ShortcutFaults gathers every problem on one page
 * and CheckShortcuts reports them, EscapeWhenModal answers the next modal dialog, and RingPixels
 * measures a focus frame. Tests that drive a dialog through a command register their WhenModal
 * callback before triggering, because the callback's counts are read as soon as trigger returns.
 */
#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "platform/text_field.h"
#include "tests/ui/frame_fixture.h"
#include "tests/ui/picture_fixture.h"
#include "ui/app/focus_style.h"
#include "ui/dialogs/option_pages.h"
#include "ui/dialogs/password_dialog.h"
#include "ui/dialogs/set_password_dialog.h"
#include "ui/dialogs/settings_dialog.h"
#include "ui/main/main_window.h"
#include "ui/pictures/picture_list_header.h"
#include "ui/pictures/picture_list_view.h"
#include "ui/pictures/picture_page_model.h"
#include "ui/pictures/pictures_view.h"
#include "ui/pictures/search_form.h"
#include "ui/project/task_wizard.h"

using namespace fotorake;

namespace
{
// The letter after a single "&", or 0 when the text has none.
QChar Mnemonic(const QString& text)
{
    // The loop stops one short of the end, so a trailing lone "&" never reads past the string and
    // gives no letter. Example: in "Save && &Quit" the "&&" pair at 5 and 6 is skipped and the "&"
    // at 8 returns 'q'.
    for (qsizetype at = 0; at + 1 < text.size(); ++at)
    {
        if (text[at] != QLatin1Char('&'))
            continue;
        // The character after a single "&" is the shortcut, lowered so that Alt+Q and Alt+q count
        // as one letter.
        if (text[at + 1] != QLatin1Char('&'))
            return text[at + 1].toLower();
        // "&&" is a literal ampersand; stepping over its second half keeps that "&" from being
        // read as the start of a shortcut.
        ++at;
    }
    return QChar();
}

// Every label of a form on the visible page names its field as buddy and carries an Alt shortcut, and no
// two controls shown together share a shortcut letter.
QStringList ShortcutFaults(QWidget* page)
{
    QStringList faults;
    // Each shortcut letter maps to the text that last claimed it. A third control with the same
    // letter is reported against the second, so n controls sharing one letter give n - 1 entries.
    QMap<QChar, QString> letters;
    const auto claim = [&](const QString& text)
    {
        const QChar letter = Mnemonic(text);
        if (letter.isNull())
            return;
        if (letters.contains(letter))
            faults << QStringLiteral("'%1' in \"%2\" and \"%3\"").arg(letter, letters[letter], text);
        letters[letter] = text;
    };
    // Only label cells of QFormLayouts are checked for buddies; labels placed in other layouts are
    // checked only for clashing letters in the loop below.
    for (QFormLayout* form : page->findChildren<QFormLayout*>())
    {
        for (int row = 0; row < form->rowCount(); ++row)
        {
            QLayoutItem* item = form->itemAt(row, QFormLayout::LabelRole);
            auto* label = item != nullptr ? qobject_cast<QLabel*>(item->widget()) : nullptr;
            // Rows hidden on the page, empty label cells and label cells that are not QLabels are
            // skipped.
            if (label == nullptr || !label->isVisibleTo(page))
                continue;
            // A label without a letter is reported even when it has a buddy, since the buddy is
            // reached from the keyboard through that letter.
            if (label->buddy() == nullptr || Mnemonic(label->text()).isNull())
                faults << QStringLiteral("label \"%1\" lacks a buddy or a shortcut").arg(label->text());
        }
    }
    // Every visible label, button and group box claims its letter, form labels included, so a
    // label and a checkbox on the same page may not share one. Texts without a shortcut claim
    // nothing.
    for (QWidget* widget : page->findChildren<QWidget*>())
    {
        if (!widget->isVisibleTo(page))
            continue;
        // QLabel is tested before QAbstractButton and QGroupBox, so each widget is claimed once,
        // under the first type it matches.
        if (auto* label = qobject_cast<QLabel*>(widget))
            claim(label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            claim(button->text());
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            claim(group->title());
    }
    return faults;
}

void CheckShortcuts(QWidget* page, const QString& where)
{
    const QStringList faults = ShortcutFaults(page);
    // On failure QVERIFY2 records it and returns from this helper only, so the calling test still
    // runs its later checks. The message names the page and joins all of its entries.
    QVERIFY2(faults.isEmpty(), qPrintable(where + QStringLiteral(": ") + faults.join(QStringLiteral("; "))));
}

// Presses Escape in whatever has the keys in the modal dialog; a dialog that stays open is closed with
// Cancel so that the test goes on, and counted.
void EscapeWhenModal(int& shown, int& leftOpen)
{
    // The counters are captured by reference, so they must outlive the dialog that runs the
    // callback.
    WhenModal(
        [&shown, &leftOpen](QWidget* modal)
        {
            ++shown;
            // Escape goes where a user's key would go, the focused widget, so a field that
            // swallows Escape is caught. If focus lies outside the dialog, the dialog itself gets
            // the key.
            QWidget* keys = QApplication::focusWidget();
            QTest::keyClick(keys != nullptr && modal->isAncestorOf(keys) ? keys : modal, Qt::Key_Escape);
            if (modal->isVisible())
            {
                // A dialog still visible after Escape is rejected so the test's later commands do
                // not run behind it. leftOpen records it for the caller to check.
                ++leftOpen;
                qobject_cast<QDialog*>(modal)->reject();
            }
        });
}

// How many pixels of the image's outer two-pixel ring have exactly the colour.
int RingPixels(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
    {
        for (int x = 0; x < image.width(); ++x)
        {
            // A pixel is in the ring when it lies within two pixels of any edge. A 10x6 image has
            // 60 pixels minus a 6x2 interior, which is 48, the same as 4 * (10 + 6) - 16.
            const bool ring = x < 2 || y < 2 || x >= image.width() - 2 || y >= image.height() - 2;
            // Comparing rgb() values ignores alpha and needs an exact match, so blended edge
            // pixels do not count.
            if (ring && image.pixelColor(x, y).rgb() == colour.rgb())
                ++count;
        }
    }
    return count;
}
} // namespace

class KeyboardTest final : public QObject
{
    Q_OBJECT

private slots:
    void EscapeClosesTheFramesDialogsAsCancel()
    {
        FrameFixture f;
        MainWindow& frame = f.Start();
        frame.show();
        // Making the frame active gives each dialog a focus widget to receive Escape.
        QApplication::setActiveWindow(&frame);
        // Task count and options are taken before the loop, so a dialog that saved on Escape shows
        // up as a change below.
        const auto tasks = f.session.Project().RecordCount();
        const SystemOptions options = f.options;
        for (Command command : {Command::NewTask, Command::Options, Command::SetPassword, Command::About})
        {
            // The command's enabled state is polled rather than read once; the failure message is
            // the command's name.
            QTRY_VERIFY2(frame.Action(command)->isEnabled(), CommandInfo(command).name.data());
            int shown = 0;
            int leftOpen = 0;
            EscapeWhenModal(shown, leftOpen);
            frame.Action(command)->trigger();
            // Each command must show one dialog, closed by Escape alone. shown stays 0 if the
            // command opened no modal dialog.
            QVERIFY2(shown == 1 && leftOpen == 0, CommandInfo(command).name.data());
        }
        // A cancelled New task added no record, a cancelled Options left the thread count alone,
        // and nothing prompted the user.
        QCOMPARE(f.session.Project().RecordCount(), tasks);
        QCOMPARE(f.options.threads, options.threads);
        QVERIFY(f.prompter.messages.empty());
    }

    void EveryDialogLabelHasItsFieldAndAnAltShortcut()
    {
        FrameFixture f;
        static_cast<void>(f.Start());
        ScriptedPrompter prompter;
        SystemOptions values;
        // A standalone Options dialog with the system pages, given a help callback that does
        // nothing.
        SettingsDialog options(prompter, [](const QUrl&) {}, {});
        AddSystemOptionPages(options, values);
        options.show();
        // ShowPage makes each page current in the stacked widget, so only that page's visible
        // controls are checked.
        for (int page = 0; page < 3; ++page)
        {
            options.ShowPage(page);
            CheckShortcuts(options.findChild<QStackedWidget*>()->currentWidget(),
                           QStringLiteral("Options page %1").arg(page));
        }
        // The wizard is built for the project's first record, so the started frame must have at
        // least one.
        TaskWizard wizard(f.session.Project().Records()[0], f.session.Profiles(), 5, prompter, [](const QUrl&) {});
        wizard.show();
        for (int page = 0; page < 4; ++page)
        {
            wizard.ShowPage(page);
            CheckShortcuts(wizard.findChild<QStackedWidget*>()->currentWidget(),
                           QStringLiteral("New task page %1").arg(page));
        }
        // Dialogs without pages are checked whole.
        PasswordDialog password;
        CheckShortcuts(&password, QStringLiteral("Password"));
        SetPasswordDialog setPassword(prompter);
        CheckShortcuts(&setPassword, QStringLiteral("Set password"));
        SearchForm search(f.session.Profiles(), f.settings, prompter);
        CheckShortcuts(&search, QStringLiteral("Search"));
        {
            // The block destroys this library and its frame before the Alt test below.
            LibraryFixture library({"Facts.FRP", 1, 24, false, true});
            library.view->List()->SelectRow(0);
            // Properties needs a selected picture, so the test polls until the selection has
            // enabled the action.
            QTRY_VERIFY(library.frame->Action(Command::PictureProperties)->isEnabled());
            int shown = 0;
            WhenModal(
                [&shown](QWidget* dialog)
                {
                    ++shown;
                    CheckShortcuts(dialog, QStringLiteral("Properties"));
                    // Rejecting closes the dialog so trigger can return and shown can be checked.
                    qobject_cast<QDialog*>(dialog)->reject();
                });
            library.frame->Action(Command::PictureProperties)->trigger();
            QCOMPARE(shown, 1);
        }

        // Alt and the letter take the keys to the field.
        options.ShowPage(1);
        // The dialog must be the active window for the Alt shortcut to be delivered to it.
        QApplication::setActiveWindow(&options);
        QTest::keyClick(&options, Qt::Key_T, Qt::AltModifier);
        // Alt+T on page 1 must land on the field named c1103, the buddy of the label whose letter
        // is t.
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("c1103"));
    }

    void TheFocusedControlHasAFrameInTheHighlightColour()
    {
        // The focus style is installed before any widget is made, so each control below is built
        // under it.
        UseVisibleFocusStyle();
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* button = new QPushButton(QStringLiteral("Next"), &window);
        auto* field = new QLineEdit(&window);
        auto* check = new QCheckBox(QStringLiteral("Check"), &window);
        for (QWidget* control :
             {static_cast<QWidget*>(button), static_cast<QWidget*>(field), static_cast<QWidget*>(check)})
            layout->addWidget(control);
        window.show();
        QApplication::setActiveWindow(&window);
        // A grab taken before the window is active could show no focus at all.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The expected colour comes from the window's palette, so the test follows whatever
        // highlight the palette gives.
        const QColor highlight = window.palette().color(QPalette::Highlight);
        for (QWidget* control :
             {static_cast<QWidget*>(button), static_cast<QWidget*>(field), static_cast<QWidget*>(check)})
        {
            // Tab as the reason gives the control keyboard focus, the case in which the frame must
            // show.
            control->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(control->hasFocus());
            const QImage focused = control->grab().toImage();
            // Pixels in a two-pixel ring come to 4 * (width + height) - 16. An 80x30 button gives
            // 424, so more than 381 must be highlight while focused and fewer than 212 after focus
            // leaves.
            const int ring = 2 * (focused.width() + focused.height()) * 2 - 16;
            // Nearly the whole ring: a frame that can be seen at a glance, not a faint tint.
            QVERIFY2(RingPixels(focused, highlight) > ring * 9 / 10,
                     qPrintable(control->metaObject()->className() +
                                QStringLiteral(" focused: %1 of %2").arg(RingPixels(focused, highlight)).arg(ring)));
            // Moving focus to the window takes it from the control, so the second grab shows the
            // control's unfocused look.
            window.setFocus();
            QTRY_VERIFY(!control->hasFocus());
            QVERIFY(RingPixels(control->grab().toImage(), highlight) < ring / 2);
        }
    }

    void ChoosingATabHandsItsViewTheKeys()
    {
        LibraryFixture library({"Keys.FRP", 6, 24, false, true});
        MainWindow& frame = *library.frame;
        QApplication::setActiveWindow(&frame);
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        // Going to tab 2 first makes the change to tab 0 a real switch; setting the index a tab
        // already has changes nothing.
        frame.MainTabs()->setCurrentIndex(2);
        frame.MainTabs()->setCurrentIndex(0);
        QAbstractItemView* grid = library.view->List()->ActiveView();
        // Polled because focus may move after the tab change returns.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid));
        library.view->List()->SelectRow(0);
        // Right moves the selection from row 0 to row 1 only if the key reached the grid that
        // holds focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(library.view->List()->SelectedRow(), 1);
        frame.MainTabs()->setCurrentIndex(1);
        // The Search tab hands the keys to its field named SearchUrl.
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("SearchUrl"));
    }

    void APictureSelectedThroughAccessibilityBecomesTheCurrentOne()
    {
        LibraryFixture library({"Reader.FRP", 6, 24, false, true});
        PicturesView& view = *library.view;
        QApplication::setActiveWindow(library.frame);
        QSignalSpy current(&view, &PicturesView::currentPictureChanged);
        QSignalSpy open(&view, &PicturesView::openViewerRequested);
        // The active view's accessible interface is the one a screen reader meets.
        QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(view.List()->ActiveView());
        QVERIFY(grid != nullptr && grid->tableInterface() != nullptr);

        // As a screen reader selects a row over AT-SPI's table interface.
        QVERIFY(grid->tableInterface()->selectRow(3));
        // Selecting row 3 through accessibility must make picture 3 the current picture, emit
        // currentPictureChanged and move the view's current index, not just highlight the row.
        QCOMPARE(*view.CurrentPictureId(), view.Model()->Picture(3).id);
        QVERIFY(current.count() > 0);
        QCOMPARE(view.List()->ActiveView()->currentIndex().row(), 3);
        view.List()->ActiveView()->setFocus();
        // Return on the view must request the viewer for the current picture exactly once.
        QTest::keyClick(view.List()->ActiveView(), Qt::Key_Return);
        QCOMPARE(open.count(), 1);
        // And by a cell's own toggle action.
        QAccessibleInterface* cell = grid->tableInterface()->cellAt(4, 0);
        QVERIFY(cell != nullptr && cell->actionInterface() != nullptr);
        cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        // The toggle action on row 4's first cell moves the current picture to picture 4.
        QCOMPARE(*view.CurrentPictureId(), view.Model()->Picture(4).id);
    }

    void SortDirectionIsInTheMenuAndTheHeaderDrawsItsArrow()
    {
        LibraryFixture library({"Sorts.FRP", 30, 10, false, true});
        MainWindow& frame = *library.frame;
        PicturesView& view = *library.view;
        QTRY_VERIFY(frame.Action(Command::SortBySize)->isEnabled());
        view.SetDetail(true);
        // Page 3 with row 5 selected is the starting point, so the checks below show that a new
        // sort returns to page 1 and selects row 0.
        view.ShowPage(PicturesView::kGoToPage, 3);
        view.List()->SelectRow(5);
        frame.Action(Command::SortBySize)->trigger();
        QTRY_COMPARE(view.SortKey(), int{PicturePageModel::kSizeColumn});
        // Pending events run here so that the page and selection changes queued by the sort have
        // taken effect.
        QApplication::processEvents();
        QCOMPARE(view.CurrentPage(), 1);
        QCOMPARE(view.List()->SelectedRow(), 0);
        PictureListHeader& header = *view.List()->Header();
        QVERIFY(header.Ascending());

        frame.Action(Command::SortDescending)->trigger();
        QTRY_VERIFY(!header.Ascending());
        QApplication::processEvents();
        QCOMPARE(header.sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(view.SortKey(), int{PicturePageModel::kSizeColumn});
        // Screen readers hear the arrow in the sorted column's description, and only there.
        const auto described = [&view](int column)
        { return view.Model()->headerData(column, Qt::Horizontal, Qt::AccessibleDescriptionRole).toString(); };
        // The sorted column's description names the direction.
        QCOMPARE(described(PicturePageModel::kSizeColumn), QStringLiteral("Sorted descending"));
        // Other columns get an empty description.
        QCOMPARE(described(PicturePageModel::kNameColumn), QString());
        // On the shown page, each size is no larger than the one before it.
        for (int row = 1; row < view.Model()->Count(); ++row)
            QVERIFY(view.Model()->Picture(row - 1).size >= view.Model()->Picture(row).size);
        // A new key keeps the direction; the menu marks both.
        frame.Action(Command::SortByName)->trigger();
        QTRY_COMPARE(view.SortKey(), int{PicturePageModel::kNameColumn});
        // The direction stays descending after the key changes to name.
        QVERIFY(!header.Ascending());
        QTRY_VERIFY(frame.Action(Command::SortDescending)->isChecked());
        QVERIFY(!frame.Action(Command::SortAscending)->isChecked());
        QVERIFY(frame.Action(Command::SortByName)->isChecked());

        // The arrow is drawn: the sorted section looks different without it.
        QVERIFY(header.isSortIndicatorShown());
        // The section rectangle is in viewport coordinates, so a scrolled header still grabs the
        // name column.
        const QRect section(header.sectionViewportPosition(PicturePageModel::kNameColumn), 0,
                            header.sectionSize(PicturePageModel::kNameColumn), header.height());
        const QImage withArrow = header.viewport()->grab(section).toImage();

        header.setSortIndicatorShown(false);
        const QImage without = header.viewport()->grab(section).toImage();
        // Turning the indicator back on leaves the header as it was found.
        header.setSortIndicatorShown(true);
        // Differing images show the arrow is painted in the name column; equal images would mean
        // it is hidden or drawn elsewhere.
        QVERIFY(withArrow != without);
    }

    void DetailColumnsFitTheirContentsAndNotesTakeTheRest()
    {
        LibraryFixture library({"Columns.FRP", 3, 24, false, true});
        // A wide frame leaves room for every fixed column, so cut text cannot come from a narrow
        // window.
        library.frame->resize(1400, 700);
        PicturesView& view = *library.view;
        PictureRecord picture = library.pictures[1];
        // A long file name, and notes with tabs, double spaces and a newline, are written to
        // picture 1 through the database. The view is then reloaded to show them.
        CopyToField(picture.fileName, "a-long-name-of-the-harbour.jpg");
        CopyToField(picture.notes, "boats\t\t\tat  the\n pier");
        QCOMPARE(library.f.pictures.UpdatePicture(picture, nullptr), 1);
        view.RefreshPictures();
        view.SetDetail(true);
        QApplication::processEvents();
        auto* table = qobject_cast<QTableView*>(view.List()->ActiveView());
        QVERIFY(table != nullptr);
        const QFontMetrics metrics(table->font());
        // Each column from name up to, but not including, notes must be at least as wide as every
        // cell's text in the table's font.
        for (int column = PicturePageModel::kNameColumn; column < PicturePageModel::kNotesColumn; ++column)
        {
            for (int row = 0; row < view.Model()->Count(); ++row)
            {
                const QString text = view.Model()->index(row, column).data().toString();
                QVERIFY2(table->columnWidth(column) >= metrics.horizontalAdvance(text),
                         qPrintable(QStringLiteral("column %1 cuts \"%2\"").arg(column).arg(text)));
            }
        }
        QHeaderView* header = table->horizontalHeader();
        // The notes column ends at the viewport's right edge, so it takes the width left over.
        QCOMPARE(header->sectionViewportPosition(PicturePageModel::kNotesColumn) +
                     header->sectionSize(PicturePageModel::kNotesColumn),
                 table->viewport()->width());
        // Runs of tabs, spaces and the newline in the notes are shown as single spaces.
        QCOMPARE(view.Model()->index(1, PicturePageModel::kNotesColumn).data().toString(),
                 QStringLiteral("boats at the pier"));
    }

    void TheStatusPaneWidensRatherThanCutItsText()
    {
        FrameFixture f;
        MainWindow& frame = f.Start();
        frame.resize(1200, 600);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        auto* pane = frame.findChild<QLabel*>(QStringLiteral("StatusPane1"));
        // The text is long enough that a pane kept at a short width would cut it.
        const QString text = QStringLiteral("123456789.00KB AVG Speed:12345.00KB/sec Downloaded:123456/123456 "
                                            "Queued:123456/123456");
        pane->setText(text);
        QApplication::processEvents();
        // Polled because the status bar lays out again after the text changes; the pane's contents
        // must be at least as wide as the text in the pane's own font.
        QTRY_VERIFY(pane->contentsRect().width() >= pane->fontMetrics().horizontalAdvance(text));
    }
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
