#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace fotorake
{

// A calendar time broken down into fields, in UTC, as HTTP dates carry it; all zero when unknown.
struct SystemTime
{
    std::uint16_t year = 0;
    std::uint16_t month = 0;     // 1 to 12
    std::uint16_t dayOfWeek = 0; // 0 Sunday
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;

    friend bool operator==(const SystemTime&, const SystemTime&) = default;
};

// Facts of the last response a transfer read.
struct ResponseFacts
{
    // The response had an Accept-Ranges header beginning "byte" (any case), or was a 206 answer.
    bool rangesAccepted = false;
    std::string location;            // the Location header, whole; empty when there is none
    std::uint32_t contentLength = 0; // 0 when there is no Content-Length
    std::string contentType;         // as sent; empty when there is none
    SystemTime lastModified;
    // The Retry-After of the last answer, kept for a refused one too: how long its host asks us to wait.
    std::optional<std::chrono::seconds> retryAfter;
};

} // namespace fotorake
