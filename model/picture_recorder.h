#pragma once

#include <optional>

#include "model/picture_info.h"

class BgraBitmap;

// Where a run records each picture it stores: the picture database, or a stand-in in tests. Called on
// the run's worker threads; an implementation serialises the calls itself.
class PictureRecorder
{
public:
    virtual ~PictureRecorder() = default;

    // The record as entered (with its id), or nullopt when it could not be entered.
    [[nodiscard]] virtual std::optional<_PictureInfo> AddPicture(_PictureFileRecord record,
                                                                 const BgraBitmap* thumbnail) = 0;
};
