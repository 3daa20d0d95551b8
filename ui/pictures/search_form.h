#pragma once

#include <cstdint>
#include <optional>

#include <QWidget>

#include "library/search_criteria.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

namespace fotorake
{

class ProfileList;
class Prompter;
class SettingsStore;

// The criteria of a picture search, at the head of the Search tab, filled in with the ones used last.
// Search (the button, or Enter in a text field) with nothing to look for answers "Please input some search
// options."; otherwise the criteria are remembered and searchRequested is emitted.
class SearchForm final : public QWidget
{
    Q_OBJECT
public:
    SearchForm(const ProfileList& profiles, SettingsStore& settings, Prompter& prompter, QWidget* parent = nullptr);

    // The criteria as the controls hold them.
    [[nodiscard]] SearchCriteria Criteria() const;
    // The profile of the selected entry; nullopt when no entry is selected.
    [[nodiscard]] std::optional<std::int32_t> ProfileId() const;
    // The profile entries anew (a project opened, a profile added or removed), the chosen one kept.
    void ReloadProfiles();
    // Checks and remembers the criteria and asks for the search; false when there is nothing to look for.
    bool RequestSearch();
    // The first criterion's field, which takes the keys when the tab is chosen.
    [[nodiscard]] QWidget* FirstField() const;

signals:
    void searchRequested();

private:
    // A date box of a row ("Created", "Downloaded") and side ("After", "Before"): its check box enables
    // the picker beside it.
    struct DateChoice
    {
        QCheckBox* enabled;
        QDateEdit* date;
    };
    // key names the boxes (object names); row and side are their shown labels.
    DateChoice AddDateChoice(QWidget* parent, const QString& key, const QString& row, const QString& side);
    static void ShowDate(const DateChoice& choice, const std::optional<std::time_t>& when);
    [[nodiscard]] static std::optional<std::time_t> ChosenDate(const DateChoice& choice);

    const ProfileList& profiles_;
    SettingsStore& settings_;
    Prompter& prompter_;
    QLineEdit* url_;
    QLineEdit* fileName_;
    QLineEdit* notes_;
    QComboBox* profile_;
    DateChoice createdAfter_{};
    DateChoice createdBefore_{};
    DateChoice downloadedAfter_{};
    DateChoice downloadedBefore_{};
    QCheckBox* onlyChecked_;
};

} // namespace fotorake
