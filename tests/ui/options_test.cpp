/*
 * Qt Test checks of the Options dialog: range and length checks on its fields, enabling the proxy,
 * Escape and Cancel, arrow keys, the help button, and saving through the frame. Most tests build
 * an OptionsDialog, which adds the system pages to a SettingsDialog over its own SystemOptions
 * copy, shows it and makes it active. Controls are found by object names of the form c<number>,
 * with c1 as OK and c2 as Cancel. Values and prompter messages are read afterwards. On OK, a
 * page's fields are checked only if that page was shown, so tests call ShowPage before editing.
 * The last test goes through the frame's Options command and registers a WhenModal callback before
 * each trigger.
 */
#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "tests/ui/frame_fixture.h"
#include "ui/dialogs/option_pages.h"
#include "ui/dialogs/settings_dialog.h"
#include "ui/main/main_window.h"

using namespace fotorake;

namespace
{
// The Options dialog as the frame builds it, over a working copy.
struct OptionsDialog
{
    // prompter, opened and values are declared before dialog, so they are already built when
    // dialog is constructed over them.
    ScriptedPrompter prompter;
    std::vector<QUrl> opened;
    SystemOptions values;
    // The help callback records each URL instead of opening it, for HelpOpensItsPage to read.
    SettingsDialog dialog{prompter, [this](const QUrl& url) { opened.push_back(url); },
                          QUrl(QStringLiteral("file:///help/optionsdialogbox.htm"))};

    OptionsDialog()
    {
        AddSystemOptionPages(dialog, values);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
    }
    // Gives null if no line edit has that name.
    QLineEdit* Field(int id) const { return dialog.findChild<QLineEdit*>(QStringLiteral("c%1").arg(id)); }
    void Ok() { dialog.findChild<QPushButton*>(QStringLiteral("c1"))->click(); }
};
} // namespace

class OptionsTest final : public QObject
{
    Q_OBJECT

private slots:
    void OutOfRangeValuesAreRefusedWithTheirLimits_data()
    {
        // Each row gives the page that holds the field, the field's id, the text typed and the
        // single message expected.
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("0 connections") << 1 << 1102 << QStringLiteral("0")
                                       << QStringLiteral("Please enter an integer between 1 and 50.");
        QTest::newRow("51 connections") << 1 << 1102 << QStringLiteral("51")
                                        << QStringLiteral("Please enter an integer between 1 and 50.");
        QTest::newRow("timeout 0") << 1 << 1103 << QStringLiteral("0")
                                   << QStringLiteral("Please enter an integer between 1 and 999.");
        QTest::newRow("timeout 1000") << 1 << 1103 << QStringLiteral("1000")
                                      << QStringLiteral("Please enter an integer between 1 and 999.");
        QTest::newRow("100 retries") << 1 << 1104 << QStringLiteral("100")
                                     << QStringLiteral("Please enter an integer between 0 and 99.");
        QTest::newRow("page bound 0 MB") << 1 << 2002 << QStringLiteral("0")
                                         << QStringLiteral("Please enter an integer between 1 and 1024.");
        QTest::newRow("page bound 1025 MB")
            << 1 << 2002 << QStringLiteral("1025") << QStringLiteral("Please enter an integer between 1 and 1024.");
        QTest::newRow("1000 MB") << 1 << 1016 << QStringLiteral("1000")
                                 << QStringLiteral("Please enter an integer between 0 and 999.");
        QTest::newRow("501 per page") << 2 << 1116 << QStringLiteral("501")
                                      << QStringLiteral("Please enter an integer between 1 and 500.");
        // An empty field is refused with a message that gives no range.
        QTest::newRow("empty") << 2 << 1116 << QString() << QStringLiteral("Please enter an integer.");
        QTest::newRow("port 70000") << 0 << 1092 << QStringLiteral("70000")
                                    << QStringLiteral("Please enter an integer between 0 and 65535.");
    }

