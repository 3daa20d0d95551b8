#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/picture_info.h"
#include "model/picture_list.h"
#include "platform/text_field.h"

// A picture record with the fields a library test cares about; the rest zero.
inline _PictureInfo MakePicture(std::uint32_t id, std::int32_t taskId = 1)
{
    _PictureInfo picture;
    picture.recordOffset = 19;
    picture.id = id;
    picture.taskId = taskId;
    return picture;
}

inline _PictureInfo Named(_PictureInfo picture, std::string_view fileName)
{
    CopyToField(picture.fileName, fileName);
    return picture;
}

inline _PictureInfo Saved(_PictureInfo picture, std::string_view savedName)
{
    CopyToField(picture.savedName, savedName);
    return picture;
}

inline _PictureInfo WithState(_PictureInfo picture, std::uint8_t state)
{
    picture.state = state;
    return picture;
}

// The ids of records in the order given.
inline std::vector<std::uint32_t> IdsOf(const std::vector<_PictureInfo>& pictures)
{
    std::vector<std::uint32_t> ids;
    for (const _PictureInfo& picture : pictures)
        ids.push_back(picture.id);
    return ids;
}

inline std::vector<std::uint32_t> OrderOf(const CPictureList& list)
{
    return IdsOf(list.Records());
}
