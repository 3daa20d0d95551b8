#pragma once

#include <optional>

#include "model/picture_record.h"

namespace fotorake
{

class BgraBitmap;

// Where a run records each picture it stores: the picture database, or a stand-in in tests. Called on
// the run's worker threads; an implementation serialises the calls itself.
class PictureRecorder
{
public:
    virtual ~PictureRecorder() = default;

    // The record as entered (with its id), or nullopt when it could not be entered.
    [[nodiscard]] virtual std::optional<PictureRecord> AddPicture(PictureFileRecord record,
                                                                  const BgraBitmap* thumbnail) = 0;
};

} // namespace fotorake
