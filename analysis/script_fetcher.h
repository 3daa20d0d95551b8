#pragma once

#include <span>
#include <string>

// How page analysis fetches an external script: the worker's HTTP transfer, or a fake in tests.
// Called on the worker's thread that owns the parser.
class ScriptFetcher
{
public:
    virtual ~ScriptFetcher() = default;
    // Opens a GET request for url with the given Referer: 0 when connected, anything else on failure.
    [[nodiscard]] virtual int Connect(const std::string& url, const std::string& referrer) = 0;
    // Reads the body of the connected request into buffer, at most buffer.size() - 1 bytes so that a
    // terminating NUL always fits: the number of bytes read, or -1 on failure.
    [[nodiscard]] virtual int FetchToMemory(std::span<char> buffer) = 0;
};