    void OutOfRangeValuesAreRefusedWithTheirLimits()
    {
        QFETCH(int, page);
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        OptionsDialog o;
        // Enabling the proxy first lets the port field on page 0 take input for the port row.
        o.dialog.findChild<QCheckBox*>(QStringLiteral("c1006"))->click(); // the proxy fields take input
        o.dialog.ShowPage(page);
        o.Field(field)->setText(text);
        // Page 0 is shown before OK, so the check must cover a page shown earlier, not only the
        // current one, and still put focus on the refused field.
        o.dialog.ShowPage(0);
        o.Ok();
        // A refused value leaves the dialog open with exactly this one message.
        QVERIFY(o.dialog.isVisible());
        QCOMPARE(o.prompter.messages, std::vector<std::string>{message.toStdString()});
        QCOMPARE(QApplication::focusWidget(), o.Field(field));
    }

    void PortTakesFiveDigitsAtMost()
    {
        OptionsDialog o;
        o.dialog.findChild<QCheckBox*>(QStringLiteral("c1006"))->click();
        QLineEdit* port = o.Field(1092);
        port->clear();
        // The sixth digit is dropped and the letter is not taken, so the port field holds at most
        // five digits.
        QTest::keyClicks(port, QStringLiteral("123456"));
        QCOMPARE(port->text(), QStringLiteral("12345"));
        QTest::keyClicks(port, QStringLiteral("x"));
        QCOMPARE(port->text(), QStringLiteral("12345"));
    }

    void LongAgentIsRefused()
    {
        OptionsDialog o;
        auto* agent = o.dialog.findChild<QComboBox*>(QStringLiteral("c1090"));
        // The agent box offers six entries and also takes typed text.
        QCOMPARE(agent->count(), 6);
        agent->setEditText(QString(65, QLatin1Char('a')));
        o.Ok();
        // 65 characters are refused; 64, the limit, are accepted and reach values.agent.
        QCOMPARE(o.prompter.messages, std::vector<std::string>{"Please enter no more than 64 characters."});
        agent->setEditText(QString(64, QLatin1Char('a')));
        o.Ok();
        QVERIFY(o.dialog.result() == QDialog::Accepted);
        QCOMPARE(o.values.agent, std::string(64, 'a'));
    }

    void UncheckedProxyKeepsItsValues()
    {
        OptionsDialog o;
        auto* useProxy = o.dialog.findChild<QCheckBox*>(QStringLiteral("c1006"));
        // Checked first so that the click below unchecks it.
        useProxy->setChecked(true);
        o.Field(1091)->setText(QStringLiteral("proxy.test"));
        QTest::mouseClick(useProxy, Qt::LeftButton);
        // Unchecking disables the address and port fields.
        QVERIFY(!o.Field(1091)->isEnabled());
        QVERIFY(!o.Field(1092)->isEnabled());
        o.Ok();
        // OK saves the proxy as off but keeps the typed address.
        QCOMPARE(o.values.useProxy, 0);
        QCOMPARE(o.values.proxyAddress, std::string("proxy.test"));
    }

