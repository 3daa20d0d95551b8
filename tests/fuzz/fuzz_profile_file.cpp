#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "model/profile_commands.h"
#include "model/profile_list.h"

using namespace fotorake;

// A profile file may be truncated or damaged: loading must never crash, whole records are kept, and
// the list must take a new profile and save it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("fuzz_profile_file." + std::to_string(::getpid()) + ".prf");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ProfileList profiles;
    profiles.LoadProfilesOrBuiltIn(file);
    const std::size_t whole = size < 4 ? 0 : (size - 4) / sizeof(ProfileRecord);
    if (profiles.RecordCount() != (whole == 0 ? 1 : whole))
        __builtin_trap();
    if (const auto profile = NewProfileTemplate(profiles))
        static_cast<void>(profiles.AddProfile(*profile));
    if (profiles.SaveProfiles(file) != 1)
        __builtin_trap();
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return 0;
}
