/*
 * Works out where the program, its data and its settings profile live on a Linux system. The first
 * time a settings folder is asked for its profile, a profile found beside the program is copied
 * into it; the copy beside the program is never changed or removed.
 */
#include "platform/app_paths.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/durable_file.h"
#include "platform/settings_store.h"

namespace fotorake
{

std::filesystem::path ProgramFolder()
{
    std::error_code error;
    // /proc/self/exe is a link to the running executable; when it cannot be read, error is set and
    // an empty path comes back, which SettingsProfileFile checks for.
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
}

std::filesystem::path DataFolder()
{
    // Only an absolute XDG_DATA_HOME is used; an empty or relative one falls through to HOME, and
    // with no usable HOME the system temp folder is the last resort.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        return std::filesystem::path(xdg) / "Fotorake";
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return std::filesystem::path(home) / ".local" / "share" / "Fotorake";
    return std::filesystem::temp_directory_path() / "Fotorake";
}

std::filesystem::path SettingsProfileFile(const std::filesystem::path& settingsFolder)
{
    constexpr const char* kName = "Fotorake.prf";
    const std::filesystem::path file = settingsFolder / kName;
    std::error_code error;
    // A failure to create the folder is not reported here; it shows up later when the file is read
    // or written.
    std::filesystem::create_directories(settingsFolder, error);
    if (std::filesystem::exists(file, error))
        return file;
    const std::filesystem::path beside = ProgramFolder() / kName;
    // Without the program folder, beside would be the bare name, relative to the working
    // directory, so that case is ruled out.
    if (ProgramFolder().empty() || !std::filesystem::is_regular_file(beside, error))
        return file;
    std::ifstream in(beside, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // When it cannot be read or copied, the old file is left alone and the profiles start from the
    // built-in ones.
    if (in && !in.bad())
        (void)WriteFileDurably(file, bytes.str());
    // The settings path comes back whether or not the copy succeeded.
    return file;
}

std::filesystem::path DefaultProfileFile()
{
    return SettingsProfileFile(IniSettingsStore::DefaultFile().parent_path());
}

} // namespace fotorake
