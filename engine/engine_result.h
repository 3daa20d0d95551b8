#pragma once

#include <cstdint>

namespace fotorake
{

// Why an engine operation failed. The numbers reach the error log, which turns them into texts, so they
// never change.
enum EngineResult : std::int32_t
{
    kEngineOk = 0,
    kEngineUrlTooLong = 10002,        // its host or a credential has 256 characters or more, or it cannot be split
    kEngineBadScheme = 10003,         // no scheme, or one other than ftp, http, https and file
    kEngineCannotConnect = 10005,     // no connection, no request sent, an unlisted failure status, no data
    kEngineNotFound = 10007,          // status 404
    kEngineAccessDenied = 10008,      // status 401, 403 or 407
    kEngineWriteFailed = 10009,       // writing the local file failed
    kEngineSessionFailed = 10012,     // the session could not be opened
    kEngineServerError = 10014,       // status 500 or above
    kEngineReadFailed = 10015,        // reading the response failed
    kEngineCreateFailed = 10017,      // the local file could not be created
    kEngineRobotsRefused = 10020,     // the host's robots.txt refuses the link
    kEngineRobotsUnreachable = 10021, // the host's robots.txt answered only server errors: all is refused
    kEngineBadFraming = 10022,        // the response's length or chunks could not be read
    kEngineTooManyRedirects = 10023,  // more redirections in a row than a browser follows
    kEngineRedirectLoop = 10024,      // a redirection to the address that answered, or to one already taken
    kEngineAddressTooLong = 10025,    // an address longer than any we keep (kLongestAddress)
    kEngineUndecodable = 10026,       // stored, but its decoder helper died on it: it has no thumbnail
    kEngineDuplicatePicture = 11007   // the picture is already stored
};

} // namespace fotorake
