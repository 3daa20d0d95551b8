/*
 * Tests the help window, the outside link opener and the Report through a main window from
 * FrameFixture, whose openUrl seam records links instead of launching anything. The help test
 * walks contents, history, links and search in one window. The Options test relies on WhenModal
 * because the dialog blocks inside trigger. The Report test runs a real download against
 * GalleryServer, then reads the charts and the error log.
 */
#include <chrono>
#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>

#include "tests/support/scoped_environment.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/frame_fixture.h"
#include "tests/ui/gallery_server.h"
#include "ui/dialogs/dialog_seams.h"
#include "ui/dialogs/help_window.h"
#include "ui/main/main_window.h"
#include "ui/project/project_panel.h"
#include "ui/project/state_tree.h"
#include "ui/project/task_editor.h"
#include "ui/run/bar_chart.h"
#include "ui/run/error_log_view.h"
#include "ui/run/report_figures_panel.h"
#include "ui/run/report_view.h"

using namespace fotorake;

using namespace std::chrono_literals;

namespace
{
// The number of milliseconds a run may take before QTRY gives up.
constexpr int kRunDeadline = 30'000;

// Only the file name of the browser's source is compared, so the folder the help lives in does not
// matter.
QString Shown(const HelpWindow& help)
{
    return help.Browser()->source().fileName();
}

QStringList Column(const QTableView& table, int column)
{
    QStringList texts;
    for (int row = 0; row < table.model()->rowCount(); ++row)
        texts << table.model()->index(row, column).data().toString();
    return texts;
}
} // namespace

class HelpAndReportTest final : public QObject
{
    Q_OBJECT

private slots:
    void HelpWindowHasContentsHistorySearchAndKeepsOutsideLinksOut()
    {
        FrameFixture f;
        MainWindow& frame = f.Start();
        frame.Action(Command::HelpContents)->trigger();
        HelpWindow& help = *frame.Help();
        QCOMPARE(Shown(help), QStringLiteral("index.htm"));

        auto* contents = help.findChild<QTreeWidget*>(QStringLiteral("HelpContents"));
        QVERIFY(contents->topLevelItemCount() >= 6);
        // The search page is not in the contents tree; search is reached through the search field
        // instead.
        QVERIFY(contents->findItems(QStringLiteral("Search the help"), Qt::MatchExactly).isEmpty());
        QCOMPARE(contents->topLevelItem(0)->text(0), QStringLiteral("Fotorake Help"));
        const auto options = contents->findItems(QStringLiteral("The Options dialog"), Qt::MatchExactly);
        QCOMPARE(options.size(), qsizetype{1});
        emit contents->itemClicked(options[0], 0);
        QCOMPARE(Shown(help), QStringLiteral("optionsdialogbox.htm"));
        // Clicking an item both shows its page and makes it current in the tree.
        QCOMPARE(contents->currentItem(), options[0]);

        auto* back = help.findChild<QToolButton*>(QStringLiteral("HelpBack"));
        auto* forward = help.findChild<QToolButton*>(QStringLiteral("HelpForward"));
        // After one navigation Back is enabled and Forward is not; going back enables Forward.
        QVERIFY(back->isEnabled() && !forward->isEnabled());
        back->click();
        QCOMPARE(Shown(help), QStringLiteral("index.htm"));
        QVERIFY(forward->isEnabled());
        forward->click();
        QCOMPARE(Shown(help), QStringLiteral("optionsdialogbox.htm"));

        // A link within the help stays in the window; a web link goes to the browser; the search page,
        // which needs a browser's scripts, is the window's own search field.
        emit help.Browser()->anchorClicked(QUrl(QStringLiteral("gettingstarted.htm")));
        QCOMPARE(Shown(help), QStringLiteral("gettingstarted.htm"));
        emit help.Browser()->anchorClicked(QUrl(QStringLiteral("https://example.org/more")));
        QCOMPARE(f.openedUrls, std::vector<QUrl>{QUrl(QStringLiteral("https://example.org/more"))});
        QCOMPARE(Shown(help), QStringLiteral("gettingstarted.htm"));
        emit help.Browser()->anchorClicked(QUrl(QStringLiteral("search.htm")));
        auto* search = help.findChild<QLineEdit*>(QStringLiteral("HelpSearch"));
        QTRY_COMPARE(QApplication::focusWidget(), search);

        auto* results = help.findChild<QListWidget*>(QStringLiteral("HelpResults"));
        search->setText(QStringLiteral("PROXY password"));
        // Search ignores case, and an extra word found nowhere leaves no results, so every word
        // must match.
        QVERIFY(results->count() >= 1);
        QVERIFY(!results->findItems(QStringLiteral("The Options dialog"), Qt::MatchExactly).isEmpty());
        search->setText(QStringLiteral("proxy nosuchwordanywhere"));
        QCOMPARE(results->count(), 0);
        search->setText(QStringLiteral("proxy"));
        emit results->itemClicked(results->findItems(QStringLiteral("The Options dialog"), Qt::MatchExactly)[0]);
        QCOMPARE(Shown(help), QStringLiteral("optionsdialogbox.htm"));
        // Opening a result selects the search word in the page.
        QVERIFY(help.Browser()->textCursor().selectedText().compare(QStringLiteral("proxy"), Qt::CaseInsensitive) == 0);

        QTest::keyClick(&help, Qt::Key_Escape);
        QVERIFY(!help.isVisible());
    }

