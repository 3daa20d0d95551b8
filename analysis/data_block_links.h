#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/page_parser.h"

namespace fotorake
{

class OfferedUrls;

// The picture addresses that a page's inline data blocks hold: script elements of a JSON type
// (application/json, application/ld+json, and the blocks frameworks such as Next.js and Nuxt embed their
// state in). Their JSON is read, never run. A string value counts when it ends in a picture extension, or
// when its member names a picture (image, thumbnail, contentUrl, ...) and it is an absolute or
// root-relative address. Used only on the thread of its worker.
class DataBlockLinks : public PageParser
{
public:
    // Whether a script element with this type attribute and id holds data rather than a program.
    [[nodiscard]] static bool IsDataBlock(std::string_view type, std::string_view id);

    // Forgets the last page's blocks.
    void StartPage(std::string_view url, int task, int pageLevel);
    // Reads one block's text (character references are not decoded: a script body holds none).
    void ReadBlock(std::string_view json);
    // The addresses found so far, absolute.
    [[nodiscard]] const std::vector<std::string>& Found() const { return found_; }
    // Offers what the blocks held to linkSink as links of level pageLevel + 1 with `linkText`: each
    // address once and none that `offered` already holds.
    void OfferLinks(std::string_view linkText, OfferedUrls& offered);

private:
    void Consider(std::string_view key, std::string_view containerKey, std::string_view text);

    std::vector<std::string> found_;
    int taskId_ = 1;
    int level_ = 0;
    LinkRecord offeredLink_;
};

} // namespace fotorake
