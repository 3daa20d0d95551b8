#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/picture_record.h"
#include "model/picture_record_list.h"
#include "platform/text_field.h"

namespace fotorake
{

// A picture record with the fields a library test cares about; the rest zero.
inline PictureRecord MakePicture(std::uint32_t id, std::int32_t taskId = 1)
{
    PictureRecord picture;
    picture.recordOffset = 19;
    picture.id = id;
    picture.taskId = taskId;
    return picture;
}

inline PictureRecord Named(PictureRecord picture, std::string_view fileName)
{
    CopyToField(picture.fileName, fileName);
    return picture;
}

inline PictureRecord Saved(PictureRecord picture, std::string_view savedName)
{
    CopyToField(picture.savedName, savedName);
    return picture;
}

inline PictureRecord WithState(PictureRecord picture, std::uint8_t state)
{
    picture.state = state;
    return picture;
}

// The ids of records in the order given.
inline std::vector<std::uint32_t> IdsOf(const std::vector<PictureRecord>& pictures)
{
    std::vector<std::uint32_t> ids;
    for (const PictureRecord& picture : pictures)
        ids.push_back(picture.id);
    return ids;
}

inline std::vector<std::uint32_t> OrderOf(const PictureRecordList& list)
{
    return IdsOf(list.Records());
}

} // namespace fotorake
