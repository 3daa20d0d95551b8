#include "model/remembered_project.h"

#include <cstdio>

#include "platform/pictures_folder.h"
#include "platform/settings_store.h"

namespace fotorake
{

namespace
{
const std::string kSection = "PROJECT";
// Beyond this many projects of one site the file dialog asks before replacing the last one.
constexpr int kMostCopies = 100;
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

std::filesystem::path RememberedProject::ProposedProjectFile(std::string_view site) const
{
    const std::filesystem::path folder = lastPath.empty() ? PicturesFolder() : std::filesystem::path(lastPath);
    // A host name never holds a path separator; anything else is no name for a file.
    if (!site.empty() && site.find('/') == std::string_view::npos && site != "." && site != "..")
    {
        std::filesystem::path proposal = folder / (std::string(site) + ".FRP");
        std::error_code error;
        for (int copy = 2; std::filesystem::exists(proposal, error) && copy < kMostCopies; ++copy)
            proposal = folder / (std::string(site) + " (" + std::to_string(copy) + ").FRP");
        return proposal;
    }
    char name[40];
    std::snprintf(name, sizeof name, "Project%04lld.FRP", static_cast<long long>(lastNumber));
    return folder / name;
}

void RememberedProject::NoteChosenFile(const std::filesystem::path& chosen)
{
    if (chosen.string() == ProposedProjectFile().string())
        ++lastNumber;
}

} // namespace fotorake
