/*
 * Builds the four pages of the new-task dialog on one working copy of the task record held by
 * TaskWizard. Each page keeps references to fields of that copy, and the first page also to the
 * wizard's pause value. A page fills its controls from those fields when it is built and writes
 * the controls back in Exchange, which can return a Failure to refuse. Task then hands out the
 * copy with its state and id set for adding.
 */
#include "ui/project/task_wizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/text_field.h"
#include "ui/app/help_pages.h"
#include "ui/dialogs/settings_page.h"
#include "ui/project/form_fields.h"
#include "ui/project/number_field.h"
#include "ui/project/task_link_fields.h"

namespace fotorake
{

namespace
{
// Reads a fixed-size character field of the record through FieldText and decodes its bytes as
// UTF-8.
template <std::size_t N> QString Shown(const char (&field)[N])
{
    const std::string_view text = FieldText(field);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The reverse of Shown: it writes the text's UTF-8 bytes into the field through CopyToField.
template <std::size_t N> void Store(char (&field)[N], const QString& text)
{
    CopyToField(field, text.toStdString());
}

// Name, address, profile, the pause between requests and login.
class TaskNamePage final : public SettingsPage
{
public:
    // task and pauseSeconds are the wizard's own members, so this page reads and writes them in
    // place rather than through copies.
    TaskNamePage(TaskRecord& task, const ProfileList& profiles, std::int64_t& pauseSeconds)
        : task_(task), pauseSeconds_(pauseSeconds)
    {
        setObjectName(QStringLiteral("d107"));
        name_ = TextField(this, 1151, QCoreApplication::translate("TaskWizard", "Task &name:"), 63);
        url_ = new LimitedTextEdit(this, 1038, QCoreApplication::translate("TaskWizard", "Starting &address (URL):"),
                                   1023);
        profile_ = new QComboBox(this);
        profile_->setObjectName(QStringLiteral("c1152"));
        profile_->setAccessibleName(QCoreApplication::translate("TaskWizard", "Picture filter p&rofile:"));
        const QString pauseLabel = QCoreApplication::translate("TaskWizard", "&Pause between requests (0~999):");
        pause_ = new NumberField(this, 1001, 1095, pauseLabel, 0, kLongestPause);
        auto* pauseRow = new QHBoxLayout;
        pauseRow->addWidget(pause_);
        pauseRow->addWidget(new QLabel(QCoreApplication::translate("TaskWizard", "seconds, for every task"), this));
        pauseRow->addStretch();
        needsLogin_ = CheckField(this, 1046, QCoreApplication::translate("TaskWizard", "Site re&quires a password"));
        account_ = TextField(this, 1078, QCoreApplication::translate("TaskWizard", "A&ccount:"), 31);
        password_ = PasswordField(this, 1016, QCoreApplication::translate("TaskWizard", "Pass&word:"), 31);
        auto* form = new QFormLayout(this);
        form->addRow(QCoreApplication::translate("TaskWizard", "Task &name:"), name_);
        form->addRow(QCoreApplication::translate("TaskWizard", "Starting &address (URL):"), url_);
        form->addRow(QCoreApplication::translate("TaskWizard", "Picture filter p&rofile:"), profile_);
        auto* pauseCaption = new QLabel(pauseLabel, this);
        pauseCaption->setBuddy(pause_);
        form->addRow(pauseCaption, pauseRow);
        form->addRow(needsLogin_);
        form->addRow(QCoreApplication::translate("TaskWizard", "A&ccount:"), account_);
        form->addRow(QCoreApplication::translate("TaskWizard", "Pass&word:"), password_);

        name_->setText(Shown(task.name));
        url_->setPlainText(Shown(task.url));
        // If the task's profile is not among the choices, the first entry is selected instead, so
        // the box never starts empty.
        FillProfileChoice(profile_, profiles, ProfileChoice::WithEveryPicture);
        if (!ChooseProfile(profile_, task.options.profile))
            profile_->setCurrentIndex(0);
        pause_->SetValue(pauseSeconds);
        needsLogin_->setChecked(task.options.needsLogin != 0);
        account_->setText(Shown(task.options.account));
        password_->setText(Shown(task.options.password));
        // clicked fires only on user clicks, not on the setChecked above, so the next line sets
        // the enabled state once by hand.
        connect(needsLogin_, &QCheckBox::clicked, this, &TaskNamePage::UpdateLoginEnabled);
        UpdateLoginEnabled();
    }

    // The pause is checked before anything is stored. A value outside 0 to 999 returns the failure
    // and leaves both the task and the pause untouched.
    std::optional<Failure> Exchange() override
    {
        qint64 pause = 0;
        if (auto failure = CheckInteger(pause_->Edit(), 0, kLongestPause, pause))
            return failure;
        pauseSeconds_ = pause;
        Store(task_.name, name_->text());
        Store(task_.url, url_->toPlainText());
        task_.options.profile = ChosenProfile(profile_);
        task_.options.needsLogin = needsLogin_->isChecked() ? 1 : 0;
        Store(task_.options.account, account_->text());
        Store(task_.options.password, password_->text());
        return std::nullopt;
    }

private:
    void UpdateLoginEnabled()
    {
        account_->setEnabled(needsLogin_->isChecked());
        password_->setEnabled(needsLogin_->isChecked());
    }

    // One bound serves both the field's range and the check in Exchange, matching the 0~999 in the
    // label.
    static constexpr qint64 kLongestPause = 999;

    TaskRecord& task_;
    std::int64_t& pauseSeconds_;
    QLineEdit* name_;
    LimitedTextEdit* url_;
    QComboBox* profile_;
    NumberField* pause_;
    QCheckBox* needsLogin_;
    QLineEdit* account_;
    QLineEdit* password_;
};

// Levels, scripts and scopes.
class TaskLinksPage final : public SettingsPage
{
public:
    // links_ is built in the initialiser list with this page as the parent of its group boxes, and
    // the body then places those boxes.
    explicit TaskLinksPage(TaskRecord& task)
        : task_(task), links_(this, QCoreApplication::translate("TaskWizard", "Followed links - &Levels"),
                              QCoreApplication::translate("TaskWizard", "Followed &page links - location"),
                              QCoreApplication::translate("TaskWizard", "Followed pi&cture links - location"))
    {
        setObjectName(QStringLiteral("d381"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(links_.levelBox);
        auto* scopes = new QHBoxLayout;
        scopes->addWidget(links_.pageBox);
        scopes->addWidget(links_.pictureBox);
        layout->addLayout(scopes);
        links_.scripts->setChecked(task.options.scripts != 0);
        links_.ShowLevels(task.options.levels);
        ChooseRadio(links_.pageScope, task.options.pageScope);
        ChooseRadio(links_.pictureScope, task.options.pictureScope);
    }

    std::optional<Failure> Exchange() override
    {
        task_.options.scripts = links_.scripts->isChecked() ? 1 : 0;
        // The task's current levels are the fallback, so a level group with nothing checked leaves
        // them unchanged.
        task_.options.levels = links_.ChosenLevels(task_.options.levels);
        // checkedId is -1 when no scope is chosen. Only a chosen id is stored, narrowed to the
        // record's byte field.
        if (links_.pageScope->checkedId() >= 0)
            task_.options.pageScope = static_cast<std::uint8_t>(links_.pageScope->checkedId());
        if (links_.pictureScope->checkedId() >= 0)
            task_.options.pictureScope = static_cast<std::uint8_t>(links_.pictureScope->checkedId());
        return std::nullopt;
    }

private:
    TaskRecord& task_;
    TaskLinkFields links_;
};

// An include and an exclude filter.
class FilterPage final : public SettingsPage
{
public:
    // include and exclude are 512-character arrays inside the wizard's task record. The page keeps
    // references to them and writes back into them, and its edits accept at most 511 characters.
    FilterPage(int dialogId, const QString& includeTitle, const QString& excludeTitle, char (&include)[512],
               char (&exclude)[512])
        : include_(include), exclude_(exclude)
    {
        setObjectName(QStringLiteral("d%1").arg(dialogId));
        includeEdit_ = AddBox(1060, includeTitle);
        excludeEdit_ = AddBox(1061, excludeTitle);
        includeEdit_->setPlainText(Shown(include));
        excludeEdit_->setPlainText(Shown(exclude));
    }

    std::optional<Failure> Exchange() override
    {
        Store(include_, includeEdit_->toPlainText());
        Store(exclude_, excludeEdit_->toPlainText());
        return std::nullopt;
    }

private:
    // The first call creates the page's vertical layout, and each later call adds beneath it.
    // Every filter sits in its own titled group box.
    LimitedTextEdit* AddBox(int id, const QString& title)
    {
        if (layout() == nullptr)
            new QVBoxLayout(this);
        auto* box = new QGroupBox(title, this);
        auto* edit = new LimitedTextEdit(box, id, title, 511);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->addWidget(edit);
        layout()->addWidget(box);
        return edit;
    }

    char (&include_)[512];
    char (&exclude_)[512];
    LimitedTextEdit* includeEdit_;
    LimitedTextEdit* excludeEdit_;
};
} // namespace

// task_ and pauseSeconds_ are set in the initialiser list before any page is made, because every
// page holds references into these members.
TaskWizard::TaskWizard(const TaskRecord& task, const ProfileList& profiles, std::int64_t pauseSeconds,
                       Prompter& prompter, UrlOpener openUrl, QWidget* parent)
    : SettingsDialog(prompter, std::move(openUrl), HelpPage(QStringLiteral("picturetab2.htm")), parent), task_(task),
      pauseSeconds_(pauseSeconds)
{
    setObjectName(QStringLiteral("d384"));
    AddPage(new TaskNamePage(task_, profiles, pauseSeconds_), tr("General"));
    AddPage(new TaskLinksPage(task_), tr("Followed Links"));
    AddPage(new FilterPage(382, tr("Page URL &Include Filters"), tr("Page URL &Exclude Filters"),
                           task_.options.pageInclude, task_.options.pageExclude),
            tr("Page URL Filter"));
    AddPage(new FilterPage(383, tr("Picture URL &Include Filters"), tr("Picture URL &Exclude Filters"),
                           task_.options.pictureInclude, task_.options.pictureExclude),
            tr("Picture URL Filter"));
    SetTitle(tr("New task dialog"));
    resize(640, 400);
}

// This returns a copy, so the wizard's own record keeps the state and id it was given.
TaskRecord TaskWizard::Task() const
{
    TaskRecord result = task_;
    result.state = 0;
    result.id = 1;
    return result;
}

} // namespace fotorake
