#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/not_taken_reason.h"

namespace fotorake
{

// What became of one link a worker is done with.
enum class LinkOutcome
{
    Page,        // analysed as a page
    Stored,      // a picture entered into the library
    Duplicate,   // a picture already stored
    Filtered,    // a picture refused by the task's profile
    Failed,      // logged as an error
    Refused,     // not requested: robots.txt refuses it to us, or could not be read
    NotTaken,    // not queued, or its answer was neither a page nor a picture kind the profile takes
    ScriptFetch, // fetched for a page's scripts, which read its answer; never stored
};

// One finished link as the run's observer hears of it. The texts live only for the call.
struct FinishedLink
{
    LinkOutcome outcome = LinkOutcome::Failed;
    std::string_view url;
    int httpStatus = 0;     // of the last response; 0 when none came
    std::int64_t bytes = 0; // body bytes received
    // Stored: the stored name; Filtered: the profile test that failed ("width", "type", ...; empty when
    // not known); Failed: the error log's text; Refused: why, when it is not a rule of robots.txt; Page: how
    // it was cut when it was larger than the page bound; NotTaken: what ruled it out ("outside the page
    // scope"); ScriptFetch: the answer's content type.
    std::string_view detail;
    // Set for every link the crawl does not take (Duplicate, Filtered, Refused and NotTaken).
    std::optional<NotTakenReason> reason;
    std::int32_t code = 0; // Failed: the code logged
    int links = 0;         // Page: links its analysis offered to the link store
};

} // namespace fotorake
