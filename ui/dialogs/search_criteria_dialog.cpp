/*
 * Builds the picture-search dialog, fills it from the criteria last saved in the settings store,
 * and hands the edited criteria back. The constructor creates the text fields, the profile list,
 * four optional date bounds and the checked-only box, then shows what LoadSearchCriteria returns.
 * Criteria() reads every control back into a SearchCriteria, and ProfileId() gives the selected
 * entry's data. accept() keeps the dialog open when SearchCriteriaGiven refuses the criteria, and
 * otherwise stores and flushes them before closing.
 */
#include "ui/dialogs/search_criteria_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "model/profile_list.h"
#include "platform/prompter.h"
#include "platform/settings_store.h"
#include "ui/project/form_fields.h"

namespace
{
// Passes the byte count explicitly, so the whole string is decoded as UTF-8 instead of stopping at
// the first zero byte.
QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The object name lets the field be found by name, and the accessible name repeats its form label.
// The length cap stops typing at SearchCriteria::kMaxTextLength characters, and Criteria() still
// passes the text through CutSearchText.
QLineEdit* SearchText(QWidget* parent, const QString& objectName, const QString& label)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setAccessibleName(label);
    field->setMaxLength(static_cast<int>(SearchCriteria::kMaxTextLength));
    return field;
}
} // namespace

SearchCriteriaDialog::SearchCriteriaDialog(const ProfileList& profiles, SettingsStore& settings, Prompter& prompter,
                                           QWidget* parent)
    : QDialog(parent), settings_(settings), prompter_(prompter)
{
    setObjectName(QStringLiteral("SearchCriteriaDialog"));
    setWindowTitle(tr("Search pictures"));
    auto* group = new QGroupBox(tr("Search option"), this);
    url_ = SearchText(group, QStringLiteral("SearchUrl"), tr("URL include:"));
    notes_ = SearchText(group, QStringLiteral("SearchNotes"), tr("Notes include:"));
    profile_ = new QComboBox(group);
    profile_->setObjectName(QStringLiteral("SearchProfile"));
    profile_->setAccessibleName(tr("Profile:"));
    // ProfileId() later reads the selected entry's item data as an integer, and the remembered
    // profileEntry is an index into these entries.
    FillProfileChoice(profile_, profiles);

    auto* form = new QFormLayout;
    form->addRow(tr("URL include:"), url_);
    form->addRow(tr("Notes include:"), notes_);
    form->addRow(tr("Profile:"), profile_);
    // after and before point at member DateChoice slots, so the loop below fills the members
    // through them.
    struct DateRow
    {
        QString key; // the object names' stem, which tests find the boxes by
        QString label;
        DateChoice* after;
        DateChoice* before;
    };
    const DateRow dateRows[] = {
        {QStringLiteral("Created"), tr("Created"), &createdAfter_, &createdBefore_},
        {QStringLiteral("Downloaded"), tr("Downloaded"), &downloadedAfter_, &downloadedBefore_},
    };
    // Each row lays out After's box and picker, then Before's, with the pickers stretching. For
    // the Created row the widgets are named CreatedAfterCheck, CreatedAfter, CreatedBeforeCheck
    // and CreatedBefore.
    for (const DateRow& dateRow : dateRows)
    {
        auto* row = new QHBoxLayout;
        *dateRow.after = AddDateChoice(group, dateRow.key + QStringLiteral("After"), dateRow.label, tr("After"));
        *dateRow.before = AddDateChoice(group, dateRow.key + QStringLiteral("Before"), dateRow.label, tr("Before"));
        const std::pair<DateChoice*, DateChoice*> choices{dateRow.after, dateRow.before};
        for (const DateChoice* choice : {choices.first, choices.second})
        {
            row->addWidget(choice->enabled);
            row->addWidget(choice->date, 1);
        }
        form->addRow(dateRow.label + QLatin1Char(':'), row);
    }
    onlyChecked_ = new QCheckBox(tr("Only search checked pictures"), group);
    onlyChecked_->setObjectName(QStringLiteral("SearchOnlyChecked"));
    onlyChecked_->setAccessibleName(onlyChecked_->text());
    form->addRow(onlyChecked_);
    group->setLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK goes to the overridden accept, so the criteria are checked and saved first; Cancel closes
    // without saving.
    connect(buttons, &QDialogButtonBox::accepted, this, &SearchCriteriaDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);

    const SearchCriteria remembered = LoadSearchCriteria(settings_);
    url_->setText(FromUtf8(remembered.url));
    notes_->setText(FromUtf8(remembered.notes));
    // An index outside the current list is ignored, and the combo keeps what FillProfileChoice
    // selected. For example, with three entries a remembered 5 changes nothing.
    if (remembered.profileEntry >= 0 && remembered.profileEntry < profile_->count())
        profile_->setCurrentIndex(static_cast<int>(remembered.profileEntry));
    // A missing bound leaves its box unchecked and its picker disabled on today's date.
    ShowDate(createdAfter_, remembered.createdAfter);
    ShowDate(createdBefore_, remembered.createdBefore);
    ShowDate(downloadedAfter_, remembered.downloadedAfter);
    ShowDate(downloadedBefore_, remembered.downloadedBefore);
    onlyChecked_->setChecked(remembered.onlyChecked);
}

