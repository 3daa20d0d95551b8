#pragma once

#include <cstdint>
#include <optional>

#include <QDialog>

#include "library/search_criteria.h"

class ProfileList;
class Prompter;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class SettingsStore;

// "Search pictures": the criteria of a picture search, opened with the ones used last. OK with nothing to
// look for answers "Please input some search options." and stays open; otherwise the criteria are
// remembered before the dialog closes.
class SearchCriteriaDialog final : public QDialog
{
    Q_OBJECT
public:
    SearchCriteriaDialog(const ProfileList& profiles, SettingsStore& settings, Prompter& prompter,
                         QWidget* parent = nullptr);

    // The criteria as the controls hold them.
    [[nodiscard]] SearchCriteria Criteria() const;
    // The profile of the selected entry; nullopt when no entry is selected.
    [[nodiscard]] std::optional<std::int32_t> ProfileId() const;

    void accept() override;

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

    SettingsStore& settings_;
    Prompter& prompter_;
    QLineEdit* url_;
    QLineEdit* notes_;
    QComboBox* profile_;
    DateChoice createdAfter_{};
    DateChoice createdBefore_{};
    DateChoice downloadedAfter_{};
    DateChoice downloadedBefore_{};
    QCheckBox* onlyChecked_;
};
