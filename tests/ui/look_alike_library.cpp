/*
 * Builds picture libraries of near-duplicates for tests. AddLookAlikePicture stores one file the
 * way a download would. LookAlikeLibrary's constructor starts a frame over a new project and adds
 * families of originals with their copies, plus unrelated photos. It records which family each
 * picture id belongs to.
 */
#include "tests/ui/look_alike_library.h"

#include <fstream>

#include <QTest>

#include "model/stored_picture_type.h"
#include "picture/image_info.h"
#include "picture/thumbnailer.h"
#include "platform/stored_name.h"
#include "platform/text_field.h"
#include "ui/main/main_window.h"

namespace fotorake
{

PictureRecord AddLookAlikePicture(FrameFixture& f, const LookAlikeFile& file, std::int32_t taskId)
{
    ImageInfo info;
    info.fileSize = static_cast<std::uint32_t>(file.bytes.size());
    // The result of the header analysis is dropped; only the fields it fills in info are used, the
    // store name and the dimensions.
    static_cast<void>(info.AnalyseHeader(file.name.c_str(), reinterpret_cast<const unsigned char*>(file.bytes.data()),
                                         file.bytes.size()));
    const auto path = StoredNameToPath(f.session.PictureFolder(), info.storeName);
    // If the store name gives no path, nothing is written and an empty record is returned.
    if (!path)
        return {};
    std::filesystem::create_directories(path->parent_path());
    std::ofstream(*path, std::ios::binary) << file.bytes;
    Thumbnailer maker;
    // The thumbnail is made from the file just written, so it is the stored copy that is read.
    const ThumbnailBitmap* thumbnail = maker.MakeThumbnail(*path, file.name);
    PictureRecord picture;
    picture.taskId = taskId;
    CopyToField(picture.savedName, info.storeName);
    CopyToField(picture.fileName, file.name);
    picture.referrer = "http://gallery.test/page.html";
    picture.size = static_cast<std::int32_t>(file.bytes.size());
    picture.width = static_cast<std::int32_t>(info.width);
    picture.height = static_cast<std::int32_t>(info.height);
    picture.depth = static_cast<std::uint8_t>(info.bitsPerPixel);
    picture.type = PictureTypeOfStoredName(info.storeName);
    const auto added =
        f.pictures.AddPicture(ToFileRecord(picture), thumbnail != nullptr ? &thumbnail->bitmap : nullptr);
    return added.value_or(PictureRecord{});
}

LookAlikeLibrary::LookAlikeLibrary(int families, int unrelatedCount)
{
    const auto file = f.MakeProject("alike.frp", {QStringLiteral("Gallery")});
    frame = &f.Start(QString::fromStdString(file.string()));
    // The task id is taken from the project's second record.
    taskId = static_cast<std::int32_t>(f.session.Project().Records()[1].id);
    for (int family = 0; family < families; ++family)
    {
        // Family n is named "o<n>", and its width shrinks by 80 per family: family 0 is 640x480,
        // family 2 is 480x480.
        const auto files = OriginalAndCopies("o" + std::to_string(family), 300 + family, 640 - 80 * family, 480);
        for (const LookAlikeFile& alike : files)
        {
            const PictureRecord added = AddLookAlikePicture(f, alike, taskId);
            familyOf[added.id] = family;
            // The first file of each family is its original, found by address in the returned
            // list.
            if (&alike == &files.front())
                originals.insert(added.id);
        }
    }
    for (int i = 0; i < unrelatedCount; ++i)
    {
        const LookAlikeFile photo{"u" + std::to_string(i) + ".jpg",
                                  JpegAtQuality(PhotoLikeBitmap(500, 375, 900 + static_cast<std::uint32_t>(i)), 85)};
        unrelated.insert(AddLookAlikePicture(f, photo, taskId).id);
    }
    // On screen, so that the views follow changes as they do for a user.
    frame->resize(1000, 700);
    frame->show();
    // The wait's result is dropped, so the constructor goes on whether or not the window was
    // exposed.
    static_cast<void>(QTest::qWaitForWindowExposed(frame));
}

} // namespace fotorake