// The picker starts on today's date and disabled, and from then on the box's toggled signal drives
// whether it is enabled.
SearchCriteriaDialog::DateChoice SearchCriteriaDialog::AddDateChoice(QWidget* parent, const QString& key,
                                                                     const QString& row, const QString& side)
{
    auto* enabled = new QCheckBox(side + QLatin1Char(':'), parent);
    enabled->setObjectName(key + QStringLiteral("Check"));
    auto* date = new QDateEdit(QDate::currentDate(), parent);
    date->setObjectName(key);
    // "Created: After:" and the like, so that the four boxes are told apart.
    const QString name = row + QStringLiteral(": ") + side + QLatin1Char(':');
    enabled->setAccessibleName(name);
    date->setAccessibleName(name);
    date->setCalendarPopup(true);
    // Stored times are 32-bit seconds from 1970, and 0 stands for no date.
    date->setDateRange(QDate(1970, 1, 2), QDate(2038, 1, 18));
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // Starts disabled to match the unchecked box, because toggled fires only on a change.
    date->setEnabled(false);
    connect(enabled, &QCheckBox::toggled, date, &QDateEdit::setEnabled);
    return {enabled, date};
}

// Checking the box emits toggled, which enables the picker. The stored seconds are shown as the
// local calendar date they fall on.
void SearchCriteriaDialog::ShowDate(const DateChoice& choice, const std::optional<std::time_t>& when)
{
    choice.enabled->setChecked(when.has_value());
    if (when)
        choice.date->setDate(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(*when)).date());
}

// An unchecked bound is nullopt whatever date the picker shows. A checked one becomes the
// LocalMidnight value of the picked year, month and day.
std::optional<std::time_t> SearchCriteriaDialog::ChosenDate(const DateChoice& choice)
{
    if (!choice.enabled->isChecked())
        return std::nullopt;
    const QDate date = choice.date->date();
    return LocalMidnight(date.year(), date.month(), date.day());
}

SearchCriteria SearchCriteriaDialog::Criteria() const
{
    SearchCriteria criteria;
    criteria.url = CutSearchText(url_->text().toStdString());
    criteria.notes = CutSearchText(notes_->text().toStdString());
    // An empty list reports index -1, which is stored here as entry 0.
    criteria.profileEntry = std::max(profile_->currentIndex(), 0);
    criteria.createdAfter = ChosenDate(createdAfter_);
    criteria.createdBefore = ChosenDate(createdBefore_);
    criteria.downloadedAfter = ChosenDate(downloadedAfter_);
    criteria.downloadedBefore = ChosenDate(downloadedBefore_);
    criteria.onlyChecked = onlyChecked_->isChecked();
    return criteria;
}

std::optional<std::int32_t> SearchCriteriaDialog::ProfileId() const
{
    // Index -1 means an empty list or no selection. Otherwise the entry's data converts to 0 if it
    // holds no integer.
    if (profile_->currentIndex() < 0)
        return std::nullopt;
    return profile_->currentData().toInt();
}

void SearchCriteriaDialog::accept()
{
    const SearchCriteria criteria = Criteria();
    // When the check refuses, the message is shown, and returning without QDialog::accept keeps
    // the dialog open with its input intact.
    if (!SearchCriteriaGiven(criteria, static_cast<std::size_t>(profile_->count())))
    {
        prompter_.ShowMessage(kNoSearchOptionsMessage);
        return;
    }
    // Saved before the dialog closes, so the next search opens with these criteria.
    StoreSearchCriteria(settings_, criteria);
    // Criteria that cannot be remembered do not stop the search.
    static_cast<void>(settings_.Flush());
    QDialog::accept();
}
