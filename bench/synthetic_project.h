#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "bench/synthetic_pictures.h"
#include "model/picture_library.h"
#include "model/project_session.h"
#include "model/task_commands.h"
#include "platform/prompter.h"
#include "platform/settings_store.h"

namespace fotorake
{

// Answers nothing and shows nothing: the desktop benchmarks run without anyone at the window.
class SilentPrompter final : public Prompter
{
public:
    void ShowMessage(std::string_view) override {}
    bool AskYesNo(std::string_view) override { return false; }
    std::optional<std::string> AskPassword(std::string_view) override { return std::nullopt; }
};

// A saved project "Big.FRP" in the folder, of three tasks whose picture database holds `count` records.
// Empty when it could not be made.
inline std::filesystem::path MakeSyntheticProject(const std::filesystem::path& folder, std::uint32_t count)
{
    const auto file = folder / "Big.FRP";
    {
        IniSettingsStore settings(folder / "maker.conf");
        SilentPrompter prompter;
        PictureLibrary pictures;
        ProjectSession session(settings, prompter, folder / "maker.prf", &pictures);
        session.NewProject();
        for (int task = 0; task < 3; ++task)
            static_cast<void>(session.Project().AddTask(*NewTaskTemplate(session.Project())));
        if (!session.SaveAs(file))
            return {};
        session.Project().CloseProjectFiles();
    }
    std::ofstream out(folder / "Big.files" / "FotoInfo.dat", std::ios::binary | std::ios::trunc);
    WriteSyntheticPictures(out, count, 3);
    return file;
}

} // namespace fotorake
