/*
 * Tests the similar-pictures view through the main window on libraries built by LookAlikeLibrary,
 * which provides originals, look-alike copies, unrelated pictures and a familyOf map from picture
 * id to family. ShowSimilar triggers the view's command and waits for groupsShown, so each test
 * starts from a finished grouping. ItemOf finds a picture's row in the group tree, and Checked
 * reads the stored state back from the library rather than from the view. The tests cover grouping
 * and its columns, keeping the best copy, changing the distance, empty results, opening another
 * project mid-grouping, a picture added while the view is shown, and choosing a picture to open it
 * in the Pictures view.
 */
#include <algorithm>

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "model/picture_record.h"
#include "platform/text_field.h"
#include "tests/ui/look_alike_library.h"
#include "ui/main/main_window.h"
#include "ui/pictures/picture_list_view.h"
#include "ui/pictures/picture_page_model.h"
#include "ui/pictures/pictures_view.h"
#include "ui/pictures/similar_pictures_view.h"

using namespace fotorake;

namespace
{
using Groups = std::vector<std::vector<std::uint32_t>>;

// Opens the view by its command and waits for its groups.
Groups ShowSimilar(MainWindow& frame)
{
    // The spy is attached before the command fires, so a signal sent during the trigger is not
    // missed.
    SimilarPicturesView& view = *frame.SimilarTab();
    QSignalSpy shown(&view, &SimilarPicturesView::groupsShown);
    frame.Action(Command::SimilarPictures)->trigger();
    // On a wrong tab or a 20-second timeout it returns one group holding id 0. That makes size and
    // emptiness checks fail: for example, expecting no groups, {{0}} is not empty.
    if (frame.MainTabs()->currentWidget() != &view || !shown.wait(20000))
        return {{0}};
    return view.ShownGroups();
}

QTreeWidgetItem* ItemOf(const SimilarPicturesView& view, std::uint32_t id)
{
    // Only the children of top-level items are searched; each child keeps its picture id in column
    // 0 under Qt::UserRole + 1. A null result means the id is not shown.
    const QTreeWidget& tree = *view.Groups();
    for (int g = 0; g < tree.topLevelItemCount(); ++g)
    {
        QTreeWidgetItem* head = tree.topLevelItem(g);
        for (int i = 0; i < head->childCount(); ++i)
        {
            if (head->child(i)->data(0, Qt::UserRole + 1).toUInt() == id)
                return head->child(i);
        }
    }
    return nullptr;
}

bool Checked(const LookAlikeLibrary& library, std::uint32_t id)
{
    // A picture missing from the library counts as unchecked.
    const auto picture = library.f.pictures.PictureList().FindById(id);
    return picture && picture->state == kPictureChecked;
}
} // namespace

// Each slot builds its own LookAlikeLibrary and main window, so no state carries from one test to
// the next.
class SimilarPicturesTest final : public QObject
{
    Q_OBJECT

private slots:
    void GroupsEachOriginalWithItsCopiesBestFirstAndNothingUnrelated()
    {
        // Two families of five, where the Case table below shows that the second argument counts
        // unrelated pictures; none of the three may appear in any group.
        LookAlikeLibrary library(2, 3);
        const Groups groups = ShowSimilar(*library.frame);
        QCOMPARE(groups.size(), std::size_t{2});
        for (const auto& group : groups)
        {
            QCOMPARE(group.size(), std::size_t{5});
            // The first id of each group must be an original, and every member must share its
            // family.
            QVERIFY(library.originals.contains(group.front()));
            for (const std::uint32_t id : group)
                QCOMPARE(library.familyOf.at(id), library.familyOf.at(group.front()));
        }
        const SimilarPicturesView& view = *library.frame->SimilarTab();
        // The best is marked as such, in bold; the others are not.
        const QTreeWidgetItem* best = ItemOf(view, groups[0][0]);
        const QTreeWidgetItem* copy = ItemOf(view, groups[0][1]);
        QCOMPARE(best->text(4), QStringLiteral("Best"));
        QVERIFY(best->font(0).bold());
        QVERIFY(copy->text(4).isEmpty());
        QVERIFY(!copy->font(0).bold());
        // Pixel size, byte size and stored name of each picture, and its thumbnail once loaded.
        const auto original = library.f.pictures.PictureList().FindById(groups[0][0]);
        // Column 1 shows width × height, so a 640 by 480 picture reads "640 × 480".
        QCOMPARE(best->text(1), QStringLiteral("%1 × %2").arg(original->width).arg(original->height));
        QVERIFY(best->text(2).endsWith(QStringLiteral("KB")));
        QCOMPARE(best->text(3).toStdString(), std::string(FieldText(original->savedName)));
        // Thumbnails load after the groups are shown, so the test waits on the last picture of the
        // second group.
        QTRY_VERIFY_WITH_TIMEOUT(!ItemOf(view, groups[1][4])->icon(0).isNull(), 10000);
        QCOMPARE(view.Status()->text(), QStringLiteral("2 groups of similar pictures"));
        // Every control can be found by its accessible name.
        for (const QWidget* control : std::initializer_list<const QWidget*>{
                 &view, view.Distance(), view.KeepBestButton(), view.Status(), view.Groups()})
            QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
        QCOMPARE(view.Distance()->value(), kDefaultSimilarDistance);
    }

