#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "model/picture_record.h"
#include "tests/support/look_alike_pictures.h"
#include "tests/ui/frame_fixture.h"

namespace fotorake
{

class MainWindow;

// Enters a picture file into the open picture database as a download would: the file under its stored name
// in the picture folder, its thumbnail made from the file, and its record. The record, or an empty one
// (id 0) when it could not be entered.
PictureRecord AddLookAlikePicture(FrameFixture& f, const LookAlikeFile& file, std::int32_t taskId);

// A frame over a saved project whose pictures are originals with their altered copies (scaled, recompressed,
// cropped) and photographs unrelated to them and to each other.
struct LookAlikeLibrary
{
    LookAlikeLibrary(int families, int unrelatedCount);

    FrameFixture f;
    MainWindow* frame = nullptr;
    std::int32_t taskId = 0;
    std::map<std::uint32_t, int> familyOf; // picture id -> its original's number
    std::set<std::uint32_t> originals;
    std::set<std::uint32_t> unrelated;
};

} // namespace fotorake
