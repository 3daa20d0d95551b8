#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "model/picture_library.h"
#include "picture/image_info.h"
#include "platform/text_field.h"

namespace fotorake
{

// Writes a picture database of `count` records as a download would leave them: stored names from real
// digests, short file names and notes, referrers of 50 to 90 characters, tasks 1 to `tasks` in turn.
inline void WriteSyntheticPictures(std::ostream& out, std::uint32_t count, std::uint32_t tasks)
{
    out << PictureLibrary::Header(count);
    ImageInfo info;
    for (std::uint32_t id = 1; id <= count; ++id)
    {
        const std::string bytes = "GIF89a" + std::to_string(id);
        info.fileSize = id;
        static_cast<void>(
            info.AnalyseHeader("x.gif", reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
        PictureRecord picture;
        picture.id = id;
        picture.taskId = static_cast<std::int32_t>(id % tasks + 1);
        CopyToField(picture.savedName, info.storeName);
        CopyToField(picture.fileName, "picture" + std::to_string(id) + ".jpg");
        CopyToField(picture.notes, "link text " + std::to_string(id % 1000));
        picture.referrer = "http://www.example.test/galleries/" + std::to_string(id % 5000) + "/" +
                           std::string(10 + id % 40, 'p') + ".html";
        picture.width = 800;
        picture.height = 600;
        const PictureFileRecord record = ToFileRecord(picture);
        out.write(reinterpret_cast<const char*>(&record), sizeof record);
    }
}

} // namespace fotorake
