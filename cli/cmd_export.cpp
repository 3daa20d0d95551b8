/*
 * Implements the export command. It reads the target project and task, the export flags and the
 * destination folder, then opens the library for reading. ExportPictures gets two lookups: task id
 * to task name from the project records, and saved file name to address from the picture folder's
 * address list. The result's message goes to standard output, or to standard error when the export
 * reports an error. The exit status then separates errors, cancels and partial failures.
 */
#include <ostream>

#include "cli/cli_library.h"
#include "cli/commands.h"
#include "cli/library_command.h"
#include "library/picture_export.h"
#include "model/picture_addresses.h"
#include "model/picture_library.h"
#include "platform/text_field.h"

namespace fotorake
{

namespace
{
// Pairs a flag value's spelling with the enum value it selects; the tables below give each flag's
// accepted words in the order the usage message lists them.
template <typename Choice> struct Named
{
    std::string_view name;
    Choice choice;
};

constexpr Named<ExportLayout> kLayouts[] = {
    {"site", ExportLayout::Site}, {"task", ExportLayout::Task}, {"flat", ExportLayout::Flat}};
constexpr Named<ExportNaming> kNamings[] = {
    {"original", ExportNaming::Original}, {"notes", ExportNaming::Notes}, {"stored", ExportNaming::Stored}};
constexpr Named<ExportMetadata> kMetadata[] = {
    {"json", ExportMetadata::Json}, {"xmp", ExportMetadata::Xmp}, {"none", ExportMetadata::None}};

// Takes `flag` when given; false (after the usage message) when its value is none of the names.
template <typename Choice, std::size_t N>
bool TakeChoice(CliContext& context, Args& args, const std::string& flag, const Named<Choice> (&names)[N],
                Choice& choice, int& status)
{
    const auto value = args.TakeValue(flag);
    if (!value)
        return true;
    for (const auto& named : names)
    {
        if (named.name == *value)
        {
            choice = named.choice;
            return true;
        }
    }
    // The usage message joins every accepted word with bars, for example "--layout takes
    // site|task|flat, got tree".
    std::string known;
    for (const auto& named : names)
        known += (known.empty() ? "" : "|") + std::string(named.name);
    status = context.Usage(flag + " takes " + known + ", got " + *value);
    return false;
}
} // namespace

int RunExport(CliContext& context, Args& args)
{
    int status = kExitOk;
    const auto target = TakeLibraryTarget(context, args, false, status);
    if (!target)
        return status;
    const auto folder = args.TakePositional();
    ExportOptions options;
    options.taskId = target->taskId;
    options.checkedOnly = args.TakeFlag("--checked");
    options.hardLinks = args.TakeFlag("--link");
    // The checks stop at the first bad value; a choice that is not given keeps the default from
    // ExportOptions.
    if (!TakeChoice(context, args, "--layout", kLayouts, options.layout, status) ||
        !TakeChoice(context, args, "--name", kNamings, options.naming, status) ||
        !TakeChoice(context, args, "--metadata", kMetadata, options.metadata, status))
        return status;
    if (const auto leftover = args.Leftover(); !leftover.empty() || !folder)
        return context.Usage(leftover.empty() ? "export needs PROJECT.FRP and DIR" : leftover);
    std::error_code error;
    options.folder = std::filesystem::absolute(*folder, error);

    CliLibrary library(context);
    if (!library.OpenForReading(target->project))
        return kExitFailed;
    const ProjectRecords& project = library.Project().Project();
    // A task id with no task in the project gives an empty name.
    options.taskName = [&project](std::int32_t taskId)
    {
        const TaskRecord* task = project.FindTask(static_cast<std::uint32_t>(taskId));
        return task != nullptr ? std::string(FieldText(task->name)) : std::string();
    };
    PictureAddresses addresses;
    addresses.Load(library.Library().pictureFolder);
    options.pictureAddress = [&addresses](std::string_view savedName) { return addresses.AddressOf(savedName); };
    const ExportResult result = ExportPictures(library.Pictures().Pictures(), library.Library().pictureFolder, options,
                                               library.Library().progress);
    library.Progress().End();
    // An export error takes precedence over a cancel or a failure count. After the message is
    // printed, a cancel returns the cancelled status before failures are looked at.
    if (!result.error.empty())
    {
        *context.err << result.message << '\n';
        return kExitFailed;
    }
    *context.out << result.message << '\n';
    if (result.cancelled)
        return kExitCancelled;
    return result.failed > 0 ? kExitFailed : kExitOk;
}

} // namespace fotorake