    void EscapeAndCancelDiscard_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape in the field") << true;
        QTest::newRow("Cancel") << false;
    }

    void EscapeAndCancelDiscard()
    {
        QFETCH(bool, escape);
        OptionsDialog o;
        o.dialog.ShowPage(1);
        // 9 is typed into the connections field before the dialog is dismissed.
        o.Field(1102)->setText(QStringLiteral("9"));
        if (escape)
            QTest::keyClick(o.Field(1102), Qt::Key_Escape);
        else
            o.dialog.findChild<QPushButton*>(QStringLiteral("c2"))->click();
        QVERIFY(!o.dialog.isVisible());
        QCOMPARE(o.dialog.result(), int(QDialog::Rejected));
        // values.threads keeps the 5 it was built with, so nothing typed was written back.
        QCOMPARE(o.values.threads, 5);
    }

    void PagesNeverShownAreNotChecked()
    {
        OptionsDialog o;
        // A value of 0 would be refused if page 1 had been shown; OK accepts because it never was.
        o.values.threads = 0; // out of range, but its page is never shown
        o.Ok();
        QCOMPARE(o.dialog.result(), int(QDialog::Accepted));
        QVERIFY(o.prompter.messages.empty());
    }

    void ArrowsStayWithinTheRange()
    {
        OptionsDialog o;
        o.dialog.ShowPage(1);
        QLineEdit* connections = o.Field(1102);
        connections->setText(QStringLiteral("50"));
        // Up at 50, the highest allowed value, leaves 50; Down lowers it by one.
        QTest::keyClick(connections, Qt::Key_Up);
        QCOMPARE(connections->text(), QStringLiteral("50"));
        QTest::keyClick(connections, Qt::Key_Down);
        QCOMPARE(connections->text(), QStringLiteral("49"));
    }

    void PageBoundShowsTheCopyAndTakesItsLimits()
    {
        // Each pass builds a fresh dialog, so the second pass starts again from the default.
        for (const auto& [typed, kept] : {std::pair{"1", 1}, std::pair{"1024", 1024}})
        {
            OptionsDialog o;
            o.dialog.ShowPage(1);
            // The field shows the copy's value, 8, when its page opens.
            QCOMPARE(o.Field(2002)->text(), QStringLiteral("8"));
            o.Field(2002)->setText(QString::fromLatin1(typed));
            o.Ok();
            QCOMPARE(o.dialog.result(), int(QDialog::Accepted));
            QCOMPARE(o.values.pageMegabytes, kept);
        }
    }

    void HelpOpensItsPage()
    {
        OptionsDialog o;
        // The help button passes the dialog's help URL to the callback once.
        o.dialog.findChild<QPushButton*>(QStringLiteral("c1150"))->click();
        QCOMPARE(o.opened.size(), 1u);
        QVERIFY(o.opened[0].toString().endsWith(QStringLiteral("optionsdialogbox.htm")));
    }

    void OkWritesTheSettingsFileAndAFailedWriteIsTold()
    {
        FrameFixture f;
        MainWindow& frame = f.Start();
        // Sets connections to 7 and page size to 64, then presses OK.
        WhenModal(
            [](QWidget* dialog)
            {
                auto* d = qobject_cast<SettingsDialog*>(dialog);
                d->ShowPage(1);
                d->findChild<QLineEdit*>(QStringLiteral("c1102"))->setText(QStringLiteral("7"));
                d->findChild<QLineEdit*>(QStringLiteral("c2002"))->setText(QStringLiteral("64"));
                d->findChild<QPushButton*>(QStringLiteral("c1"))->click();
            });
        frame.Action(Command::Options)->trigger();
        QCOMPARE(f.options.threads, 7);
        QCOMPARE(f.options.pageMegabytes, 64);
        // The settings file is read back from disk; a missing key would read as the fallback 0.
        IniSettingsStore reread(f.dir / "Fotorake.conf");
        QCOMPARE(reread.GetInt("DOWNLOAD", "THREAD", 0), 7);
        QCOMPARE(reread.GetInt("DOWNLOAD", "PAGEMB", 0), 64);
        // The next dialog shows what was saved.
        WhenModal(
            [](QWidget* dialog)
            {
                auto* d = qobject_cast<SettingsDialog*>(dialog);
                d->ShowPage(1);
                // The reopened dialog must show the saved 64; Cancel then closes it unchanged.
                QCOMPARE(d->findChild<QLineEdit*>(QStringLiteral("c2002"))->text(), QStringLiteral("64"));
                d->findChild<QPushButton*>(QStringLiteral("c2"))->click();
            });
        frame.Action(Command::Options)->trigger();
        QVERIFY(f.prompter.messages.empty());

        // A settings file that cannot be replaced (a folder in its place stops even root): the values stay in
        // effect, the user is told.
        std::filesystem::remove(f.dir / "Fotorake.conf");
        // A directory in the file's place makes the save fail.
        std::filesystem::create_directory(f.dir / "Fotorake.conf");
        WhenModal(
            [](QWidget* dialog)
            {
                auto* d = qobject_cast<SettingsDialog*>(dialog);
                d->ShowPage(1);
                d->findChild<QLineEdit*>(QStringLiteral("c1102"))->setText(QStringLiteral("8"));
                d->findChild<QPushButton*>(QStringLiteral("c1"))->click();
            });
        frame.Action(Command::Options)->trigger();
        // The new value takes effect even though saving failed, and exactly one message tells the
        // user.
        QCOMPARE(f.options.threads, 8);
        QCOMPARE(f.prompter.messages,
                 std::vector<std::string>{
                     "Can't save the options; please check the file's permissions and the free disk space."});
    }
};

QTEST_MAIN(OptionsTest)
#include "options_test.moc"
