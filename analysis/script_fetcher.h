#pragma once

#include <chrono>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "analysis/scriptbox_protocol.h"

namespace fotorake
{

// One address that FetchAll was asked for.
struct FetchedText
{
    bool requested = false; // a request was made; false when the address could not be requested at all
    std::string body;       // the body of a successful answer, at most the bytes asked for; else empty
};

// How page analysis fetches an external script or style sheet: the worker's HTTP transfer, or a fake in
// tests. Called on the worker's thread that owns the parser.
class ScriptFetcher
{
public:
    virtual ~ScriptFetcher() = default;
    // Opens a GET request for url with the given Referer: 0 when connected, anything else on failure.
    [[nodiscard]] virtual int Connect(const std::string& url, const std::string& referrer) = 0;
    // Reads the body of the connected request into buffer, at most buffer.size() - 1 bytes so that a
    // terminating NUL always fits: the number of bytes read, or -1 on failure.
    [[nodiscard]] virtual int FetchToMemory(std::span<char> buffer) = 0;
    // Fetches every address with the given Referer, each body up to maxBytes; the results are in the
    // order of `urls`. This one fetches them one after another; a fetcher may fetch them all at once.
    [[nodiscard]] virtual std::vector<FetchedText> FetchAll(const std::vector<std::string>& urls,
                                                            const std::string& referrer, std::size_t maxBytes);
    // Fetches what a page's scripts asked for (GET or HEAD of absolute URLs) with the given Referer, each
    // body up to maxBytes, all by `deadline`; a picture's body is not read. The answers are in the order
    // of `requests`, status 0 for an address not requested or not answered. This one requests nothing.
    [[nodiscard]] virtual std::vector<ScriptboxFetchAnswer>
    FetchForScripts(const std::vector<ScriptboxFetchRequest>& requests, const std::string& referrer,
                    std::size_t maxBytes, std::chrono::steady_clock::time_point deadline);
};

} // namespace fotorake
