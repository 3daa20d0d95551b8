#include <filesystem>
#include <string>

#include "tests/fuzz/seed_writer/seed_files.h"
#include "tests/support/test_pictures.h"

namespace fotorake
{

// The PCX and BMP layouts that ImageMagick does not write, from the tests' own writers.
bool WritePcxSeeds(const std::filesystem::path& folder)
{
    const std::string sixteenPlanar = MakePcx(13, 7, 1, 4).bytes;
    // A DCX is a table of page offsets (ending in 0) before its PCX pages; one page follows at 12.
    const std::string dcx = std::string("\xB1\x68\xDE\x3A\x0C\x00\x00\x00\x00\x00\x00\x00", 12) + sixteenPlanar;
    return WriteSeedFile(folder / "sixteen-planar.pcx", sixteenPlanar) &&
           WriteSeedFile(folder / "sixteen-packed.pcx", MakePcx(13, 7, 4, 1).bytes) &&
           WriteSeedFile(folder / "one-page.dcx", dcx);
}

bool WriteBmpSeeds(const std::filesystem::path& folder)
{
    return WriteSeedFile(folder / "rle4.bmp", MakeBmp(13, 7, {.bits = 4, .runLength = true}).bytes) &&
           WriteSeedFile(folder / "bitfields32.bmp", MakeBmp(13, 7, {.bits = 32, .bitFields = true}).bytes) &&
           WriteSeedFile(folder / "core-header.bmp", MakeBmp(13, 7, {.bits = 8, .coreHeader = true}).bytes) &&
           WriteSeedFile(folder / "top-down.bmp", MakeBmp(13, 7, {.bits = 24, .topDown = true}).bytes);
}

} // namespace fotorake
