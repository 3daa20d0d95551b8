#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/error_log_table.h"

namespace fotorake
{

class PictureRecordList;

// One bar of a report chart: how many pictures, and how many bytes, share its label.
struct FigureBar
{
    std::string label;
    std::int64_t pictures = 0;
    std::int64_t bytes = 0;

    [[nodiscard]] bool operator==(const FigureBar&) const = default;
};

// One of the project's largest pictures.
struct LargePicture
{
    std::uint32_t id = 0;
    std::string fileName;
    std::string referrer;
    std::int64_t bytes = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    [[nodiscard]] bool operator==(const LargePicture&) const = default;
};

// How many rows of the error log share one error text.
struct ErrorKindCount
{
    std::string kind;
    std::int64_t rows = 0;

    [[nodiscard]] bool operator==(const ErrorKindCount&) const = default;
};

// The report's charts, without removed pictures: pictures and bytes by kind and by site (the host of the
// page each picture was found on), by local day of download, the largest pictures, and the error log's
// rows by error.
struct ProjectFigures
{
    // Beyond these, the smaller sites share one bar and the earlier days another, so a chart stays legible.
    static constexpr std::size_t kMostSites = 10;
    static constexpr std::size_t kMostDays = 31;
    static constexpr std::size_t kLargestCount = 10;
    static constexpr const char* kOtherSites = "other sites";
    static constexpr const char* kEarlierDays = "earlier";
    static constexpr const char* kUnknown = "unknown";

    std::vector<FigureBar> byKind;       // most bytes first
    std::vector<FigureBar> bySite;       // most pictures first; "other sites" last
    std::vector<FigureBar> byDay;        // "YYYY-MM-DD" in date order; "earlier" first, "unknown" last
    std::vector<LargePicture> largest;   // most bytes first
    std::vector<ErrorKindCount> byError; // most rows first
};

[[nodiscard]] ProjectFigures ComputeProjectFigures(const PictureRecordList& pictures, const ErrorLogTable& log);

// The host of an http or https address, lower case and without its port; empty for anything else.
[[nodiscard]] std::string HostOfAddress(std::string_view address);

} // namespace fotorake
