#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/picture_folder.h"
#include "model/picture_library.h"
#include "picture/image_info.h"
#include "platform/text_field.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pictures.h"

namespace fotorake
{

// A project's picture folder with an open picture database, and helpers to add real pictures to it.
class PictureFolderFixture
{
public:
    PictureFolderFixture() { Open(); }

    void Open() { ASSERT_EQ(base.CreatePictureBase(DatabasePath()), 1); }
    [[nodiscard]] std::filesystem::path DatabasePath() const { return dir / kPictureDatabaseFile; }
    [[nodiscard]] std::filesystem::path ThumbnailPath() const { return dir / kThumbnailStoreFile; }
    [[nodiscard]] std::string DatabaseBytes() const { return ReadFileBytes(DatabasePath()); }
    [[nodiscard]] std::string ThumbnailBytes() const { return ReadFileBytes(ThumbnailPath()); }

    // A stored record as the engine hands it over, for a picture file written into the folder under its
    // store name (a JPEG of the given size).
    PictureFileRecord StorePicture(const std::string& fileName, int width = 320, int height = 240, int taskId = 1)
    {
        const TestPicture picture = MakeJpeg(width, height, {.quality = 60 + static_cast<int>(stored_.size())});
        ImageInfo info;
        info.fileSize = static_cast<std::uint32_t>(picture.bytes.size());
        EXPECT_EQ(info.AnalyseHeader(fileName.c_str(), reinterpret_cast<const unsigned char*>(picture.bytes.data()),
                                     picture.bytes.size()),
                  0);
        const std::string storeName = info.storeName;
        const auto file = dir / storeName.substr(0, 1) / storeName.substr(2);
        std::filesystem::create_directories(file.parent_path());
        WriteFileBytes(file, picture.bytes);
        stored_.push_back(file);

        PictureFileRecord record{};
        record.taskId = taskId;
        CopyToField(record.savedName, storeName);
        CopyToField(record.fileName, fileName);
        CopyToField(record.notes, "link text");
        CopyToField(record.referrer, "http://example.test/gallery.html");
        record.fileDate = 1000000000;
        record.size = static_cast<std::int32_t>(picture.bytes.size());
        record.width = width;
        record.height = height;
        record.dpi = 72;
        record.depth = 24;
        record.frames = 1;
        record.type = 5; // "JPG"
        return record;
    }

    // A thumbnail-sized bitmap that encodes to a small block.
    static BgraBitmap SmallThumbnail(int width = 90, int height = 67) { return GradientBitmap(width, height); }

    [[nodiscard]] const std::vector<std::filesystem::path>& StoredFiles() const { return stored_; }

    TempDir dir;
    PictureLibrary base;

private:
    std::vector<std::filesystem::path> stored_;
};

} // namespace fotorake
