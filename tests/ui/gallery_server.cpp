/*
 * Routes each picture, the duplicate, the 404 reply and finally the index page that links them on
 * the test server, building the page text as the routes are added.
 */
#include "tests/ui/gallery_server.h"

#include "tests/support/test_pictures.h"

namespace fotorake
{

GalleryServer::GalleryServer(int pictures, std::chrono::milliseconds pieceDelay, bool missingBetween)
    : start(QString::fromStdString(server.Url("/g/index.html")))
{
    std::string page = "<html><body>";
    for (int i = 0; i < pictures; ++i)
    {
        const std::string path = "/g/" + std::to_string(i) + ".png";
        // Picture i is 30 + i pixels wide, so no two share the same bytes; copy.png repeats
        // picture 0.
        CannedReply reply = TextReply(MakePng(30 + i, 20, 2, 8).bytes, "image/png");
        if (pieceDelay > std::chrono::milliseconds::zero())
        {
            // A piece a quarter of the body plus one sends each reply in at most four pieces, each
            // after the delay.
            reply.pieceSize = reply.body.size() / 4 + 1;
            reply.pieceDelay = pieceDelay;
        }
        server.Route(path, reply);
        page += "<img src=\"" + path + "\">";
        // The missing-i addresses get no route.
        if (missingBetween)
            page += "<img src=\"/g/missing-" + std::to_string(i) + ".png\">";
    }
    server.Route("/g/copy.png", TextReply(MakePng(30, 20, 2, 8).bytes, "image/png"));
    CannedReply missing = TextReply("gone");
    missing.status = 404;
    server.Route("/g/missing.png", missing);
    page += "<img src=\"/g/copy.png\"><img src=\"/g/missing.png\"></body></html>";
    server.Route("/g/index.html", TextReply(page));
}

} // namespace fotorake
