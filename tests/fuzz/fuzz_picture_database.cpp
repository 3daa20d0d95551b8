#include <cstddef>
#include <cstdint>
#include <fstream>

#include "model/picture_library.h"
#include "platform/stored_name.h"
#include "platform/text_field.h"
#include "tests/fuzz/fuzz_folder.h"
#include "tests/support/progress_doubles.h"

using namespace fotorake;

// "FotoInfo.dat" comes from disk and may come from anywhere: reading it must never crash, and every
// record it yields must write back to the same bytes it came from (texts aside, which are cut).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto folder = FuzzFolder();
    std::filesystem::remove(folder / "Thumbnail.dat");
    std::ofstream(folder / "FotoInfo.dat", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    PictureLibrary base;
    if (base.OpenPictureBase(folder / "FotoInfo.dat") != 1)
        return 0;
    auto pictures = base.Pictures();
    for (auto& picture : pictures)
    {
        static_cast<void>(base.NameInUse(picture.savedName));
        static_cast<void>(base.LoadThumbnail(picture));
        const PictureFileRecord record = ToFileRecord(picture);
        if (record.id != picture.id || record.thumbOffset != picture.thumbOffset || record.state != picture.state)
            __builtin_trap();
    }
    if (!pictures.empty() && base.UpdatePicture(pictures.front(), nullptr) != 1)
        __builtin_trap();
    RecordingMaintenance progress;
    if (base.OptimizeProjectData(progress) == PictureLibrary::kMaintenanceDone)
    {
        // The folder holds no picture files: a record that names a stored file names a missing one and
        // goes as well.
        std::size_t kept = 0;
        for (const auto& picture : pictures)
            kept += picture.state != kPictureRemoved && !IsStoredNameShape(FieldText(picture.savedName)) ? 1 : 0;
        if (base.PictureCount() != kept)
            __builtin_trap();
    }
    return 0;
}
