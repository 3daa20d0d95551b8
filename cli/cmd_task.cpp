/*
 * Implements the "task" command with the actions add, set, list, enable, disable and remove on a
 * project file. RunTask takes the action and the file, then dispatches. Add and set first take the
 * task options and check the named profile, then open the project, read the site password if
 * asked, apply the options to a record and save. List only reads the project and prints every
 * record as JSON or tab-separated text. Enable, disable and remove open the project through
 * CliLibrary, whose library the picture deletion needs, and resolve "ID" or "all" into task ids
 * first.
 */
#include <iostream>
#include <limits>
#include <vector>

#include "cli/cli_library.h"
#include "cli/cli_project.h"
#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/listing.h"
#include "cli/task_options.h"
#include "cli/url_argument.h"
#include "library/bulk_operations.h"
#include "model/profile_list.h"
#include "model/task_commands.h"
#include "platform/text_field.h"

namespace fotorake
{

namespace
{
// Reads the site password: the next line of standard input, after any project password.
bool ReadSitePassword(CliContext& context, TaskOptionValues& values)
{
    // Without --site-password-stdin nothing is read, and values.sitePassword stays as Take left
    // it.
    if (!values.sitePasswordFromStdin)
        return true;
    std::string line;
    // An empty line is accepted as an empty password. Only end of input or a read error fails.
    if (!std::getline(std::cin, line))
    {
        *context.err << "--site-password-stdin: no password line on standard input\n";
        return false;
    }
    values.sitePassword = line;
    return true;
}

// Takes the task options and checks the profile they name against the profile file.
int TakeTaskOptions(CliContext& context, Args& args, TaskOptionValues& values, bool allowUrl)
{
    // Take consumes the option flags from args, and a nonempty message is a usage error. allowUrl
    // lets "set" accept --url, while "add" takes its address as a positional.
    if (const auto error = values.Take(args, allowUrl); !error.empty())
        return context.Usage(error);
    ProfileList profiles;
    profiles.LoadProfilesOrBuiltIn(context.profileFile);
    // An unknown profile is reported through Fail, not Usage, because the flag itself was well
    // formed.
    if (const auto error = values.CheckProfile(profiles); !error.empty())
        return context.Fail(error);
    return kExitOk;
}

int SaveOrFail(CliProject& project)
{
    // Save's result maps straight to kExitOk or kExitFailed.
    return project.Save() ? kExitOk : kExitFailed;
}

int AddTask(CliContext& context, Args& args, const std::string& file)
{
    // The URL positional is taken first, so the option parsing and the Leftover check below no
    // longer see it.
    auto url = args.TakePositional();
    TaskOptionValues values;
    // Options and the profile are checked before the project is opened, so a bad flag never
    // touches the project file.
    if (const int status = TakeTaskOptions(context, args, values, false); status != kExitOk)
        return status;
    if (const auto leftover = args.Leftover(); !leftover.empty() || !url)
        return context.Usage(leftover.empty() ? "task add needs PROJECT.FRP and URL" : leftover);
    // CheckTaskUrlArgument returns an empty text when the address is accepted, otherwise the
    // refusal to show.
    if (const auto refusal = CheckTaskUrlArgument(*url); !refusal.empty())
        return context.Usage(refusal);
    CliProject project(context);
    // The || short-circuits: the site password is read only after the project has opened. This
    // keeps the order of lines on standard input, and a failed open reads nothing.
    if (!project.Open(file) || !ReadSitePassword(context, values))
        return kExitFailed;
    // The new record starts from the project's template, so any option not given keeps the
    // template's value.
    auto task = NewTaskTemplate(project.Project());
    if (!task)
        return context.Fail("Sorry, can't add a new start address; perhaps memory is low.");
    CopyToField(task->url, *url);
    values.ApplyTo(*task);
    // AddTask signals failure with a negative id, which gets the same message as a missing
    // template.
    const std::int64_t id = project.Project().AddTask(*task);
    if (id < 0)
        return context.Fail("Sorry, can't add a new start address; perhaps memory is low.");
    if (const int status = SaveOrFail(project); status != kExitOk)
        return status;
    // The new id is printed only after the save succeeded.
    PrintNewId(context, id);
    return kExitOk;
}

std::optional<std::uint32_t> TaskId(const std::optional<std::string>& text)
{
    // Missing text, non-numbers, negatives and values above the uint32 maximum all give nullopt.
    // For example, "4294967296" is refused, while "0" (the root record) passes and is left to
    // callers to refuse.
    const auto value = text ? ParseInteger(*text) : std::nullopt;
    if (!value || *value < 0 || *value > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

int NoTask(CliContext& context, std::uint32_t id)
{
    return context.Fail("No task with id " + std::to_string(id) + ".");
}

int SetTask(CliContext& context, Args& args, const std::string& file)
{
    // An invalid id is not reported here but shares the usage message of the Leftover check below.
    const auto id = TaskId(args.TakePositional());
    TaskOptionValues values;
    if (const int status = TakeTaskOptions(context, args, values, true); status != kExitOk)
        return status;
    if (const auto leftover = args.Leftover(); !leftover.empty() || !id)
        return context.Usage(leftover.empty() ? "task set needs PROJECT.FRP and a task id" : leftover);
    if (values.url)
    {
        // A new address given with --url gets the same check as add's positional URL.
        if (const auto refusal = CheckTaskUrlArgument(*values.url); !refusal.empty())
            return context.Usage(refusal);
    }
    CliProject project(context);
    if (!project.Open(file) || !ReadSitePassword(context, values))
        return kExitFailed;
    const TaskRecord* found = project.Project().FindTask(*id);
    if (found == nullptr)
        return NoTask(context, *id);
    // The options are applied to a copy of the found record, and UpdateTask writes that copy back.
    // The pointer from FindTask is never written through.
    TaskRecord task = *found;
    values.ApplyTo(task);
    project.Project().UpdateTask(*id, task);
    return SaveOrFail(project);
}

void ListTasksAsJson(CliContext& context, const ProjectRecords& project)
{
    JsonWriter json;
    json.BeginArray();
    // JSON gives state, scopes and switches as raw values, while the text listing turns them into
    // names and 0/1.
    for (const auto& task : project.Records())
    {
        const TaskOptions& o = task.options;
        json.BeginObject()
            .Field("id", task.id)
            .Field("name", FieldText(task.name))
            .Field("url", FieldText(task.url))
            .Field("state", task.state)
            .Field("profile", o.profile)
            .Field("levels", o.levels)
            .Field("pageScope", o.pageScope)
            .Field("pictureScope", o.pictureScope)
            .Field("scripts", o.scripts)
            .Field("needsLogin", o.needsLogin)
            .Field("account", FieldText(o.account))
            .Field("pageInclude", FieldText(o.pageInclude))
            .Field("pageExclude", FieldText(o.pageExclude))
            .Field("pictureInclude", FieldText(o.pictureInclude))
            .Field("pictureExclude", FieldText(o.pictureExclude))
            .Field("originalsOnly", o.originalsOnly)
            .EndObject();
    }
    json.EndArray();
    *context.out << json.Text() << '\n';
}

// The site password is never listed: it is a secret, kept in the file only because the format has it.
int ListTasks(CliContext& context, Args& args, const std::string& file)
{
    if (const auto leftover = args.Leftover(); !leftover.empty())
        return context.Usage(leftover);
    CliProject project(context);
    // Listing opens the project for reading only and never saves.
    if (!project.OpenForReading(file))
        return kExitFailed;
    if (context.format == OutputFormat::Json)
    {
        ListTasksAsJson(context, project.Project());
        return kExitOk;
    }
    *context.out << "id\tstate\tname\turl\tprofile\tlevels\tpageScope\tpictureScope\tscripts\tneedsLogin\taccount"
                    "\tpageInclude\tpageExclude\tpictureInclude\tpictureExclude\toriginalsOnly\n";
    // A state of 1 prints as "disabled" and any other value as "enabled". The bool-like options
    // print as 0/1 through int{}, and free texts pass through ListingCell.
    for (const auto& task : project.Project().Records())
    {
        const TaskOptions& o = task.options;
        *context.out << task.id << '\t' << (task.state == 1 ? "disabled" : "enabled") << '\t'
                     << ListingCell(FieldText(task.name)) << '\t' << ListingCell(FieldText(task.url)) << '\t'
                     << o.profile << '\t' << o.levels << '\t' << ScopeName(o.pageScope) << '\t'
                     << ScopeName(o.pictureScope) << '\t' << int{o.scripts} << '\t' << int{o.needsLogin} << '\t'
                     << ListingCell(FieldText(o.account)) << '\t' << ListingCell(FieldText(o.pageInclude)) << '\t'
                     << ListingCell(FieldText(o.pageExclude)) << '\t' << ListingCell(FieldText(o.pictureInclude))
                     << '\t' << ListingCell(FieldText(o.pictureExclude)) << '\t' << int{o.originalsOnly} << '\n';
    }
    return kExitOk;
}

// The task ids that "ID" or "all" names: every task but the root record for "all".
std::optional<std::vector<std::uint32_t>> TargetIds(const ProjectRecords& project, const std::string& which)
{
    // "all" leaves out id 0. A project holding only the root record yields an empty list, so
    // remove then just saves the unchanged project.
    if (which == "all")
    {
        std::vector<std::uint32_t> ids;
        for (const auto& task : project.Records())
        {
            if (task.id != 0)
                ids.push_back(task.id);
        }
        return ids;
    }
    // Any other text must be a task id. Id 0 passes here, and ChangeTasks refuses it.
    const auto id = TaskId(which);
    if (!id)
        return std::nullopt;
    return std::vector<std::uint32_t>{*id};
}

int ChangeTasks(CliContext& context, Args& args, const std::string& file, const std::string& action)
{
    const auto which = args.TakePositional();
    if (const auto leftover = args.Leftover(); !leftover.empty() || !which)
        return context.Usage(leftover.empty() ? "task " + action + " needs PROJECT.FRP and ID or all" : leftover);
    CliLibrary library(context);
    // The project is opened before "which" is resolved, because "all" is built from the records it
    // holds.
    if (!library.Open(file))
        return kExitFailed;
    CliProject& project = library.Project();
    const auto ids = TargetIds(project.Project(), *which);
    if (!ids)
        return context.Usage("task " + action + " takes a task id or all, got " + *which);
    if (action == "enable" || action == "disable")
    {
        // "all" goes through SetAllTasksState without using ids. A single id of 0 is refused, and
        // SetTaskState returning 0 means no task had that id. State 0 enables and 1 disables,
        // matching list's "disabled" for 1.
        if (*which == "all")
            SetAllTasksState(project.Project(), action == "enable" ? 0 : 1);
        else if (ids->front() == 0)
            return context.Fail("The project's root record has no state; enable or disable its tasks.");
        else if (SetTaskState(project.Project(), ids->front(), action == "enable" ? 0 : 1) == 0)
            return NoTask(context, ids->front());
        return SaveOrFail(project);
    }
    // A task's pictures are deleted before its record goes; Ctrl-C during that keeps the task.
    const auto deletePictures = [&library](std::uint32_t id)
    { return DeleteTaskPictures(library.Library(), static_cast<std::int32_t>(id)); };
    int status = kExitOk;
    for (const std::uint32_t id : *ids)
    {
        // Each id in turn is confirmed through the library's prompter, and removal uses
        // deletePictures for its pictures.
        switch (RemoveTaskAsked(project.Project(), id, library.Library().prompter, deletePictures))
        {
        case TaskRemoval::Removed:
            break;
        // The project is saved before returning cancelled, so tasks removed earlier in the loop
        // stay removed. Ids after this one are not attempted.
        case TaskRemoval::PicturesRemained:
            *context.err << "Deleting the pictures of task " << id << " was cancelled; the task is kept.\n";
            if (const int saved = SaveOrFail(project); saved != kExitOk)
                return saved;
            return kExitCancelled;
        // A declined task only sets the cancelled status. The loop goes on with the next id, and
        // after the final save the command exits cancelled.
        case TaskRemoval::Declined:
            status = kExitCancelled;
            break;
        // Only a single given id can reach this case, since "all" leaves out id 0, so nothing was
        // removed before this return.
        case TaskRemoval::IsRoot:
            return context.Fail("The project's root record can't be removed.");
        case TaskRemoval::NotFound:
            return NoTask(context, id);
        }
    }
    if (const int saved = SaveOrFail(project); saved != kExitOk)
        return saved;
    return status;
}
} // namespace

int RunTask(CliContext& context, Args& args)
{
    const auto action = args.TakePositional();
    const auto file = args.TakePositional();
    // The action and the file are both required before dispatch, and each action takes its
    // remaining arguments itself.
    if (!action || !file)
        return context.Usage("task needs an action (add, set, list, enable, disable, remove) and PROJECT.FRP");
    if (*action == "add")
        return AddTask(context, args, *file);
    if (*action == "set")
        return SetTask(context, args, *file);
    if (*action == "list")
        return ListTasks(context, args, *file);
    // These three share ChangeTasks, which gets the action text both for its messages and to pick
    // enabling, disabling or removal.
    if (*action == "enable" || *action == "disable" || *action == "remove")
        return ChangeTasks(context, args, *file, *action);
    return context.Usage("unknown task action: " + *action);
}

} // namespace fotorake
