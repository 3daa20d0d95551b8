/*
 * Builds the search criteria form: three text fields, a profile choice, four optional date bounds
 * and an only-checked box. At construction the controls are filled with the criteria last stored
 * in the settings. Criteria() reads the controls back into a SearchCriteria, and ProfileId() gives
 * the id kept with the chosen profile entry. RequestSearch checks that something is given, then
 * stores the criteria, flushes the settings and emits searchRequested. ReloadProfiles refills the
 * choice and keeps the chosen profile by its id.
 */
#include "ui/pictures/search_form.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/profile_list.h"
#include "platform/prompter.h"
#include "platform/settings_store.h"
#include "ui/project/form_fields.h"

namespace fotorake
{

namespace
{
QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Makes one text criterion field, capped at SearchCriteria::kMaxTextLength characters. Its
// accessible name is the label without the '&' shortcut marker, so "&File name contains:" becomes
// "File name contains:".
QLineEdit* SearchText(QWidget* parent, const QString& objectName, const QString& label)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setAccessibleName(QString(label).remove(QLatin1Char('&')));
    field->setMaxLength(static_cast<int>(SearchCriteria::kMaxTextLength));
    field->setClearButtonEnabled(true);
    return field;
}
} // namespace

SearchForm::SearchForm(const ProfileList& profiles, SettingsStore& settings, Prompter& prompter, QWidget* parent)
    : QWidget(parent), profiles_(profiles), settings_(settings), prompter_(prompter)
{
    setObjectName(QStringLiteral("SearchForm"));
    auto* group = new QGroupBox(tr("Search option"), this);
    const QString urlLabel = tr("&Page address contains:");
    const QString fileNameLabel = tr("&File name contains:");
    const QString notesLabel = tr("N&otes contain:");
    url_ = SearchText(group, QStringLiteral("SearchUrl"), urlLabel);
    url_->setToolTip(tr("Words of the address of the page a picture was found on, separated by \";\""));
    fileName_ = SearchText(group, QStringLiteral("SearchFileName"), fileNameLabel);
    fileName_->setToolTip(tr("Words of the picture's own file name, separated by \";\""));
    notes_ = SearchText(group, QStringLiteral("SearchNotes"), notesLabel);
    profile_ = new QComboBox(group);
    profile_->setObjectName(QStringLiteral("SearchProfile"));
    profile_->setAccessibleName(tr("Profile:"));
    // The entries are filled before the remembered entry index is applied below, so that index can
    // be checked against the count.
    FillProfileChoice(profile_, profiles_);

    auto* texts = new QFormLayout;
    texts->addRow(urlLabel, url_);
    texts->addRow(fileNameLabel, fileName_);
    texts->addRow(notesLabel, notes_);
    texts->addRow(tr("P&rofile:"), profile_);

    auto* dates = new QFormLayout;
    // Each row ties a label and an object-name stem to the two DateChoice members it fills, so one
    // loop builds both Created and Downloaded.
    struct DateRow
    {
        QString key; // the object names' stem
        QString label;
        DateChoice* after;
        DateChoice* before;
    };
    const DateRow dateRows[] = {
        {QStringLiteral("Created"), tr("Cr&eated"), &createdAfter_, &createdBefore_},
        {QStringLiteral("Downloaded"), tr("&Downloaded"), &downloadedAfter_, &downloadedBefore_},
    };
    for (const DateRow& dateRow : dateRows)
    {
        auto* row = new QHBoxLayout;
        // The '&' is dropped only from the text passed on for accessible names; the QLabel below
        // keeps it, so the shortcut still works.
        const QString shown = QString(dateRow.label).remove(QLatin1Char('&'));
        *dateRow.after = AddDateChoice(group, dateRow.key + QStringLiteral("After"), shown, tr("After"));
        *dateRow.before = AddDateChoice(group, dateRow.key + QStringLiteral("Before"), shown, tr("Before"));
        for (const DateChoice* choice : {dateRow.after, dateRow.before})
        {
            row->addWidget(choice->enabled);
            row->addWidget(choice->date, 1);
        }
        auto* label = new QLabel(dateRow.label + QLatin1Char(':'), group);
        // The row's shortcut moves focus to the After check box, the first control of the row.
        label->setBuddy(dateRow.after->enabled);
        dates->addRow(label, row);
    }
    onlyChecked_ = new QCheckBox(tr("Only search chec&ked pictures"), group);
    onlyChecked_->setObjectName(QStringLiteral("SearchOnlyChecked"));
    onlyChecked_->setAccessibleName(QString(onlyChecked_->text()).remove(QLatin1Char('&')));
    dates->addRow(onlyChecked_);

    auto* search = new QPushButton(tr("&Search"), group);
    search->setObjectName(QStringLiteral("SearchButton"));
    search->setDefault(true);
    connect(search, &QPushButton::clicked, this, &SearchForm::RequestSearch);
    for (QLineEdit* field : {url_, fileName_, notes_})
        connect(field, &QLineEdit::returnPressed, this, &SearchForm::RequestSearch);

    // The text column and the date column share the width equally, while the button keeps its own
    // width at the bottom.
    auto* columns = new QHBoxLayout(group);
    columns->addLayout(texts, 1);
    columns->addLayout(dates, 1);
    columns->addWidget(search, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(group);

    // The remembered values are applied only after every control exists. Checking a date box here
    // also enables its picker, through the toggled connection made in AddDateChoice.
    const SearchCriteria remembered = LoadSearchCriteria(settings_);
    url_->setText(FromUtf8(remembered.url));
    fileName_->setText(FromUtf8(remembered.fileName));
    notes_->setText(FromUtf8(remembered.notes));
    // A stored entry outside the current list is ignored, for example 5 when only 3 entries exist,
    // and the default entry stays.
    if (remembered.profileEntry >= 0 && remembered.profileEntry < profile_->count())
        profile_->setCurrentIndex(static_cast<int>(remembered.profileEntry));
    ShowDate(createdAfter_, remembered.createdAfter);
    ShowDate(createdBefore_, remembered.createdBefore);
    ShowDate(downloadedAfter_, remembered.downloadedAfter);
    ShowDate(downloadedBefore_, remembered.downloadedBefore);
    onlyChecked_->setChecked(remembered.onlyChecked);
}

// Creates the check box and date picker of one bound. The picker starts with today's date and
// disabled, and from then on follows the check box's state.
SearchForm::DateChoice SearchForm::AddDateChoice(QWidget* parent, const QString& key, const QString& row,
                                                 const QString& side)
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
    date->setEnabled(false);
    connect(enabled, &QCheckBox::toggled, date, &QDateEdit::setEnabled);
    return {enabled, date};
}

