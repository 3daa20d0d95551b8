#pragma once

#include "model/task_record.h"
#include "ui/dialogs/settings_dialog.h"

namespace fotorake
{

class ProfileList;

// "New task dialog": four pages filled from the new task's template; OK reads back the pages that were
// shown, so a page never opened leaves the template's values in the new task. The first page also shows
// the pause between requests, a system option that every task's run keeps to.
class TaskWizard final : public SettingsDialog
{
    Q_OBJECT
public:
    TaskWizard(const TaskRecord& task, const ProfileList& profiles, std::int64_t pauseSeconds, Prompter& prompter,
               UrlOpener openUrl, QWidget* parent = nullptr);

    // The task as the pages left it: state 0 and id 1, ready for AddTask.
    [[nodiscard]] TaskRecord Task() const;
    [[nodiscard]] std::int64_t PauseSeconds() const { return pauseSeconds_; }

private:
    TaskRecord task_;
    std::int64_t pauseSeconds_;
};

} // namespace fotorake
