#pragma once

#include "model/task_info.h"
#include "ui/dialogs/settings_dialog.h"

class CProfileList;

// "New task dialog": four pages filled from the new task's template; OK reads back the pages that were
// shown, so a page never opened leaves the template's values in the new task.
class TaskWizard final : public SettingsDialog
{
    Q_OBJECT
public:
    TaskWizard(const _TaskInfo& task, const CProfileList& profiles, Prompter& prompter, UrlOpener openUrl,
               QWidget* parent = nullptr);

    // The task as the pages left it: state 0 and id 1, ready for AddTask.
    [[nodiscard]] _TaskInfo Task() const;

private:
    _TaskInfo task_;
};
