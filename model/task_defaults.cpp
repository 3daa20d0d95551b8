#include "model/task_defaults.h"

#include "platform/text_field.h"

TaskOptions DefaultTaskOptions()
{
    TaskOptions options{};
    options.profile = 0;
    options.pageScope = kScopeAnywhere;
    options.pictureScope = kScopeAnywhere;
    options.levels = -1;
    options.scripts = 1;
    return options;
}

TaskRecord NewProjectRootRecord()
{
    TaskRecord root{};
    root.id = 0;
    CopyToField(root.name, "New Project");
    root.options = DefaultTaskOptions();
    // A new project names profile 2 whatever the profile list holds.
    root.options.profile = 2;
    root.state = 0;
    return root;
}
