/*
 * Builds the site-options form for one task and moves values between it and a TaskRecord. LoadTask
 * copies the record's text fields, flags and choices into the widgets and keeps the state and
 * profile in buffer_. StoreTask writes the widgets back into buffer_ and returns a copy, so a
 * value with no widget, or a control left with nothing chosen, keeps what LoadTask or SetTaskState
 * last put there. The profile combo box holds each profile's id as item data, and the add, rename
 * and remove calls keep its entries in step with the profile list.
 */
#include "ui/project/task_editor.h"

#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include "platform/text_field.h"
#include "ui/project/caption_bar.h"
#include "ui/project/form_fields.h"

namespace fotorake
{

namespace
{
QString FieldString(std::string_view text)
{
    // The length comes from the view, so the text needs no terminating null.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

template <std::size_t N> void StoreField(char (&field)[N], const QString& text)
{
    // Taking the array by reference lets CopyToField see its real size N; toStdString gives the
    // text as UTF-8.
    CopyToField(field, text.toStdString());
}

LimitedTextEdit* FilterBox(QWidget* parent, QGridLayout* grid, int row, int column, int id, const QString& title)
{
    auto* box = new QGroupBox(title, parent);
    auto* edit = new LimitedTextEdit(box, id, title, 511);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(edit);
    grid->addWidget(box, row, column);
    return edit;
}
} // namespace

void PaintFormOnBase(QWidget* form)
{
    // The form is filled with the palette's Base colour instead of the Window colour.
    form->setBackgroundRole(QPalette::Base);
    form->setAutoFillBackground(true);
}

TaskEditor::TaskEditor(QWidget* parent)
    : QWidget(parent), links_(this, tr("Followed links"), tr("Page location"), tr("Picture location"))
{
    setObjectName(QStringLiteral("d267"));
    setAccessibleName(tr("Option"));
    PaintFormOnBase(this);
    // StoreTask hands the buffer's levels to ChosenLevels, so before any LoadTask this is the
    // value it receives.
    buffer_.options.levels = -1;

    caption_ = new CaptionBar(this);
    caption_->setObjectName(QStringLiteral("c1036"));
    QFont captionFont(QStringLiteral("sans-serif"));
    captionFont.setPixelSize(16);
    captionFont.setBold(true);
    caption_->setFont(captionFont);
    caption_->SetText(tr("New Project"));

    url_ = TextField(this, 1038, tr("URL:"), 1023);
    profile_ = new QComboBox(this);
    profile_->setObjectName(QStringLiteral("c1043"));
    profile_->setAccessibleName(tr("Use This Profile:"));
    needsLogin_ = CheckField(this, 1046, tr("Site requires a password"));
    account_ = TextField(this, 1078, tr("Account:"), 31);
    password_ = PasswordField(this, 1016, tr("Password:"), 31);

    auto* top = new QFormLayout;
    top->addRow(tr("URL:"), url_);
    top->addRow(tr("Use This Profile:"), profile_);
    top->addRow(needsLogin_);
    top->addRow(tr("Account:"), account_);
    top->addRow(tr("Password:"), password_);

    auto* grid = new QGridLayout;
    grid->addWidget(links_.levelBox, 0, 0);
    grid->addWidget(links_.pageBox, 0, 1);
    grid->addWidget(links_.pictureBox, 0, 2);
    auto* filters = new QGridLayout;
    pageInclude_ = FilterBox(this, filters, 0, 0, 1060, tr("Page URL Include Filters"));
    pageExclude_ = FilterBox(this, filters, 0, 1, 1061, tr("Page URL Exclude Filters"));
    pictureInclude_ = FilterBox(this, filters, 1, 0, 1064, tr("Picture URL Include Filters"));
    pictureExclude_ = FilterBox(this, filters, 1, 1, 1065, tr("Picture URL Exclude Filters"));

    originalsOnly_ = new QCheckBox(tr("Take the originals, not their previews"), this);
    originalsOnly_->setObjectName(QStringLiteral("originalsOnly"));
    const QString originalsHelp =
        tr("Where a page shows a small picture inside a link to a larger one, only the larger one is "
           "downloaded. The small one is downloaded only when the larger one fails or is refused.");
    originalsOnly_->setToolTip(originalsHelp);
    originalsOnly_->setWhatsThis(originalsHelp);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption_);
    layout->addLayout(top);
    layout->addLayout(grid);
    layout->addWidget(originalsOnly_);
    layout->addLayout(filters, 1);

    connect(needsLogin_, &QCheckBox::clicked, this, &TaskEditor::UpdateLoginEnabled);
    // The connection follows only user clicks, so this call matches the fields to the box's first
    // state.
    UpdateLoginEnabled();

