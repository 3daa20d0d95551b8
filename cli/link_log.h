#pragma once

#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "engine/finished_link.h"

namespace fotorake
{

// The line of one finished link: local time, HTTP status ("-" when none came), bytes, URL and what became
// of it ("stored as c\NAME.jpg", "duplicate", "filtered by width", "page with 12 links", "error: TEXT",
// "not taken (scope): outside the page scope"), separated by tabs.
[[nodiscard]] std::string LinkLogLine(const FinishedLink& link, std::time_t when);

// The --log of a run. Workers add a line per finished link; with a file the line is written at once (the
// file is appended to, so a resumed run continues its log), else it waits until the main thread takes it
// for standard error, where it must not cut through the progress line.
class LinkLog
{
public:
    // False when the file cannot be opened for appending.
    [[nodiscard]] bool OpenFile(const std::filesystem::path& file);
    // Called on any worker.
    void Add(const FinishedLink& link);
    [[nodiscard]] std::vector<std::string> TakeWaiting();

private:
    std::mutex lock_;
    std::ofstream file_;
    std::vector<std::string> waiting_;
};

} // namespace fotorake