    void KeepBestChecksExactlyTheExtraCopiesAndThePicturesViewShowsIt()
    {
        // Two families of five and two unrelated pictures.
        LookAlikeLibrary library(2, 2);
        // A best copy checked before is unchecked; an unrelated picture keeps its mark either way.
        const std::uint32_t checkedOriginal = *library.originals.begin();
        const std::uint32_t checkedUnrelated = *library.unrelated.begin();
        for (const std::uint32_t id : {checkedOriginal, checkedUnrelated})
        {
            auto picture = library.f.pictures.PictureList().FindById(id);
            picture->state = kPictureChecked;
            QCOMPARE(library.f.pictures.UpdatePicture(*picture, nullptr), 1);
        }
        const Groups groups = ShowSimilar(*library.frame);
        QCOMPARE(groups.size(), std::size_t{2});
        SimilarPicturesView& view = *library.frame->SimilarTab();
        QVERIFY(view.KeepBestButton()->isEnabled());
        // The click starts a regrouping, so the spy must exist before it.
        QSignalSpy regrouped(&view, &SimilarPicturesView::groupsShown);
        QTest::mouseClick(view.KeepBestButton(), Qt::LeftButton);
        // The marks are read straight after the click, so the action must have written them by the
        // time the click returns. Every copy is checked, and every original, including the one
        // checked earlier, is unchecked.
        for (const auto& [id, family] : library.familyOf)
            QCOMPARE(Checked(library, id), !library.originals.contains(id));
        QVERIFY(Checked(library, checkedUnrelated));
        // The unrelated pictures keep their marks: the first stays checked and the second stays
        // unchecked.
        QVERIFY(!Checked(library, *std::next(library.unrelated.begin())));
        // The view shows the marks it wrote once it has grouped again.
        QVERIFY(regrouped.wait(20000));
        QCOMPARE(ItemOf(view, groups[0][1])->text(4), QStringLiteral("Checked"));
        QCOMPARE(ItemOf(view, groups[0][0])->text(4), QStringLiteral("Best"));

        // The Pictures view's check marks show it too.
        library.frame->MainTabs()->setCurrentWidget(library.frame->PicturesTab());
        const PicturePageModel& model = *library.frame->PicturesTab()->Model();
        QVERIFY(model.Count() > 0);
        for (int row = 0; row < model.Count(); ++row)
        {
            const PictureRecord& shown = model.Picture(row);
            QCOMPARE(shown.state == kPictureChecked, Checked(library, shown.id));
        }
    }

    void ADifferentDistanceGroupsAgain()
    {
        LookAlikeLibrary library(2, 2);
        QCOMPARE(ShowSimilar(*library.frame).size(), std::size_t{2});
        SimilarPicturesView& view = *library.frame->SimilarTab();
        // Sets the spin box, waits for the regrouping it causes, and returns the groups, or {{0}}
        // on timeout.
        auto regroupAt = [&view](int distance)
        {
            QSignalSpy shown(&view, &SimilarPicturesView::groupsShown);
            view.Distance()->setValue(distance);
            return shown.wait(20000) ? view.ShownGroups() : Groups{{0}};
        };
        // Nothing but identical looks at 0: fewer copies join their originals.
        std::size_t grouped = 0;
        for (const auto& group : regroupAt(0))
            grouped += group.size();
        // Ten pictures belong to the two families, so fewer than ten grouped at distance 0 means
        // some copies stay apart.
        QVERIFY(grouped < 10);
        // The widest distance joins unrelated pictures as well.
        grouped = 0;
        for (const auto& group : regroupAt(kMaxSimilarDistance))
            grouped += group.size();
        // More than ten grouped at the widest distance means unrelated pictures joined a group.
        QVERIFY(grouped > 10);
        QCOMPARE(regroupAt(kDefaultSimilarDistance).size(), std::size_t{2});
    }

    void WithoutLookAlikesTheViewSaysSoAndOffersNothingToCheck()
    {
        struct Case
        {
            const char* what;
            int unrelated;
        };
        // An empty project and one with only three unrelated pictures must both give no groups and
        // a disabled keep-best button.
        for (const Case& c : {Case{"an empty project", 0}, Case{"only unrelated pictures", 3}})
        {
            LookAlikeLibrary library(0, c.unrelated);
            QVERIFY2(ShowSimilar(*library.frame).empty(), c.what);
            const SimilarPicturesView& view = *library.frame->SimilarTab();
            QCOMPARE(view.Status()->text(), QStringLiteral("No similar pictures"));
            QVERIFY2(!view.KeepBestButton()->isEnabled(), c.what);
        }
    }

