#include "model/task_defaults.h"

#include "platform/text_field.h"

namespace fotorake
{

namespace
{
constexpr std::int32_t kDefaultLevels = 3;
}

TaskOptions DefaultTaskOptions()
{
    TaskOptions options{};
    options.profile = 0;
    options.pageScope = kScopeSite;
    options.pictureScope = kScopeAnywhere;
    options.levels = kDefaultLevels;
    options.scripts = 1;
    return options;
}

TaskRecord NewProjectRootRecord()
{
    TaskRecord root{};
    root.id = 0;
    CopyToField(root.name, kNewProjectName);
    // No profile: a fresh profile list holds ready profiles, and a new task takes every picture until
    // the user picks one.
    root.options = DefaultTaskOptions();
    root.state = 0;
    return root;
}

} // namespace fotorake
