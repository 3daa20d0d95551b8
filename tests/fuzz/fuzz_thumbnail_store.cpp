#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "model/picture_library.h"
#include "platform/text_field.h"
#include "tests/fuzz/fuzz_folder.h"
#include "tests/support/progress_doubles.h"

using namespace fotorake;

// "Thumbnail.dat" comes from disk: any bytes at any offset must load as a thumbnail or as none, and the
// thumbnail maintenance must copy only whole blocks. The first four input bytes are the record's offset.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    std::int32_t offset = 0;
    std::memcpy(&offset, data, 4);
    const auto folder = FuzzFolder();
    {
        PictureLibrary maker;
        if (maker.CreatePictureBase(folder / "FotoInfo.dat") != 1)
            __builtin_trap();
        PictureFileRecord record{};
        CopyToField(record.savedName, "A\\abcdefghijklmnopqrst.jpg");
        if (!maker.AddPicture(record, nullptr))
            __builtin_trap();
    }
    // Point the record at the offset and put the input in place of the thumbnail store.
    std::fstream database(folder / "FotoInfo.dat", std::ios::binary | std::ios::in | std::ios::out);
    database.seekp(19 + 408);
    database.write(reinterpret_cast<const char*>(&offset), 4);
    database.close();
    std::ofstream(folder / "Thumbnail.dat", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 4), static_cast<std::streamsize>(size - 4));

    PictureLibrary base;
    if (base.OpenPictureBase(folder / "FotoInfo.dat") != 1)
        return 0;
    const auto picture = base.Pictures().at(0);
    const bool loaded = base.LoadThumbnail(picture).has_value();
    RecordingMaintenance progress;
    if (base.OptimizeThumbnails(progress) != PictureLibrary::kMaintenanceDone)
        __builtin_trap();
    // A block that loaded is copied; the copy sits first, at 11.
    const auto copied = base.Pictures().at(0);
    if (loaded && (copied.thumbOffset != 11 || !base.LoadThumbnail(copied)))
        __builtin_trap();
    return 0;
}
