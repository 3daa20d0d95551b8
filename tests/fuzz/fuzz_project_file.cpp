#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

#include "model/project_records.h"
#include "model/task_commands.h"
#include "platform/prompter.h"

using namespace fotorake;

namespace
{
// Answers two wrong passwords, then cancels, so a file with a password flag runs the whole prompt loop.
class WrongPasswords final : public Prompter
{
public:
    void ShowMessage(std::string_view) override {}
    bool AskYesNo(std::string_view) override { return false; }
    std::optional<std::string> AskPassword(std::string_view) override
    {
        if (asked_++ < 2)
            return std::string("wrong");
        return std::nullopt;
    }

private:
    int asked_ = 0;
};

const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("fuzz_project_file." + std::to_string(::getpid()));
    return folder;
}
} // namespace

// A project file may be foreign, truncated or damaged: opening must never crash, and a project that
// opens must take a change and save it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::filesystem::create_directories(Folder());
    const auto file = Folder() / "p.FRP";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ProjectRecords project;
    WrongPasswords prompter;
    if (project.OpenProjectFile(file, prompter) == 1)
    {
        if (project.RecordCount() == 0)
            __builtin_trap();
        if (const auto task = NewTaskTemplate(project))
            static_cast<void>(project.AddTask(*task));
        if (project.SaveProject() != 1)
            __builtin_trap();
    }
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
    return 0;
}
