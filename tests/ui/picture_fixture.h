#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "model/picture_library.h"
#include "tests/ui/frame_fixture.h"

namespace fotorake
{

class MainWindow;
class PicturesView;

// What a test picture is given; the rest comes from its bytes.
struct TestPictureRecord
{
    std::int32_t taskId = 1;
    std::string fileName = "picture.png";
    std::string notes;
    std::string referrer = "http://gallery.test/page.html";
    std::int32_t size = 0; // 0: the file's own size
    bool withFile = true;  // a real PNG in the picture folder; else only the record
};

// Enters a picture into the open picture database as a download would: a small PNG (its colour by the
// picture's number) under its content-derived stored name in the picture folder, and its record.
PictureRecord AddTestPicture(PictureLibrary& pictures, const std::filesystem::path& pictureFolder,
                             const TestPictureRecord& wanted, int number);
// count pictures numbered from 1, named "picture<n>.png".
std::vector<PictureRecord> AddTestPictures(PictureLibrary& pictures, const std::filesystem::path& pictureFolder,
                                           int count, std::int32_t taskId = 1, bool withFiles = true);

// A frame over a saved project of one task holding `count` pictures, the Pictures view showing them all.
struct LibraryFixture
{
    FrameFixture f;
    MainWindow* frame = nullptr;
    PicturesView* view = nullptr;
    std::int32_t taskId = 0;
    std::vector<PictureRecord> pictures;

    struct Shape
    {
        const char* projectFile;
        int count;
        std::int64_t perPage;
        bool withFiles;
        bool shown; // a window on screen, 1000 x 700
    };
    explicit LibraryFixture(const Shape& shape);

    // The records as the database file holds them, read by a second reader.
    [[nodiscard]] std::vector<PictureRecord> Reopened() const;
    // A picture arriving as a run delivers it: recorded in the database, then shown by the window.
    // False when the database refused it.
    [[nodiscard]] bool Arrive(const PictureRecord& picture);
};

} // namespace fotorake
