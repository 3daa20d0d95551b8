/*
 * Exercises the application's dialogs, directly or through a started frame: the set-password and
 * password prompts, translated core questions, the about box, and the progress dialog with its
 * self-drawn bar. Modal dialogs are handled by a callback passed to WhenModal before the call that
 * opens them; it fills fields and clicks or rejects. Each progress test pairs one ProgressDialog
 * with a progress object, calls Begin with a total and then Advance with absolute positions, and
 * reads the bar position and counter labels back. The bar tests paint ProgressBar into an image or
 * count its paint events to check fill width, inverse text and repaints.
 */
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include "platform/md5.h"
#include "platform/user_text.h"
#include "tests/support/scripted_prompter.h"
#include "tests/ui/frame_fixture.h"
#include "tests/ui/pseudo_translator.h"
#include "ui/app/gui_prompter.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/dialog_progress.h"
#include "ui/dialogs/password_dialog.h"
#include "ui/dialogs/progress_bar.h"
#include "ui/dialogs/set_password_dialog.h"
#include "ui/main/main_window.h"

using namespace fotorake;

namespace
{
void ClickOk(QWidget* dialog)
{
    // Presses Ok on the first button box found in the dialog.
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

// Counts the paint events a widget receives.
class PaintCounter final : public QObject
{
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Returning false lets every event reach the widget, so counting does not stop the
        // painting.
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
    int count = 0;
};

QString Counter(const QWidget& dialog, int id)
{
    // Counter labels are found by the object name "c" plus the id, so 1131 looks up "c1131".
    return dialog.findChild<QLabel*>(QStringLiteral("c%1").arg(id))->text();
}
} // namespace

class DialogsTest final : public QObject
{
    Q_OBJECT

private slots:
    void SetPasswordAsksAgainWhenTheTextsDiffer()
    {
        ScriptedPrompter prompter;
        SetPasswordDialog dialog(prompter);
        dialog.show();
        auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("c1016"));
        auto* confirm = dialog.findChild<QLineEdit*>(QStringLiteral("c1017"));
        // The password field is capped at 32 characters.
        QCOMPARE(password->maxLength(), 32);
        password->setText(QStringLiteral("Secret"));
        confirm->setText(QStringLiteral("secret"));
        // The texts differ only in case, so the match is case-sensitive and the dialog stays open
        // after the message.
        ClickOk(&dialog);
        QVERIFY(dialog.isVisible());
        QCOMPARE(prompter.messages, std::vector<std::string>{"The passwords do not match"});
        password->clear();
        confirm->clear();
        ClickOk(&dialog);
        // two empty fields remove the password
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.Password().isEmpty());
    }

    void SetPasswordThroughTheFrameIsAskedAtTheNextOpen()
    {
        FrameFixture f;
        const auto file = f.MakeProject("p.FRP", {QStringLiteral("one")});
        MainWindow& frame = f.Start(QString::fromStdString(file.string()));
        // The callback is set up before the trigger and fills both fields with the same text when
        // the dialog opens.
        WhenModal(
            [](QWidget* dialog)
            {
                dialog->findChild<QLineEdit*>(QStringLiteral("c1016"))->setText(QStringLiteral("Key"));
                dialog->findChild<QLineEdit*>(QStringLiteral("c1017"))->setText(QStringLiteral("Key"));
                ClickOk(dialog);
            });
        frame.Action(Command::SetPassword)->trigger();
        QVERIFY(f.prompter.messages.empty());
        // A wrong letter case, then Cancel: a new project.
        f.prompter.passwords = {std::string("key")};
        // passwords is a queue of answers: the one wrong answer is used, and the next prompt finds
        // none and cancels.
        QVERIFY(!f.session.OpenProject(file));
        QCOMPARE(f.prompter.messages, std::vector<std::string>{"Invalid password."});
        QVERIFY(f.session.ProjectPath().empty());
        f.prompter.passwords = {std::string("Key")};
        // The right case opens the same file, so the password was stored with the project.
        QVERIFY(f.session.OpenProject(file));
    }

    void PasswordPromptComesBackWithTheTextAfterAMismatch()
    {
        GuiPrompter prompter;
        WhenModal(
            [](QWidget* dialog)
            {
                dialog->findChild<QLineEdit*>(QStringLiteral("c1016"))->setText(QStringLiteral("Wrong"));
                ClickOk(dialog);
            });
        // AskPassword returns the typed text as it is, without checking it.
        QCOMPARE(prompter.AskPassword("Password:"), std::optional<std::string>("Wrong"));
        QString shown;
        WhenModal(
            [&shown](QWidget* box)
            {
                shown = qobject_cast<QMessageBox*>(box)->text();
                qobject_cast<QMessageBox*>(box)->accept();
            });
        // ShowMessage shows a modal box; the callback records its text and accepts it.
        prompter.ShowMessage("Invalid password.");
        QCOMPARE(shown, QStringLiteral("Invalid password."));
        QString refilled;
        WhenModal(
            [&refilled](QWidget* dialog)
            {
                // The next prompt opens filled with the previous prompt's text; rejecting it gives
                // nullopt.
                refilled = dialog->findChild<QLineEdit*>(QStringLiteral("c1016"))->text();
                qobject_cast<QDialog*>(dialog)->reject();
            });
        QCOMPARE(prompter.AskPassword("Password:"), std::nullopt);
        QCOMPARE(refilled, QStringLiteral("Wrong"));
    }

    // The core's questions are shown in the user's language, with Qt's line ends.
    void CoreQuestionsAreShownTranslated()
    {
        PseudoTranslator translator;
        // The translator is removed right after the call, before any check that could end the test
        // early.
        QCoreApplication::installTranslator(&translator);
        GuiPrompter prompter;
        QString shown;
        WhenModal(
            [&shown](QWidget* box)
            {
                shown = qobject_cast<QMessageBox*>(box)->text();
                qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
            });
        const bool yes = prompter.AskYesNo(user_text::kResumeQuestion);
        QCoreApplication::removeTranslator(&translator);
        QVERIFY(yes);
        // The pseudo translation turns the text to capitals inside brackets, which shows the
        // question went through the translator; the \n is the line break.
        QCOMPARE(shown, QStringLiteral("[THIS PROJECT WAS PAUSED WHEN IT LAST RAN.\nPRESS 'YES' TO RESUME IT, OR 'NO' "
                                       "TO RESTART IT.]"));
    }

    void PasswordDialogHoldsThirtyTwoCharacters()
    {
        PasswordDialog dialog;
        auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("c1016"));
        QCOMPARE(field->maxLength(), 32);
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        dialog.SetText(QStringLiteral("again"));
        QCOMPARE(dialog.Text(), QStringLiteral("again"));
    }

    void AboutClosesOnAClickOrItsButtonAndShowsItsWholeBanner()
    {
        {
            AboutDialog dialog;
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            // A click near the top-left corner, inside the window, closes the dialog as accepted.
            QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(3, 3));
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        AboutDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The dialog keeps its window frame.
        QVERIFY(!(dialog.windowFlags() & Qt::FramelessWindowHint));
        auto* close = dialog.findChild<QPushButton*>(QStringLiteral("AboutClose"));
        QVERIFY(close != nullptr && close->isVisible());
        close->click();
        QVERIFY(!dialog.isVisible());
        // The banner's text ends inside the picture: its right-most column of text pixels stays clear of
        // the edge, where a cut word would run into it.
        const QImage banner = dialog.findChild<QLabel*>(QStringLiteral("c372"))->pixmap().toImage();
        // At 320 by 64, the checked columns 316 to 319 are the banner's last four.
        QCOMPARE(banner.size(), QSize(320, 64));
        // Rows 50 to 59 of those columns must all be dark, lightness under 200; a light text pixel
        // there fails the test.
        for (int y = 50; y < 60; ++y)
            for (int x = 316; x < 320; ++x)
                QVERIFY2(QColor(banner.pixel(x, y)).lightness() < 200,
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }

    void ProgressBarAndCountersFollowTheSteps()
    {
        ProgressDialog dialog(ProgressDialog::Maintenance(), nullptr);
        MaintenanceDialogProgress progress(dialog);
        // A total of 4 steps; the c1131 counter then shows that total.
        progress.Begin("", 4);
        QVERIFY(dialog.isVisible());
        QCOMPARE(Counter(dialog, 1131), QStringLiteral("4"));
        progress.ItemDone(MaintenanceProgress::Item::Finished);
        // Advance takes a position, not an increment: 1 of 4 gives 25, and 3 after it gives 75
        // rather than 100.
        progress.Advance(1);
        QCOMPARE(dialog.BarPosition(), 25);
        progress.ItemDone(MaintenanceProgress::Item::Removed);
        progress.Advance(3);
        QCOMPARE(dialog.BarPosition(), 75);
        // Finished and Removed each leave one, in c1132 and c1133.
        QCOMPARE(Counter(dialog, 1132), QStringLiteral("1"));
        QCOMPARE(Counter(dialog, 1133), QStringLiteral("1"));
        // Reaching the total hides the dialog.
        progress.Advance(4);
        QVERIFY2(!dialog.isVisible(), "hidden at the total");
    }

    void TotalZeroKeepsTheBarAtZeroAndEndsAtTheFirstStep()
    {
        ProgressDialog dialog(ProgressDialog::Searching(), nullptr);
        SearchDialogProgress progress(dialog);
        // With a total of 0 the bar stays at 0 instead of dividing by zero.
        progress.Begin("", 0);
        QCOMPARE(dialog.BarPosition(), 0);
        // PictureTested(true) is counted in c1133.
        progress.PictureTested(true);
        progress.Advance(1);
        QCOMPARE(dialog.BarPosition(), 0);
        // With a total of 0 the first Advance already reaches it, so the dialog hides.
        QVERIFY(!dialog.isVisible());
        // March:
        QCOMPARE(Counter(dialog, 1133), QStringLiteral("1"));
    }

    void CancelAndEscapeOnlyRaiseTheFlag()
    {
        ProgressDialog dialog(ProgressDialog::PauseLoad(), nullptr);
        PauseLoadDialogProgress progress(dialog);
        progress.Begin("", 10);
        // Return neither closes the dialog nor cancels.
        QTest::keyClick(&dialog, Qt::Key_Return);
        QVERIFY(dialog.isVisible() && !progress.IsCancelled());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        // Escape only sets the flag the caller polls.
        QVERIFY(progress.IsCancelled());
        QVERIFY2(dialog.isVisible(), "the caller's loop ends it");
        // Clicking the c2 button likewise leaves the dialog open.
        dialog.findChild<QPushButton*>(QStringLiteral("c2"))->click();
        QVERIFY(dialog.isVisible());
        progress.Begin("", 10);
        QVERIFY2(!progress.IsCancelled(), "a new total starts over");
        // The dialog blocks the whole application while shown.
        QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
    }

    void SelfDrawnBarFillsItsShareAndReadsInverse()
    {
        QPalette palette;
        palette.setColor(QPalette::Highlight, Qt::blue);
        palette.setColor(QPalette::Base, Qt::white);
        QImage image(100, 20, QImage::Format_RGB32);
        QPainter painter(&image);
        ProgressBar::Look look;
        // Position 50 on a 100-pixel-wide image splits it at column 50: column 49 is filled blue,
        // column 50 is the white base.
        look.position = 50;
        // A long run of I's makes the text cross the split, so both text colours appear.
        look.text = QStringLiteral("IIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIII");
        ProgressBar::Paint(painter, image.rect(), look, palette, QFont());
        painter.end();
        QCOMPARE(image.pixelColor(49, 0), QColor(Qt::blue));
        QCOMPARE(image.pixelColor(50, 0), QColor(Qt::white));
        // The text is white over the fill and blue over the rest.
        bool whiteInFill = false;
        bool blueInRest = false;
        for (int y = 0; y < 20; ++y)
        {
            for (int x = 0; x < 100; ++x)
            {
                whiteInFill |= x < 50 && image.pixelColor(x, y) == QColor(Qt::white);
                blueInRest |= x >= 50 && image.pixelColor(x, y) == QColor(Qt::blue);
            }
        }
        QVERIFY(whiteInFill && blueInRest);

        look.lower = look.upper = 10; // an empty range draws no fill
        // Painting the same image again with an empty range must leave column 0 white, so no fill
        // is drawn at all.
        QPainter again(&image);
        ProgressBar::Paint(again, image.rect(), look, palette, QFont());
        again.end();
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::white));
    }

    void SelfDrawnBarPaintsOnlyWhenItsFillChanges()
    {
        ProgressBar bar;
        QPalette palette = bar.palette();
        palette.setColor(QPalette::Base, Qt::white);
        bar.setPalette(palette);
        bar.resize(50, 20);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // Waiting first lets the paints from showing finish before the counter is installed.
        QTest::qWait(50);
        PaintCounter paints(bar);
        bar.SetPos(30);
        QCOMPARE(paints.count, 1);
        // The same position, and one whose fill rounds to the same width, are not drawn again.
        bar.SetPos(30);
        // At 50 pixels wide each unit is half a pixel, so 30 and 31 share a fill width, while 40
        // moves it by about five pixels and repaints.
        bar.SetPos(31);
        QCOMPARE(paints.count, 1);
        bar.SetPos(40);
        QCOMPARE(paints.count, 2);

        // An empty range: one paint that draws the background alone, and no paint after it.
        QCOMPARE(bar.SetRange(0, 0), (std::pair<int, int>{0, 100}));
        // QTRY_COMPARE waits for the one paint the range change causes; the 200 ms wait after it
        // shows no further paint follows.
        QTRY_COMPARE(paints.count, 3);
        QTest::qWait(200);
        QCOMPARE(paints.count, 3);
        const QImage shown = bar.grab().toImage();
        // Every seventh column along the middle row shows the white base, so nothing is filled.
        for (int x = 0; x < shown.width(); x += 7)
            QCOMPARE(shown.pixelColor(x, shown.height() / 2), QColor(Qt::white));
    }

    void RunningDialogHasNoCounters()
    {
        // The Running layout takes its title from the text given.
        ProgressDialog dialog(ProgressDialog::Running(QStringLiteral("Deleting picture of this task...")), nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Deleting picture of this task..."));
        // This layout has no counter labels.
        QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("c1131")) == nullptr);
        RunningDialogProgress progress(dialog);
        progress.Begin("", 3);
        progress.Advance(1);
        // 1 of 3 gives 33, the fraction cut down to a whole percent.
        QCOMPARE(dialog.BarPosition(), 33);
    }
};

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
