#pragma once

#include <optional>

#include <QWidget>

#include "model/task_record.h"
#include "ui/project/task_link_fields.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace fotorake
{

class CaptionBar;
class ProfileList;
class LimitedTextEdit;

// The "Option" tab: the task (or the project's root record) selected in the task tree, written back
// into that record whenever the selection moves or the project is saved.
class TaskEditor final : public QWidget
{
    Q_OBJECT
public:
    explicit TaskEditor(QWidget* parent = nullptr);

    void FillProfiles(const ProfileList& profiles);
    void LoadTask(const TaskRecord& record);
    // The shown values in record form; the caller sets the id.
    [[nodiscard]] TaskRecord StoreTask();
    void SetCaption(const QString& text);
    [[nodiscard]] QString Caption() const;
    void SetTaskState(std::uint8_t state);

    void AddProfileEntry(std::int32_t id, const QString& name);
    int RenameProfileEntry(std::int32_t id, const QString& name);
    // 0 when that entry is the selected one (nothing removed), else 1.
    int RemoveProfileEntry(std::int32_t id);
    // The profile the list box shows selected; none when nothing is.
    [[nodiscard]] std::optional<std::int32_t> SelectedProfile() const;

private:
    void UpdateLoginEnabled();

    CaptionBar* caption_;
    QLineEdit* url_;
    QComboBox* profile_;
    QCheckBox* needsLogin_;
    QLineEdit* account_;
    QLineEdit* password_;
    TaskLinkFields links_;
    LimitedTextEdit* pageInclude_;
    LimitedTextEdit* pageExclude_;
    LimitedTextEdit* pictureInclude_;
    LimitedTextEdit* pictureExclude_;
    QCheckBox* originalsOnly_;
    TaskRecord buffer_{};
};

// Paints a form on the window colour of lists (white on a light desktop), as the editors want.
void PaintFormOnBase(QWidget* form);

} // namespace fotorake