// The box is checked exactly when a date is given, and the picker shows that date in local time.
// With no date, the picker keeps whatever it showed.
void SearchForm::ShowDate(const DateChoice& choice, const std::optional<std::time_t>& when)
{
    choice.enabled->setChecked(when.has_value());
    if (when)
        choice.date->setDate(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(*when)).date());
}

// An unchecked bound gives no criterion. A checked one passes the picked year, month and day to
// LocalMidnight; the picker's time of day plays no part.
std::optional<std::time_t> SearchForm::ChosenDate(const DateChoice& choice)
{
    if (!choice.enabled->isChecked())
        return std::nullopt;
    const QDate date = choice.date->date();
    return LocalMidnight(date.year(), date.month(), date.day());
}

SearchCriteria SearchForm::Criteria() const
{
    SearchCriteria criteria;
    // toStdString gives UTF-8, so CutSearchText works on the UTF-8 bytes of each text.
    criteria.url = CutSearchText(url_->text().toStdString());
    criteria.fileName = CutSearchText(fileName_->text().toStdString());
    criteria.notes = CutSearchText(notes_->text().toStdString());
    // currentIndex is -1 when the choice is empty; std::max turns that into entry 0.
    criteria.profileEntry = std::max(profile_->currentIndex(), 0);
    criteria.createdAfter = ChosenDate(createdAfter_);
    criteria.createdBefore = ChosenDate(createdBefore_);
    criteria.downloadedAfter = ChosenDate(downloadedAfter_);
    criteria.downloadedBefore = ChosenDate(downloadedBefore_);
    criteria.onlyChecked = onlyChecked_->isChecked();
    return criteria;
}

std::optional<std::int32_t> SearchForm::ProfileId() const
{
    // The first entry is no criterion (SearchCriteriaGiven), so it filters nothing either.
    if (profile_->currentIndex() <= 0)
        return std::nullopt;
    // The entry's item data is read as the profile id, so the id can be found again after the
    // entries are refilled.
    return profile_->currentData().toInt();
}

void SearchForm::ReloadProfiles()
{
    // The id, not the index, is saved before refilling, because refilling may shift the entries.
    // If that profile is gone, ChooseProfile's result is ignored.
    const std::optional<std::int32_t> chosen = ProfileId();
    FillProfileChoice(profile_, profiles_);
    if (chosen)
        static_cast<void>(ChooseProfile(profile_, *chosen));
}

bool SearchForm::RequestSearch()
{
    const SearchCriteria criteria = Criteria();
    // The profile count lets SearchCriteriaGiven judge the profile entry together with the texts,
    // dates and check box.
    if (!SearchCriteriaGiven(criteria, static_cast<std::size_t>(profile_->count())))
    {
        prompter_.ShowMessage(kNoSearchOptionsMessage);
        return false;
    }
    // Criteria are stored only when a search goes ahead, so an empty form never overwrites the
    // ones remembered.
    StoreSearchCriteria(settings_, criteria);
    // Criteria that cannot be remembered do not stop the search.
    static_cast<void>(settings_.Flush());
    emit searchRequested();
    return true;
}

QWidget* SearchForm::FirstField() const
{
    return url_;
}

} // namespace fotorake
