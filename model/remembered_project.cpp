#include "model/remembered_project.h"

#include <cstdio>

#include "platform/app_paths.h"
#include "platform/settings_store.h"

namespace
{
const std::string kSection = "PROJECT";
} // namespace

RememberedProject RememberedProject::Read(const SettingsStore& settings)
{
    RememberedProject remembered;
    remembered.recent = settings.GetString(kSection, "RECENT", "");
    remembered.lastPath = settings.GetString(kSection, "LASTPATH", "");
    remembered.lastNumber = settings.GetInt(kSection, "LASTNUM", 0);
    return remembered;
}

void RememberedProject::Write(SettingsStore& settings) const
{
    settings.Set(kSection, "RECENT", recent);
    settings.Set(kSection, "LASTPATH", lastPath);
    settings.SetInt(kSection, "LASTNUM", lastNumber);
}

std::filesystem::path RememberedProject::ProposedProjectFile() const
{
    const std::filesystem::path folder = lastPath.empty() ? ProgramFolder() : std::filesystem::path(lastPath);
    char name[40];
    std::snprintf(name, sizeof name, "Project%04lld.FRP", static_cast<long long>(lastNumber));
    return folder / name;
}

void RememberedProject::NoteChosenFile(const std::filesystem::path& chosen)
{
    if (chosen.string() == ProposedProjectFile().string())
        ++lastNumber;
}