    // The Options dialog's Help shows its page over the dialog, and the page takes input there.
    void OptionsHelpButtonShowsItsPageOverTheDialog()
    {
        FrameFixture f;
        MainWindow& frame = f.Start();
        QTRY_VERIFY(frame.Action(Command::Options)->isEnabled());
        // WhenModal must be armed before trigger, since trigger runs the Options dialog modally
        // and returns only after it closes.
        bool helpOnTop = false;
        WhenModal(
            [&](QWidget* dialog)
            {
                dialog->findChild<QPushButton*>(QStringLiteral("c1150"))->click();
                // The help must be visible, be the active modal widget over the dialog and show
                // the Options page. Closing it and rejecting the dialog then lets trigger return.
                helpOnTop = frame.Help() != nullptr && frame.Help()->isVisible() &&
                            QApplication::activeModalWidget() == frame.Help() &&
                            Shown(*frame.Help()) == QStringLiteral("optionsdialogbox.htm");
                frame.Help()->close();
                static_cast<QDialog*>(dialog)->reject();
            });
        frame.Action(Command::Options)->trigger();
        QVERIFY(helpOnTop);
        // The help opened inside the application, not through the link seam.
        QVERIFY(f.openedUrls.empty());
    }

    void OpeningOutsideThatFailsSaysSo()
    {
        TempDir nothing;
        // An empty folder as PATH and an empty BROWSER leave the opener nothing to launch, so it
        // must report the failure through the prompter.
        const ScopedEnvironment path("PATH", nothing.Path().string());
        const ScopedEnvironment browser("BROWSER", "");
        ScriptedPrompter prompter;
        RealUrlOpener(prompter)(QUrl(QStringLiteral("https://example.invalid/page")));
        QCOMPARE(prompter.messages.size(), std::size_t{1});
        // rfind from position 0 works as a starts-with check.
        QVERIFY2(prompter.messages[0].rfind("Could not open https://example.invalid/page", 0) == 0,
                 prompter.messages[0].c_str());
    }

