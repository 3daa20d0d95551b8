/*
 * Finds the helper program: a non-empty environment setting first, then beside the running
 * program, then the build tree's decoder folder, else the path beside.
 */
#include "picture/decoder_program.h"

#include <cstdlib>

#include "platform/app_paths.h"

namespace fotorake
{

std::filesystem::path DecoderProgram()
{
    if (const char* configured = std::getenv("FOTORAKE_DECODER"); configured != nullptr && configured[0] != '\0')
        return configured;
    const auto folder = ProgramFolder();
    const auto beside = folder / "fotorake-decoder";
    // With an error_code, exists reports a failure as false instead of throwing.
    std::error_code error;
    if (std::filesystem::exists(beside, error))
        return beside;
    const auto buildTree = folder.parent_path() / "decoder" / "fotorake-decoder";
    return std::filesystem::exists(buildTree, error) ? buildTree : beside;
}

} // namespace fotorake