    // The link fields were made first (members are built before the body runs): Tab follows the form instead.
    std::vector<QWidget*> order = {url_, profile_, needsLogin_, account_, password_};
    // Example: with the form's five fields first, the level buttons are followed by count and
    // scripts, then the page and picture scope buttons; each widget is chained to the next one.
    for (QButtonGroup* group : {links_.levels, links_.pageScope, links_.pictureScope})
    {
        for (QAbstractButton* button : group->buttons())
            order.push_back(button);
        if (group == links_.levels)
            order.insert(order.end(), {links_.count, links_.scripts});
    }
    order.push_back(originalsOnly_);
    order.insert(order.end(), {pageInclude_, pageExclude_, pictureInclude_, pictureExclude_});
    for (std::size_t index = 1; index < order.size(); ++index)
        setTabOrder(order[index - 1], order[index]);
}

void TaskEditor::UpdateLoginEnabled()
{
    account_->setEnabled(needsLogin_->isChecked());
    password_->setEnabled(needsLogin_->isChecked());
}

void TaskEditor::FillProfiles(const ProfileList& profiles)
{
    FillProfileChoice(profile_, profiles, ProfileChoice::WithEveryPicture);
    // After a refill the first entry is chosen, whatever profile was chosen before.
    profile_->setCurrentIndex(0);
}

void TaskEditor::LoadTask(const TaskRecord& record)
{
    const TaskOptions& options = record.options;
    url_->setText(FieldString(FieldText(record.url)));
    SetCaption(FieldString(FieldText(record.name)));
    pageInclude_->setPlainText(FieldString(FieldText(options.pageInclude)));
    pageExclude_->setPlainText(FieldString(FieldText(options.pageExclude)));
    pictureInclude_->setPlainText(FieldString(FieldText(options.pictureInclude)));
    pictureExclude_->setPlainText(FieldString(FieldText(options.pictureExclude)));
    needsLogin_->setChecked(options.needsLogin != 0);
    links_.scripts->setChecked(options.scripts != 0);
    originalsOnly_->setChecked(options.originalsOnly != 0);
    buffer_.state = record.state;
    links_.ShowLevels(options.levels);
    ChooseRadio(links_.pageScope, options.pageScope);
    ChooseRadio(links_.pictureScope, options.pictureScope);
    account_->setText(FieldString(FieldText(options.account)));
    password_->setText(FieldString(FieldText(options.password)));
    // The buffer takes the profile before the combo box is set, so StoreTask keeps it when no
    // entry ends up chosen.
    buffer_.options.profile = options.profile;
    ChooseProfile(profile_, options.profile);
    // setChecked above emits no clicked signal, so the account and password fields are updated
    // here.
    UpdateLoginEnabled();
}

TaskRecord TaskEditor::StoreTask()
{
    TaskOptions& options = buffer_.options;
    StoreField(buffer_.url, url_->text());
    StoreField(buffer_.name, caption_->Text());
    StoreField(options.pageInclude, pageInclude_->toPlainText());
    StoreField(options.pageExclude, pageExclude_->toPlainText());
    StoreField(options.pictureInclude, pictureInclude_->toPlainText());
    StoreField(options.pictureExclude, pictureExclude_->toPlainText());
    StoreField(options.account, account_->text());
    StoreField(options.password, password_->text());
    options.levels = links_.ChosenLevels(options.levels);
    // checkedId is -1 when no button is checked; the buffer then keeps the loaded scope.
    if (links_.pageScope->checkedId() >= 0)
        options.pageScope = static_cast<std::uint8_t>(links_.pageScope->checkedId());
    if (links_.pictureScope->checkedId() >= 0)
        options.pictureScope = static_cast<std::uint8_t>(links_.pictureScope->checkedId());
    options.needsLogin = needsLogin_->isChecked() ? 1 : 0;
    options.scripts = links_.scripts->isChecked() ? 1 : 0;
    options.originalsOnly = originalsOnly_->isChecked() ? 1 : 0;
    // With no entry selected (no profile offered yet) the record keeps the profile it was loaded with.
    if (profile_->currentIndex() >= 0)
        options.profile = ChosenProfile(profile_);
    // The buffer is returned by value; the state inside comes from the last LoadTask or
    // SetTaskState.
    return buffer_;
}

void TaskEditor::SetCaption(const QString& text)
{
    caption_->SetText(text);
}

QString TaskEditor::Caption() const
{
    return caption_->Text();
}

void TaskEditor::SetTaskState(std::uint8_t state)
{
    // Only the buffer changes; the next StoreTask returns this state.
    buffer_.state = state;
}

void TaskEditor::AddProfileEntry(std::int32_t id, const QString& name)
{
    profile_->addItem(name, id);
}

int TaskEditor::RenameProfileEntry(std::int32_t id, const QString& name)
{
    const int index = profile_->findData(id);
    // Returns 0 when no entry holds the id, 1 after renaming it.
    if (index < 0)
        return 0;
    const int selected = profile_->currentIndex();
    profile_->setItemText(index, name);
    // The chosen entry is set back to the index it had before the rename.
    profile_->setCurrentIndex(selected);
    return 1;
}

int TaskEditor::RemoveProfileEntry(std::int32_t id)
{
    const int index = profile_->findData(id);
    // The chosen profile cannot be removed: this returns 0 and leaves the entry. An id with no
    // entry counts as removed and returns 1.
    if (index >= 0 && index == profile_->currentIndex())
        return 0;
    if (index >= 0)
        profile_->removeItem(index);
    return 1;
}

std::optional<std::int32_t> TaskEditor::SelectedProfile() const
{
    if (profile_->currentIndex() < 0)
        return std::nullopt;
    // The id comes from the entry's item data, as AddProfileEntry stored it.
    return profile_->currentData().toInt();
}

} // namespace fotorake
