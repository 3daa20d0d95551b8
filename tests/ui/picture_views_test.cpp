/*
 * Qt Test cases for the picture list: the size, type, tooltip and link text helpers, the paging
 * bar, mouse and key handling in the icon and detail views, check states written to the store,
 * header sorting, per-view settings, background thumbnails and pictures added live. Each test
 * builds its own Library fixture, a task holding a given number of pictures shown through a
 * PicturesView, so no state carries from one test to the next. Tests drive the view with synthetic
 * clicks and key events. They then read the records back through Reopened(), which shows that a
 * change reached the store and not only the model's copy.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "model/picture_folder.h"
#include "platform/text_field.h"
#include "tests/ui/frame_fixture.h"
#include "tests/ui/picture_fixture.h"
#include "ui/main/main_window.h"
#include "ui/pictures/item_tip.h"
#include "ui/pictures/paging_bar.h"
#include "ui/pictures/picture_link.h"
#include "ui/pictures/picture_list_header.h"
#include "ui/pictures/picture_list_view.h"
#include "ui/pictures/picture_page_model.h"
#include "ui/pictures/picture_texts.h"
#include "ui/pictures/pictures_view.h"
#include "ui/pictures/search_view.h"

using namespace fotorake;

namespace
{
// Fixture over LibraryFixture: count pictures in one task, perPage rows on each page, and
// withFiles deciding whether picture files are written next to the records.
struct Library : LibraryFixture
{
    explicit Library(int count, std::int64_t perPage = 24, bool withFiles = false)
        : LibraryFixture({"Views.FRP", count, perPage, withFiles, true})
    {
    }

    // Whichever of the list's two views is showing, so the helpers below work in icon mode and in
    // detail mode alike.
    [[nodiscard]] QAbstractItemView* Active() const { return view->List()->ActiveView(); }
    void Click(int row, const QRect& area, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        // A failed QVERIFY2 inside a helper returns only from the helper; the failure is still
        // recorded and the calling test goes on.
        QVERIFY2(!area.isEmpty(), qPrintable(QStringLiteral("no area on row %1").arg(row)));
        // The area is taken in the active view's viewport coordinates, as the list's CheckRect and
        // LinkRect give them, and the click lands at its centre.
        QTest::mouseClick(Active()->viewport(), Qt::LeftButton, modifiers, area.center());
    }
    // Reads the state from the reopened store rather than from the model, so it shows what was
    // written. It returns 0xFF when no record has the id, which makes comparisons against a real
    // state fail.
    [[nodiscard]] std::uint8_t StoredState(std::uint32_t id) const
    {
        for (const PictureRecord& picture : Reopened())
        {
            if (picture.id == id)
                return picture.state;
        }
        return 0xFF;
    }
    // Maps a row of the page currently shown to its picture id.
    [[nodiscard]] std::uint32_t RowId(int row) const { return view->Model()->Picture(row).id; }
};

// Sends only a press, synchronously, with no release. Repeated calls with autoRepeat set act like
// a key being held down.
void SendKey(QWidget* target, int key, bool autoRepeat, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(target, &press);
}
} // namespace

class PictureViewsTest final : public QObject
{
    Q_OBJECT

private slots:
    // Positive sizes show floor(size / 1024) + 1 KB with thousands separators, and zero or
    // negative sizes show 0KB. For example, 1024 gives 1 + 1 = 2KB, 1,000,000 gives 976 + 1 =
    // 977KB, and 2,000,000,000 gives 1,953,125 + 1.
    void SizeAndTypeTexts()
    {
        const std::pair<std::int32_t, const char*> sizes[] = {
            {0, "0KB"},
            {1, "1KB"},
            {1024, "2KB"},
            {1'000'000, "977KB"},
            {2'000'000, "1,954KB"},
            {2'000'000'000, "1,953,126KB"},
            {-5, "0KB"},
        };
        for (const auto& [size, text] : sizes)
            QCOMPARE(PictureSizeText(size), std::string(text));

        struct Kind
        {
            std::uint8_t type, frames;
            const char* label;
        };
        // Type code, frame count and expected type column text. Codes 0 and 14 have no text. More
        // than one frame changes the text for PNG, WebP and AVIF, but a GIF stays "GIF".
        const Kind kinds[] = {
            {0, 1, ""},
            {1, 1, "ASF"},
            {2, 1, "AVI"},
            {3, 1, "BMP"},
            {4, 1, "GIF"},
            {4, 9, "GIF"},
            {5, 1, "JPG"},
            {6, 1, "MOV"},
            {7, 1, "MPG"},
            {8, 1, "PCX"},
            {9, 1, "PNG"},
            {9, 2, "APNG"},
            {10, 1, "RM"},
            {11, 1, "WebP"},
            {11, 4, "WebP animation"},
            {12, 1, "AVIF"},
            {12, 4, "AVIF animation"},
            {13, 1, "SVG"},
            {14, 1, ""},
        };
        PicturePageModel model;
        // One record per table entry, with ids from 1, so each row index matches its index in
        // kinds.
        std::vector<PictureRecord> page(std::size(kinds));
        for (std::size_t row = 0; row < page.size(); ++row)
        {
            page[row].id = static_cast<std::uint32_t>(row + 1);
            page[row].type = kinds[row].type;
            page[row].frames = kinds[row].frames;
        }
        model.SetPage(page);
        for (int row = 0; row < static_cast<int>(page.size()); ++row)
        {
            const Kind& kind = kinds[row];
            QCOMPARE(model.index(row, PicturePageModel::kTypeColumn).data().toString(),
                     QString::fromLatin1(kind.label));
            // Known types show their badge until the thumbnail comes; others show none.
            const QImage badge = model.index(row, 0).data(PicturePageModel::BadgeRole).value<QImage>();
            // Only the two unlabelled codes, 0 and 14, get a null badge.
            QCOMPARE(badge.isNull(), kind.type == 0 || kind.type == 14);
        }
        // An APNG has a badge of its own, not the PNG's.
        QVERIFY(PicturePageModel::Badge(9, 2) != PicturePageModel::Badge(9, 1));
        // The WebP and SVG badges differ as well.
        QVERIFY(PicturePageModel::Badge(11) != PicturePageModel::Badge(13));
    }

    // The record's dates are left unset, and the expected texts use PictureTimeText(0) for both
    // the file date and the download date.
    void TooltipsAndLinks()
    {
        PictureRecord picture;
        picture.id = 7;
        CopyToField(picture.fileName, "sunset.jpg");
        CopyToField(picture.savedName, "A\\Bq3xR8kZtYw2mN0pLc5d.jpg");
        CopyToField(picture.notes, "<b>x</b>");
        picture.referrer = "http://gallery.test/a.html";
        picture.size = 1024;
        picture.width = 640;
        picture.height = 480;
        picture.depth = 24;
        picture.dpi = 72;
        // Tail shared by both label sets: 1024 bytes shows as 2KB by the size rule, and properties
        // read width x height x depth "b", then the DPI.
        const std::string facts = "\nSize:2KB\nFile Date:" + PictureTimeText(0) + "\nDownload:" + PictureTimeText(0) +
                                  "\nProperties:640x480x24b 72DPI";
        // Page labels put no space after the colon, and the notes' markup is kept as written.
        QCOMPARE(PictureTooltip(picture, TooltipLabels::Page),
                 "Filename:sunset.jpg\nSave As:A\\Bq3xR8kZtYw2mN0pLc5d.jpg\nReferrer URL:http://gallery.test/a.html"
                 "\nNotes:<b>x</b>" +
                     facts);
        // LiveAdd labels add a space after "Save As:", "Referrer URL:" and "Notes:", but not after
        // "Filename:".
        QCOMPARE(PictureTooltip(picture, TooltipLabels::LiveAdd),
                 "Filename:sunset.jpg\nSave As: A\\Bq3xR8kZtYw2mN0pLc5d.jpg\nReferrer URL: http://gallery.test/a.html"
                 "\nNotes: <b>x</b>" +
                     facts);
        // Description is the file name, properties, time and notes, joined by single spaces.
        QCOMPARE(PictureDescription(picture), "sunset.jpg 640x480x24b 72DPI " + PictureTimeText(0) + " <b>x</b>");

        // Long referrers are cut at character boundaries: 511 bytes of tooltip, 255 of link.
        picture.referrer = "http://gallery.test/";
        // The prefix is 20 ASCII bytes, followed by 600 bytes of two-byte characters, far past
        // both limits.
        for (int index = 0; index < 300; ++index)
            picture.referrer += "\xC3\xA9"; // é, two bytes
        const std::string tip = PictureTooltip(picture, TooltipLabels::Page);
        QVERIFY(tip.size() <= 511 && tip.size() >= 510);
        // The tooltip ends on a whole character, so its length lands on 510 or 511 depending on
        // how the labels line up.
        QCOMPARE(tip.rfind("\xC3\xA9") + 2, tip.size());
        const std::string link = PictureLinkText(picture);
        QVERIFY(link.size() <= 255 && link.size() >= 254);
        QCOMPARE(link, picture.referrer.substr(0, link.size()));
        // 20 bytes of prefix plus whole two-byte characters give an even length, so the 255-byte
        // cap yields 254.
        QCOMPARE(link.size() % 2, std::size_t{0}); // 20 ASCII bytes, then whole characters
    }

    void OnlyWebLinksOpen()
    {
        const std::pair<const char*, bool> links[] = {
            {"http://gallery.test/a.html", true},   {"HTTPS://gallery.test/", true},
            {"javascript:alert(1)", false},         {"file:///etc/passwd", false},
            {"mailto:someone@example.test", false}, {"http://", false},
            {"http//gallery.test", false},          {"", false},
        };
        for (const auto& [link, opens] : links)
            QCOMPARE(BrowsableLink(QString::fromLatin1(link)).has_value(), opens);
    }

    // An empty task still reports page 1 of 1. Field c1073 shows the current page and c1072 shows
    // the picture count, here 0.
    void EmptyTaskShowsOnePage()
    {
        Library library(0);
        PicturesView& view = *library.view;
        QCOMPARE(view.CurrentPage(), 1);
        QCOMPARE(view.PageCount(), 1);
        QCOMPARE(view.PictureCount(), 0);
        PagingBar& bar = *view.Bar();
        QCOMPARE(bar.findChild<QLineEdit*>(QStringLiteral("c1073"))->text(), QStringLiteral("1"));
        QCOMPARE(bar.findChild<QLineEdit*>(QStringLiteral("c1072"))->text(), QStringLiteral("0"));
        // With nothing to page through, all four paging buttons are disabled.
        for (int command : {1076, 1068, 1069, 1070})
            QVERIFY(!bar.Button(command)->isEnabled());
        QVERIFY(!library.view->CurrentPictureId());
        // Both modes draw the explanation on their empty page.
        for (bool detail : {false, true})
        {
            view.SetDetail(detail);
            // Grabbing the viewport makes each mode paint its empty page.
            QVERIFY(!view.List()->ActiveView()->viewport()->grab().isNull());
        }
    }

    void PagingAndGoToPage()
    {
        // 50 pictures at 24 a page make 3 pages holding 24, 24 and 2 rows.
        Library library(50, 24);
        PicturesView& view = *library.view;
        PagingBar& bar = *view.Bar();
        QCOMPARE(view.PageCount(), 3);
        QCOMPARE(view.PictureCount(), 50);
        QCOMPARE(view.Model()->Count(), 24);
        QVERIFY(!bar.Button(1076)->isEnabled() && !bar.Button(1068)->isEnabled());
        QVERIFY(bar.Button(1069)->isEnabled() && bar.Button(1070)->isEnabled());

        // Button 1070 moves to page 3, where the 2 remaining rows show; there 1069 and 1070 are
        // disabled and 1076 is enabled.
        QTest::mouseClick(bar.Button(1070), Qt::LeftButton);
        QCOMPARE(view.CurrentPage(), 3);
        QCOMPARE(view.Model()->Count(), 2);
        QVERIFY(bar.Button(1076)->isEnabled() && !bar.Button(1069)->isEnabled() && !bar.Button(1070)->isEnabled());

        QLineEdit* field = bar.PageField();
        // Typed pages are clamped to 1..PageCount: 0 shows page 1 and 99 shows page 3. An empty
        // field goes to page 1, and each time the field is rewritten with the page actually shown.
        const std::pair<const char*, std::int64_t> typed[] = {{"0", 1}, {"2", 2}, {"99", 3}, {"", 1}};
        for (const auto& [text, page] : typed)
        {
            field->setText(QString::fromLatin1(text));
            QTest::keyClick(field, Qt::Key_Return);
            QCOMPARE(view.CurrentPage(), page);
            QCOMPARE(field->text(), QString::number(page));
        }
        QVERIFY(!field->hasAcceptableInput() || field->maxLength() == 7);
        // Letters make the text unacceptable to the field's validator.
        field->setText(QStringLiteral("12a"));
        QVERIFY(!field->hasAcceptableInput());

        // Ctrl+PageDown and Ctrl+End page; the plain keys stay in the page.
        SendKey(library.Active(), Qt::Key_PageDown, false, Qt::ControlModifier);
        QCOMPARE(view.CurrentPage(), 2);
        SendKey(library.Active(), Qt::Key_End, false, Qt::ControlModifier);
        QCOMPARE(view.CurrentPage(), 3);
        SendKey(library.Active(), Qt::Key_Home, false, Qt::ControlModifier);
        QCOMPARE(view.CurrentPage(), 1);
        // A plain PageDown is handled within the page and leaves the view on page 1.
        SendKey(library.Active(), Qt::Key_PageDown, false);
        QCOMPARE(view.CurrentPage(), 1);
    }

    void ViewerStepsAcrossPages()
    {
        // 30 pictures at 24 a page: page 2 holds rows 0 to 5.
        Library library(30, 24);
        PicturesView& view = *library.view;
        view.List()->SelectRow(23);
        // Stepping past the last row of page 1 turns to page 2 and selects its first row; stepping
        // back lands on row 23 of page 1.
        QVERIFY(view.NextPicture());
        QCOMPARE(view.CurrentPage(), 2);
        QCOMPARE(view.List()->SelectedRow(), 0);
        QVERIFY(view.PreviousPicture());
        QCOMPARE(view.CurrentPage(), 1);
        QCOMPARE(view.List()->SelectedRow(), 23);
        view.List()->SelectRow(0);
        // No step exists before the first picture or after the last one, and a refused step leaves
        // the page unchanged.
        QVERIFY(!view.PreviousPicture());
        view.ShowPage(PicturesView::kLastPage);
        view.List()->SelectRow(5);
        QVERIFY(!view.NextPicture());
        QCOMPARE(view.CurrentPage(), 2);
    }

    void ChecksAreStoredAtOnce()
    {
        Library library(10);
        PicturesView& view = *library.view;
        PictureListView& list = *view.List();
        // Row 1 is toggled once in each mode, so it ends back in its starting state before the
        // Shift test below.
        for (bool detail : {false, true})
        {
            view.SetDetail(detail);
            const std::uint32_t id = library.RowId(1);
            const std::uint8_t before = library.StoredState(id);
            library.Click(1, list.CheckRect(1));
            QVERIFY(library.StoredState(id) != before);
            // The model's copy is updated to the same value that was stored.
            QCOMPARE(view.Model()->Picture(1).state, library.StoredState(id));
        }
        // Shift on the square of item 7 with item 3 selected sets 3 to 7 to the opposite of 7's state.
        view.SetDetail(false);
        // Rows 3 to 7 start unchecked, so Shift on row 7 checks all five rows and leaves the
        // others unchecked.
        list.SelectRow(3);
        library.Click(7, list.CheckRect(7), Qt::ShiftModifier);
        for (int row = 0; row < 10; ++row)
        {
            const bool inRange = row >= 3 && row <= 7;
            QCOMPARE(library.StoredState(library.RowId(row)) == kPictureChecked, inRange);
        }
        // The header's box follows: checked when every item is.
        QVERIFY(!list.Header()->AllChecked());
        // Checking the five unchecked rows makes every row checked; unchecking row 4 clears the
        // header's box again.
        for (int row : {0, 1, 2, 8, 9})
            library.Click(row, list.CheckRect(row));
        QVERIFY(list.Header()->AllChecked());
        library.Click(4, list.CheckRect(4));
        QVERIFY(!list.Header()->AllChecked());
        // A click on the check column's header sets every check of the page.
        view.SetDetail(true);
        QHeaderView* header = list.Header();
        // Clicks 5 pixels into section 0 of the detail header, the check column.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        // Lets the header click's queued work finish before the store is read.
        QApplication::processEvents();
        for (const PictureRecord& picture : library.Reopened())
            QCOMPARE(picture.state, std::uint8_t{kPictureChecked});
    }

    void SpaceTogglesOnceAndDeleteAsks()
    {
        Library library(3);
        PictureListView& list = *library.view->List();
        list.SelectRow(2);
        const std::uint32_t id = library.RowId(2);
        // The first press toggles the check; the five auto-repeat presses are ignored, so the
        // state ends checked rather than flipped six times.
        SendKey(library.Active(), Qt::Key_Space, false);
        for (int repeat = 0; repeat < 5; ++repeat)
            SendKey(library.Active(), Qt::Key_Space, true);
        QCOMPARE(library.StoredState(id), std::uint8_t{kPictureChecked});

        QSignalSpy deletes(&list, &PictureListView::deleteRequested);
        QSignalSpy viewer(&list, &PictureListView::openViewerRequested);
        // Return opens the viewer for the selected row.
        SendKey(library.Active(), Qt::Key_Return, false);
        QCOMPARE(viewer.count(), 1);
        list.SelectRow(-1);
        // Delete still asks even with nothing selected, but Return then opens no viewer, and the
        // count stays at 1.
        SendKey(library.Active(), Qt::Key_Delete, false);
        QCOMPARE(deletes.count(), 1);
        SendKey(library.Active(), Qt::Key_Return, false);
        QCOMPARE(viewer.count(), 1);
    }

    void LinksOpenOnlyForTheWeb()
    {
        // Starts empty, then adds three records straight to the store; SelectTask reloads so the
        // view sees them.
        Library library(0);
        FrameFixture* fixture = &library.f;
        const char* referrers[] = {"javascript:alert(1)", "file:///etc/passwd", "http://gallery.test/page.html"};
        int number = 1;
        for (const char* referrer : referrers)
        {
            TestPictureRecord wanted;
            wanted.taskId = library.taskId;
            wanted.referrer = referrer;
            wanted.withFile = false;
            // The returned record is not needed here.
            static_cast<void>(AddTestPicture(fixture->pictures, fixture->session.PictureFolder(), wanted, number++));
        }
        library.view->SelectTask(0, true);
        library.view->SetDetail(true);
        PictureListView& list = *library.view->List();
        // Clicking each row's link in the detail view opens only the http referrer; openedUrls
        // records what the frame was asked to open.
        for (int row = 0; row < 3; ++row)
            library.Click(row, list.LinkRect(row));
        QCOMPARE(fixture->openedUrls.size(), std::size_t{1});
        QCOMPARE(fixture->openedUrls[0], QUrl(QStringLiteral("http://gallery.test/page.html")));
        // In the icon view the name is not a link.
        library.view->SetDetail(false);
        QVERIFY(list.LinkRect(2).isEmpty());
    }

    void TooltipsArePlainText()
    {
        // One record whose notes hold markup, to show that the tip does not render it.
        Library library(0);
        TestPictureRecord wanted;
        wanted.taskId = library.taskId;
        wanted.notes = "<b>x</b>";
        wanted.withFile = false;
        static_cast<void>(AddTestPicture(library.f.pictures, library.f.session.PictureFolder(), wanted, 1));
        library.view->SelectTask(0, true);
        QAbstractItemView* active = library.Active();
        const QPoint at = active->visualRect(library.view->Model()->index(0, 0)).center();
        // A plain mouse move over the first item starts the tip's delay.
        QMouseEvent move(QEvent::MouseMove, at, active->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(active->viewport(), &move);
        ItemTip& tip = *library.view->List()->Tip();
        QVERIFY(!tip.isVisible());
        // The tip is hidden at first and appears only after a delay, polled here for up to 2000
        // ms.
        QTRY_VERIFY_WITH_TIMEOUT(tip.isVisible(), 2000);
        QCOMPARE(tip.textFormat(), Qt::PlainText);
        QVERIFY(tip.text().contains(QStringLiteral("Notes:<b>x</b>")));
        // Long tips wrap within 200 pixels.
        QVERIFY(tip.maximumWidth() <= 200);
        // Any key press hides the tip.
        SendKey(active, Qt::Key_Down, false);
        QVERIFY(!tip.isVisible());
    }

    void HeaderClickSortsTurnsRoundAndShowsTheFirstPage()
    {
        // 30 pictures at 10 a page; the test starts on page 2 with row 4 selected, so resetting to
        // the first page is visible.
        Library library(30, 10);
        PicturesView& view = *library.view;
        view.SetDetail(true);
        view.ShowPage(PicturesView::kGoToPage, 2);
        view.List()->SelectRow(4);
        PictureListHeader& header = *view.List()->Header();
        const auto clickName = [&]
        {
            QTest::mouseClick(
                header.viewport(), Qt::LeftButton, {},
                QPoint(header.sectionViewportPosition(PicturePageModel::kNameColumn) + 10, header.height() / 2));
            // The sort takes effect asynchronously, so this polls until the key changes;
            // processEvents then lets the page reload.
            QTRY_COMPARE(view.SortKey(), int{PicturePageModel::kNameColumn});
            QApplication::processEvents();
        };
        // Whatever was selected, and on whichever page, a new order starts at its first picture.
        clickName();
        QVERIFY(header.Ascending());
        QCOMPARE(view.CurrentPage(), 1);
        QCOMPARE(view.List()->SelectedRow(), 0);
        // Byte order of the names: picture1, picture10, picture11, ...
        QCOMPARE(FieldText(view.Model()->Picture(1).fileName), std::string_view("picture10.png"));
        QCOMPARE(header.sortIndicatorSection(), int{PicturePageModel::kNameColumn});
        QCOMPARE(header.sortIndicatorOrder(), Qt::AscendingOrder);
        // Even from the last page, reversing the order goes back to page 1.
        view.ShowPage(PicturesView::kLastPage);
        clickName();
        QVERIFY(!header.Ascending());
        QCOMPARE(header.sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(view.CurrentPage(), 1);
        // In descending byte order "picture9" comes first, because '9' is greater than the first
        // digit of every other name.
        QCOMPARE(FieldText(view.Model()->Picture(0).fileName), std::string_view("picture9.png"));
        clickName();
        QVERIFY(header.Ascending());
        // Keys beyond the columns sort without an arrow.
        header.SetSort(8, true);
        QTRY_COMPARE(view.SortKey(), 8);
        QCOMPARE(header.sortIndicatorSection(), -1);
    }

    void SettingsAreKeptPerView()
    {
        // The search tab and the pictures tab each keep their own settings, with the search tab's
        // keys carrying the S_ prefix.
        Library library(5);
        MainWindow& frame = *library.frame;
        PicturesView& search = *frame.SearchTab();
        search.SetDetail(true);
        search.List()->Header()->SetSort(2, false);
        search.List()->DetailList()->setColumnWidth(PicturePageModel::kNotesColumn, 77);
        library.view->List()->Header()->SetSort(1, true);
        QApplication::processEvents();
        // Settings are written when the frame closes.
        frame.close();
        SettingsStore& settings = library.f.settings;
        QCOMPARE(settings.GetInt("DEFAULT", "S_DETAIL", -1), 1);
        QCOMPARE(settings.GetInt("DEFAULT", "DETAIL", -1), 0);
        QCOMPARE(settings.GetInt("DEFAULT", "S_SORTCOLUMN", -1), 2);
        QCOMPARE(settings.GetInt("DEFAULT", "S_SORTTYPE", -1), 0);
        QCOMPARE(settings.GetInt("DEFAULT", "SORTCOLUMN", -1), 1);
        QCOMPARE(settings.GetInt("COLUMN", "S_NOTE", -1), 77);
        // The pictures view's notes and check column widths were not touched, and are written as
        // 250 and 28.
        QCOMPARE(settings.GetInt("COLUMN", "NOTE", -1), 250);
        QCOMPARE(settings.GetInt("COLUMN", "CHECK", -1), 28);

        // A new frame starts from them.
        library.f.frame.reset();
        MainWindow& again = library.f.Start();
        QVERIFY(again.SearchTab()->Detail());
        QVERIFY(!again.PicturesTab()->Detail());
        QCOMPARE(again.SearchTab()->SortKey(), 2);
        QCOMPARE(again.SearchTab()->List()->DetailList()->columnWidth(PicturePageModel::kNotesColumn), 77);
    }

    void ThumbnailsLoadInTheBackgroundAndAreStored()
    {
        // withFiles set, so real picture files exist to make thumbnails from.
        Library library(6, 24, true);
        // Clears the flag raised while the fixture was built, so the final check sees only what
        // thumbnail loading does.
        static_cast<void>(library.f.pictures.TakeLibraryChanged());
        PicturesView& view = *library.view;
        const auto allLoaded = [&]
        {
            for (int row = 0; row < view.Model()->Count(); ++row)
            {
                if (!view.Model()->HasThumbnail(row))
                    return false;
            }
            return true;
        };
        // Loading runs in the background; this polls up to 10 s until every row on the page has a
        // thumbnail.
        QTRY_VERIFY_WITH_TIMEOUT(allLoaded(), 10000);
        const QImage first = view.Model()->index(0, 0).data(PicturePageModel::ThumbnailRole).value<QImage>();
        // Thumbnails fit within 90 x 80.
        QVERIFY(first.width() <= 90 && first.height() <= 80);
        // Made from the files and stored: the next page display reads them back from the store.
        for (const PictureRecord& picture : library.Reopened())
            QVERIFY(picture.thumbOffset > 10);
        // Storing thumbnails does not raise the library-changed flag.
        QVERIFY(!library.f.pictures.TakeLibraryChanged());
    }

    void LiveAddFollowsAutoSelect()
    {
        for (bool autoSelect : {true, false})
        {
            // 4 pictures at 5 a page; four arrivals make 8, so 2 pages of 5 and 3.
            Library library(4, 5);
            library.f.options.autoSelect = autoSelect ? 1 : 0;
            PicturesView& view = *library.view;
            const auto add = [&](int number)
            {
                PictureRecord picture = library.pictures[0];
                CopyToField(picture.fileName, "new" + std::to_string(number) + ".png");
                // A different letter for each number keeps the arrivals' saved names distinct.
                picture.savedName[2] = static_cast<char>('A' + number);
                return library.Arrive(picture);
            };
            for (int number = 1; number <= 4; ++number)
            {
                QVERIFY(add(number));
                QCOMPARE(view.PictureCount(), 4 + number);
            }
            QCOMPARE(view.PageCount(), 2);
            if (autoSelect)
            {
                // With autoSelect the view follows the newest arrival: page 2, row 2 of its 3
                // rows.
                QCOMPARE(view.CurrentPage(), 2);
                QCOMPARE(view.Model()->Count(), 3);
                QCOMPARE(FieldText(view.CurrentPicture()->fileName), std::string_view("new4.png"));
                // Live-added items carry the tooltip labels with their trailing space.
                QVERIFY(
                    view.Model()->index(2, 0).data(Qt::ToolTipRole).toString().contains(QStringLiteral("Save As: ")));
            }
            else
            {
                // Without it the view stays on page 1; the first arrival fills row 5 and the
                // selection stays on row 0.
                QCOMPARE(view.CurrentPage(), 1);
                QCOMPARE(view.Model()->Count(), 5);
                QCOMPARE(FieldText(view.Model()->Picture(4).fileName), std::string_view("new1.png"));
                QCOMPARE(view.List()->SelectedRow(), 0);
            }
            // The count field shows all 8 pictures either way.
            QCOMPARE(view.Bar()->findChild<QLineEdit*>(QStringLiteral("c1072"))->text(), QStringLiteral("8"));
        }
    }
};

QTEST_MAIN(PictureViewsTest)
#include "picture_views_test.moc"
