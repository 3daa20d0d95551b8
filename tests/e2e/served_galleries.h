#pragma once

#include <chrono>
#include <string>

#include "tests/e2e/gallery_site.h"
#include "tests/support/http_test_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pictures.h"

namespace fotorake
{

// A generated two-level gallery on the test server, its redirections included.
struct ServedGallery
{
    ServedGallery()
    {
        server.ServeFolder(site.Root());
        for (const auto& [path, target] : site.Redirections())
            server.Route(path, RedirectReply(302, target));
    }

    TempDir folder;
    const GallerySite site{folder.Path(), 2};
    HttpTestServer server;
};

// A page of thirty pictures that each take a while to arrive: several seconds for the lot. With
// `missing`, every picture is followed by a link that the server answers with 404, so that failures
// come all through the run.
class SlowGallery
{
public:
    explicit SlowGallery(bool missing = false)
    {
        std::string page = "<html><body>";
        for (int i = 0; i < 30; ++i)
        {
            const std::string path = "/slow/" + std::to_string(i) + ".png";
            const std::string bytes = MakePng(30 + i, 20, 2, 8).bytes;
            CannedReply picture = TextReply(bytes, "image/png");
            // Five pieces, 150 ms apart: about 0.6 s a picture.
            picture.pieceSize = bytes.size() / 5 + 1;
            picture.pieceDelay = std::chrono::milliseconds(150);
            server.Route(path, picture);
            page += "<img src=\"" + path + "\">";
            if (missing)
                page += "<img src=\"/slow/missing-" + std::to_string(i) + ".png\">";
        }
        server.Route("/slow/index.html", TextReply(page + "</body></html>"));
    }

    [[nodiscard]] std::size_t StartPageRequests() const
    {
        std::size_t count = 0;
        for (const RecordedRequest& request : server.Requests())
            count += request.Path() == "/slow/index.html" ? 1 : 0;
        return count;
    }

    HttpTestServer server;
    const std::string start = server.Url("/slow/index.html");
};

} // namespace fotorake
