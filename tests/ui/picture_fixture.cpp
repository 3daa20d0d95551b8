/*
 * Builds the picture library the UI tests run against. AddTestPicture makes a small PNG and reads
 * its header with ImageInfo for size, depth and stored name, optionally writes the bytes under
 * that name, and adds a record to the database. LibraryFixture's constructor keeps a fixed order:
 * pictures per page, then the project and the frame, then pictures for the project's task, and
 * last SelectTask and an event drain.
 */
#include "tests/ui/picture_fixture.h"

#include <fstream>

#include <QApplication>
#include <QTest>

#include "model/picture_folder.h"
#include "model/stored_picture_type.h"
#include "picture/image_info.h"
#include "platform/stored_name.h"
#include "platform/text_field.h"
#include "tests/support/test_pictures.h"
#include "ui/main/main_window.h"
#include "ui/pictures/pictures_view.h"

namespace fotorake
{

PictureRecord AddTestPicture(PictureLibrary& pictures, const std::filesystem::path& pictureFolder,
                             const TestPictureRecord& wanted, int number)
{
    // The width varies with the number, so that every picture has its own bytes and stored name.
    const TestPicture png = MakePng(40 + number % 200, 30 + number / 200 % 200, 2, 8);
    ImageInfo info;
    info.fileSize = static_cast<std::uint32_t>(png.bytes.size());
    // The analysis result is discarded; the fields read below come from info.
    static_cast<void>(info.AnalyseHeader(wanted.fileName.c_str(),
                                         reinterpret_cast<const unsigned char*>(png.bytes.data()), png.bytes.size()));
    if (wanted.withFile)
    {
        // The file is written only when the stored name maps to a path; the record is added either
        // way.
        if (const auto path = StoredNameToPath(pictureFolder, info.storeName))
        {
            std::filesystem::create_directories(path->parent_path());
            std::ofstream(*path, std::ios::binary) << png.bytes;
        }
    }
    PictureRecord picture;
    picture.taskId = wanted.taskId;
    CopyToField(picture.savedName, info.storeName);
    CopyToField(picture.fileName, wanted.fileName);
    CopyToField(picture.notes, wanted.notes);
    picture.referrer = wanted.referrer;
    // A nonzero wanted.size replaces the file's byte count, so a record can claim a size its file
    // does not have.
    picture.size = wanted.size != 0 ? wanted.size : static_cast<std::int32_t>(png.bytes.size());
    picture.width = static_cast<std::int32_t>(info.width);
    picture.height = static_cast<std::int32_t>(info.height);
    picture.depth = static_cast<std::uint8_t>(info.bitsPerPixel);
    picture.dpi = static_cast<std::int32_t>(info.dpi);
    picture.type = PictureTypeOfStoredName(info.storeName);
    // File dates step by one with the picture's number, so the pictures differ in file date as
    // well.
    picture.fileDate = 1'700'000'000 + number;
    const auto added = pictures.AddPicture(ToFileRecord(picture), nullptr);
    // A picture the database refuses comes back as a default record.
    return added.value_or(PictureRecord{});
}

std::vector<PictureRecord> AddTestPictures(PictureLibrary& pictures, const std::filesystem::path& pictureFolder,
                                           int count, std::int32_t taskId, bool withFiles)
{
    std::vector<PictureRecord> added;
    for (int number = 1; number <= count; ++number)
    {
        TestPictureRecord wanted;
        wanted.taskId = taskId;
        wanted.fileName = "picture" + std::to_string(number) + ".png";
        wanted.withFile = withFiles;
        added.push_back(AddTestPicture(pictures, pictureFolder, wanted, number));
    }
    return added;
}

LibraryFixture::LibraryFixture(const Shape& shape)
{
    f.options.picturesPerPage = shape.perPage;
    const auto file = f.MakeProject(shape.projectFile, {QStringLiteral("Harbour")});
    frame = &f.Start(QString::fromStdString(file.string()));
    // The task's id is taken from record 1 of the project, not record 0.
    taskId = static_cast<std::int32_t>(f.session.Project().Records()[1].id);
    pictures = AddTestPictures(f.pictures, f.session.PictureFolder(), shape.count, taskId, shape.withFiles);
    view = frame->PicturesTab();
    if (shape.shown)
    {
        frame->resize(1000, 700);
        frame->show();
        static_cast<void>(QTest::qWaitForWindowExposed(frame));
    }
    // Draining events lets the view finish its queued updates before a test reads it.
    view->SelectTask(0, true);
    QApplication::processEvents();
}

std::vector<PictureRecord> LibraryFixture::Reopened() const
{
    PictureLibrary reader;
    if (reader.OpenPictureBase(f.session.PictureFolder() / std::string(kPictureDatabaseFile)) != 1)
        return {};
    return reader.Pictures();
}

bool LibraryFixture::Arrive(const PictureRecord& picture)
{
    const auto added = f.pictures.AddPicture(ToFileRecord(picture), nullptr);
    // Only an accepted record is shown, with a null image as its thumbnail.
    if (added)
        frame->ShowRecordedPicture(*added, QImage());
    return added.has_value();
}

} // namespace fotorake