    // A run with failures all through: the Report's charts, the largest pictures and the error log as a
    // table that sorts, filters and opens a row's address.
    void ReportShowsChartsAndTheErrorLogAfterARunWithFailures()
    {
        // Four pictures, each followed by an unrouted missing-i link, fetched with two threads and
        // no delay.
        GalleryServer site(4, 0ms, true);
        FrameFixture f;
        f.options.threads = 2;
        f.options.delay = 0;
        const auto file = f.MakeProject("run.FRP", {QStringLiteral("gallery")});
        MainWindow& frame = f.Start(QString::fromStdString(file.string()));
        // The first child of the first top-level item is the task that MakeProject created; its
        // start address goes into the editor field c1038.
        QTreeWidgetItem* task = frame.ProjectWindow()->TaskTree()->topLevelItem(0)->child(0);
        frame.ProjectWindow()->TaskTree()->setCurrentItem(task);
        frame.TaskEditorPane()->findChild<QLineEdit*>(QStringLiteral("c1038"))->setText(site.start);
        QApplication::processEvents();
        QVERIFY(frame.Action(Command::Start)->isEnabled());
        frame.Action(Command::Start)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!frame.Running(), kRunDeadline);

        const ReportFiguresPanel& figures = *frame.ReportTab()->Figures();
        const QVector<BarChart::Bar>& kinds = figures.KindChart()->Bars();
        QCOMPARE(kinds.size(), qsizetype{1});
        QCOMPARE(kinds[0].label, QStringLiteral("PNG"));
        // copy.png has the same bytes as 0.png, and the kind chart counts four pictures, not five;
        // Largest also lists four rows.
        QVERIFY2(kinds[0].valueText.startsWith(QStringLiteral("4 pictures, ")), qPrintable(kinds[0].valueText));
        QCOMPARE(figures.SiteChart()->Bars().size(), qsizetype{1});
        QCOMPARE(figures.SiteChart()->Bars()[0].label, QStringLiteral("127.0.0.1"));
        QCOMPARE(figures.DayChart()->Bars().size(), qsizetype{1});
        QCOMPARE(figures.Largest()->rowCount(), 4);
        const QVector<BarChart::Bar>& errors = figures.ErrorChart()->Bars();
        QCOMPARE(errors.size(), qsizetype{1});
        // The four missing-i links and missing.png give five 404 errors: one bar with value 5 and
        // five log rows.
        QVERIFY2(errors[0].label.startsWith(QStringLiteral("404")), qPrintable(errors[0].label));
        QCOMPARE(errors[0].value, 5.0);

        ErrorLogView& log = *figures.Log();
        QTableView& table = *log.Table();
        QCOMPARE(table.model()->rowCount(), 5);
        table.sortByColumn(0, Qt::DescendingOrder);
        // missing-0.png sorts before missing.png because '-' comes before '.', so descending puts
        // missing.png first and ascending puts missing-0.png first.
        QVERIFY(Column(table, 0).first().endsWith(QStringLiteral("/g/missing.png")));
        table.sortByColumn(0, Qt::AscendingOrder);
        QVERIFY(Column(table, 0).first().endsWith(QStringLiteral("/g/missing-0.png")));
        QCOMPARE(table.horizontalHeader()->sortIndicatorSection(), 0);

        // The filter ignores case, and clearing it brings back all five rows.
        log.Filter()->setText(QStringLiteral("MISSING-2"));
        QCOMPARE(table.model()->rowCount(), 1);
        log.Filter()->setText(QStringLiteral("no such row"));
        QCOMPARE(table.model()->rowCount(), 0);
        log.Filter()->clear();
        QCOMPARE(table.model()->rowCount(), 5);

        // Activating a row (Enter, or a double-click) opens its address.
        table.setCurrentIndex(table.model()->index(0, 2));
        // The ascending sort still holds, so row 0 is missing-0.png; Return on it sends that
        // address to the recorded openUrl seam.
        QTest::keyClick(&table, Qt::Key_Return);
        QCOMPARE(f.openedUrls.size(), std::size_t{1});
        QVERIFY(f.openedUrls[0].toString().endsWith(QStringLiteral("/g/missing-0.png")));
    }
};

QTEST_MAIN(HelpAndReportTest)
#include "help_and_report_test.moc"
