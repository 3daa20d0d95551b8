#pragma once

#include <cstdint>
#include <string>

namespace fotorake
{

// One link offered to or served by the link store; copied by value.
struct LinkRecord
{
    std::string url;            // absolute URL
    std::string text;           // link text; becomes a stored picture's notes
    std::string postData;       // application/x-www-form-urlencoded form data; empty for a GET link
    std::string referrer;       // the page the link was found on; empty for a starting address
    std::int32_t taskId = 0;    // GetNextLink: -2 no link, -1 taking a link failed
    std::int32_t classHint = 0; // 0 from the extension, 1 page, 2 picture (links restored from a pause file)
    std::int32_t level = 0;     // 0 for a starting address, page level + 1 otherwise
    std::int32_t redirects = 0; // redirections followed in a row to reach this address
};

} // namespace fotorake
