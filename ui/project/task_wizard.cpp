#include "ui/project/task_wizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/text_field.h"
#include "ui/app/help_pages.h"
#include "ui/dialogs/settings_page.h"
#include "ui/project/form_fields.h"
#include "ui/project/task_link_fields.h"

namespace
{
template <std::size_t N> QString Shown(const char (&field)[N])
{
    const std::string_view text = FieldText(field);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

template <std::size_t N> void Store(char (&field)[N], const QString& text)
{
    CopyToField(field, text.toStdString());
}

// Name, address, profile and login.
class CWzd_1 final : public SettingsPage
{
public:
    CWzd_1(_TaskInfo& task, const CProfileList& profiles) : task_(task)
    {
        setObjectName(QStringLiteral("d107"));
        name_ = TextField(this, 1151, QStringLiteral("Task name:"), 63);
        url_ = new LimitedTextEdit(this, 1038, QStringLiteral("Starting address(URL):"), 1023);
        profile_ = new QComboBox(this);
        profile_->setObjectName(QStringLiteral("c1152"));
        profile_->setAccessibleName(QStringLiteral("Picture filter profile:"));
        needsLogin_ = CheckField(this, 1046, QStringLiteral("Site requires a password"));
        account_ = TextField(this, 1078, QStringLiteral("Account:"), 31);
        password_ = PasswordField(this, 1016, QStringLiteral("Password:"), 31);
        auto* form = new QFormLayout(this);
        form->addRow(QStringLiteral("Task name:"), name_);
        form->addRow(QStringLiteral("Starting address(URL):"), url_);
        form->addRow(QStringLiteral("Picture filter profile:"), profile_);
        form->addRow(needsLogin_);
        form->addRow(QStringLiteral("Account:"), account_);
        form->addRow(QStringLiteral("Password:"), password_);

        name_->setText(Shown(task.name));
        url_->setPlainText(Shown(task.url));
        FillProfileChoice(profile_, profiles);
        if (!ChooseProfile(profile_, task.options.profile))
            profile_->setCurrentIndex(profile_->count() > 0 ? 0 : -1);
        needsLogin_->setChecked(task.options.needsLogin != 0);
        account_->setText(Shown(task.options.account));
        password_->setText(Shown(task.options.password));
        connect(needsLogin_, &QCheckBox::clicked, this, &CWzd_1::UpdateLoginEnabled);
        UpdateLoginEnabled();
    }

    std::optional<Failure> Exchange() override
    {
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

    _TaskInfo& task_;
    QLineEdit* name_;
    LimitedTextEdit* url_;
    QComboBox* profile_;
    QCheckBox* needsLogin_;
    QLineEdit* account_;
    QLineEdit* password_;
};

// Levels, scripts and scopes.
class CWzd_2 final : public SettingsPage
{
public:
    explicit CWzd_2(_TaskInfo& task)
        : task_(task),
          links_(this, QStringLiteral("Followed links - Levels"), QStringLiteral("Followed page links - location"),
                 QStringLiteral("Followed picture links - location"))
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
        task_.options.levels = links_.ChosenLevels(task_.options.levels);
        if (links_.pageScope->checkedId() >= 0)
            task_.options.pageScope = static_cast<std::uint8_t>(links_.pageScope->checkedId());
        if (links_.pictureScope->checkedId() >= 0)
            task_.options.pictureScope = static_cast<std::uint8_t>(links_.pictureScope->checkedId());
        return std::nullopt;
    }

private:
    _TaskInfo& task_;
    TaskLinkFields links_;
};

// An include and an exclude filter.
class FilterPage final : public SettingsPage
{
public:
    FilterPage(int dialogId, const QString& kind, char (&include)[512], char (&exclude)[512])
        : include_(include), exclude_(exclude)
    {
        setObjectName(QStringLiteral("d%1").arg(dialogId));
        includeEdit_ = AddBox(1060, kind + QStringLiteral(" URL Include Filters"));
        excludeEdit_ = AddBox(1061, kind + QStringLiteral(" URL Exclude Filters"));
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

TaskWizard::TaskWizard(const _TaskInfo& task, const CProfileList& profiles, Prompter& prompter, UrlOpener openUrl,
                       QWidget* parent)
    : SettingsDialog(prompter, std::move(openUrl), HelpPage(QStringLiteral("picturetab2.htm")), parent), task_(task)
{
    setObjectName(QStringLiteral("d384"));
    AddPage(new CWzd_1(task_, profiles), QStringLiteral("General"));
    AddPage(new CWzd_2(task_), QStringLiteral("Followed Links"));
    AddPage(new FilterPage(382, QStringLiteral("Page"), task_.options.pageInclude, task_.options.pageExclude),
            QStringLiteral("Page URL Filter"));
    AddPage(new FilterPage(383, QStringLiteral("Picture"), task_.options.pictureInclude, task_.options.pictureExclude),
            QStringLiteral("Picture URL Filter"));
    SetTitle(QStringLiteral("New task dialog"));
    resize(640, 400);
}

_TaskInfo TaskWizard::Task() const
{
    _TaskInfo result = task_;
    result.state = 0;
    result.id = 1;
    return result;
}