    void AGroupingOfAnEarlierProjectIsNeverShown()
    {
        LookAlikeLibrary library(2, 0);
        QCOMPARE(ShowSimilar(*library.frame).size(), std::size_t{2});
        SimilarPicturesView& view = *library.frame->SimilarTab();
        // The second project is made before the regrouping starts, so nothing delays the switch
        // once it is under way.
        const auto empty = library.f.MakeProject("empty.frp", {QStringLiteral("Nothing")});
        QSignalSpy shown(&view, &SimilarPicturesView::groupsShown);
        // The grouping of the first project is under way when the other project opens.
        view.Regroup();
        library.frame->OpenProjectByPath(QString::fromStdString(empty.string()));
        // Right after the other project opens, the old groups are cleared and the button is off,
        // before any new grouping arrives.
        QVERIFY(view.Groups()->topLevelItemCount() == 0);
        QVERIFY(!view.KeepBestButton()->isEnabled());
        library.frame->MainTabs()->setCurrentWidget(&view);
        // Waits for a first delivery, then 200 ms more to catch a late one from the earlier
        // grouping; the first argument of every delivery must be 0.
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 20000);
        QTest::qWait(200);
        for (const QList<QVariant>& delivery : shown)
            QCOMPARE(delivery.at(0).toInt(), 0);
        QCOMPARE(view.Status()->text(), QStringLiteral("No similar pictures"));
    }

    void APictureAddedWhileShownJoinsItsGroup()
    {
        LookAlikeLibrary library(1, 1);
        // One family of five plus one unrelated picture.
        QCOMPARE(ShowSimilar(*library.frame).front().size(), std::size_t{5});
        SimilarPicturesView& view = *library.frame->SimilarTab();
        QSignalSpy shown(&view, &SimilarPicturesView::groupsShown);
        const LookAlikeFile another{"o0-again.jpg", JpegAtQuality(ScaledTo(PhotoLikeBitmap(640, 480, 300), 75), 80)};
        const PictureRecord added = AddLookAlikePicture(library.f, another, library.taskId);
        // Telling the window about the new picture makes the shown view regroup; the family grows
        // from five to six and must include the new id.
        library.frame->ShowRecordedPicture(added, QImage());
        QVERIFY(shown.wait(20000));
        const Groups groups = view.ShownGroups();
        QCOMPARE(groups.size(), std::size_t{1});
        QCOMPARE(groups.front().size(), std::size_t{6});
        QVERIFY(std::find(groups.front().begin(), groups.front().end(), added.id) != groups.front().end());
    }

    void DoubleClickOrEnterMakesAPictureTheCurrentOne()
    {
        LookAlikeLibrary library(1, 0);
        const Groups groups = ShowSimilar(*library.frame);
        QCOMPARE(groups.size(), std::size_t{1});
        SimilarPicturesView& view = *library.frame->SimilarTab();
        MainWindow& frame = *library.frame;
        // The first pass uses Enter on the third picture, the second a double-click on the fourth.
        for (const bool byKey : {true, false})
        {
            const std::uint32_t id = groups[0][byKey ? 2 : 3];
            // Choosing a picture switches to the Pictures tab, so on the second pass the view is
            // shown again and its regrouping awaited.
            if (frame.MainTabs()->currentWidget() != &view)
            {
                QSignalSpy shown(&view, &SimilarPicturesView::groupsShown);
                frame.MainTabs()->setCurrentWidget(&view);
                QVERIFY(shown.wait(20000));
            }
            QTreeWidgetItem* item = ItemOf(view, id);
            QSignalSpy chosen(&view, &SimilarPicturesView::pictureChosen);
            if (byKey)
            {
                view.Groups()->setCurrentItem(item);
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QCoreApplication::sendEvent(view.Groups(), &enter);
            }
            else
            {
                view.Groups()->scrollToItem(item);
                // The item may only reach the viewport after layout, so the test waits until its
                // centre is visible before clicking there.
                QTRY_VERIFY(view.Groups()->viewport()->rect().contains(view.Groups()->visualItemRect(item).center()));
                const QRect rect = view.Groups()->visualItemRect(item);
                // The press before the double-click, as a user's first click gives it.
                QTest::mouseClick(view.Groups()->viewport(), Qt::LeftButton, {}, rect.center());
                QTest::mouseDClick(view.Groups()->viewport(), Qt::LeftButton, {}, rect.center());
            }
            // Exactly one pictureChosen per gesture, carrying the chosen id.
            QVERIFY2(chosen.size() == 1, byKey ? "by Enter" : "by double-click");
            QCOMPARE(chosen.front().at(0).toUInt(), id);
            // The chosen picture becomes current in the Pictures view, which becomes both the
            // current tab and the current picture view.
            QCOMPARE(frame.MainTabs()->currentWidget(), static_cast<QWidget*>(frame.PicturesTab()));
            QCOMPARE(frame.CurrentPictureView(), frame.PicturesTab());
            QVERIFY(frame.PicturesTab()->CurrentPictureId() == std::optional<std::uint32_t>(id));
        }
    }
};

// QTEST_MAIN supplies main for these slots; the moc include is needed because the Q_OBJECT class
// is defined in this .cpp file.
QTEST_MAIN(SimilarPicturesTest)
#include "similar_pictures_test.moc"
