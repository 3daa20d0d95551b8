#include <filesystem>
#include <iostream>

#include "cli/cli_project.h"
#include "cli/cli_run.h"
#include "cli/commands.h"
#include "cli/task_options.h"
#include "cli/url_argument.h"
#include "model/picture_library.h"
#include "model/profile_list.h"
#include "model/task_commands.h"
#include "platform/text_field.h"

namespace fotorake
{

namespace
{
// The one-line harvest may be pointed at any site by someone who has never set a scope: it stays on the
// site for pages and on its domain for pictures (which lead nowhere), through all its levels.
TaskOptionValues CrawlDefaults()
{
    TaskOptionValues defaults;
    defaults.levels = -1;
    defaults.pageScope = kCrawlPageScope;
    defaults.pictureScope = kCrawlPictureScope;
    return defaults;
}

// The project's task for this address: the one that has it already (so that crawling a site again
// continues its task with its own settings and the flags given), else a new one with the crawl
// defaults. Nullopt when none could be added.
std::optional<std::uint32_t> TaskFor(ProjectRecords& project, const std::string& url, const TaskOptionValues& values)
{
    for (const TaskRecord& task : project.Records())
    {
        if (task.id != 0 && FieldText(task.url) == url)
        {
            TaskRecord changed = task;
            values.ApplyTo(changed);
            changed.state = 0;
            project.UpdateTask(task.id, changed);
            return task.id;
        }
    }
    auto task = NewTaskTemplate(project);
    if (!task)
        return std::nullopt;
    CopyToField(task->url, url);
    CrawlDefaults().ApplyTo(*task);
    values.ApplyTo(*task);
    const std::int64_t id = project.AddTask(*task);
    if (id <= 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(id);
}
} // namespace

int RunCrawl(CliContext& context, Args& args)
{
    const auto out = args.TakeValue("--out");
    TaskOptionValues task;
    if (const auto error = task.Take(args, false); !error.empty())
        return context.Usage(error);
    RunOptionValues run;
    if (const auto error = run.Take(args); !error.empty())
        return context.Usage(error);
    auto url = args.TakePositional();
    if (const auto leftover = args.Leftover(); !leftover.empty() || !url || !out)
        return context.Usage(leftover.empty() ? "crawl needs URL and --out PROJECT.FRP" : leftover);
    if (const auto refusal = CheckTaskUrlArgument(*url); !refusal.empty())
        return context.Usage(refusal);
    {
        ProfileList profiles;
        profiles.LoadProfilesOrBuiltIn(context.profileFile);
        if (const auto error = task.CheckProfile(profiles); !error.empty())
            return context.Fail(error);
    }

    PictureLibrary pictures;
    CliProject project(context, &pictures);
    std::error_code error;
    if (std::filesystem::exists(*out, error))
    {
        if (!project.Open(*out))
            return kExitFailed;
    }
    else
    {
        project.Session().NewProject();
        if (!project.Session().SaveAs(*out))
            return context.Fail("Save project failed.");
        if (!project.Lock())
            return kExitFailed;
    }
    if (task.sitePasswordFromStdin)
    {
        std::string line;
        if (!std::getline(std::cin, line))
            return context.Fail("--site-password-stdin: no password line on standard input");
        task.sitePassword = line;
    }
    const auto id = TaskFor(project.Project(), *url, task);
    if (!id)
        return context.Fail("Sorry, can't add a new start address; perhaps memory is low.");
    return RunProjectFromCli(context, project, pictures, run, *id);
}

} // namespace fotorake
