/*
 * Picks the helper's path: an environment override, then a file beside the running program, then
 * the build tree's scriptbox folder.
 */
#include "analysis/scriptbox_program.h"

#include <cstdlib>

#include "platform/app_paths.h"

namespace fotorake
{

std::filesystem::path ScriptboxProgram()
{
    if (const char* configured = std::getenv("FOTORAKE_SCRIPTBOX"); configured != nullptr && configured[0] != '\0')
        return configured;
    const auto folder = ProgramFolder();
    const auto beside = folder / "fotorake-scriptbox";
    // With an error_code, exists does not throw; an error counts as absent.
    std::error_code error;
    if (std::filesystem::exists(beside, error))
        return beside;
    const auto buildTree = folder.parent_path() / "scriptbox" / "fotorake-scriptbox";
    return std::filesystem::exists(buildTree, error) ? buildTree : beside;
}

} // namespace fotorake
