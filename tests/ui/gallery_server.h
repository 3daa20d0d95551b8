#pragma once

#include <chrono>

#include <QString>

#include "tests/support/http_test_server.h"

namespace fotorake
{

// A gallery page of distinct PNG pictures, the first of them again under another address, and a picture
// link that leads nowhere. With a piece delay each picture takes a while, so a run can be caught midway.
// With `missingBetween` every picture is followed by a link that leads nowhere, so failures come all
// through the run.
struct GalleryServer
{
    GalleryServer(int pictures, std::chrono::milliseconds pieceDelay, bool missingBetween = false);

    HttpTestServer server;
    QString start;
};

} // namespace fotorake
