#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/link_record.h"

namespace fotorake
{

// The text that the log shows for a failure's code: an HTTP status other than 200, else an engine
// result code. Empty for the redirections 301, 302 and 303, which are never logged.
[[nodiscard]] std::string_view ErrorLogText(std::int32_t code);

// The run's error log: one comma-separated row per link that finally failed, flushed at once so the
// file is complete up to the last failure even if the program ends abnormally. Every value is quoted
// and a quote inside a value is doubled, so a URL with a comma or a quote keeps its columns.
// Called by every worker; the rows are serialised by the log's own lock.
class ErrorLog
{
public:
    using Clock = std::time_t (*)();

    explicit ErrorLog(Clock clock = CurrentTime) : clock_(clock) {}

    // Creates or empties the file and writes the header; false when it cannot be created. A resumed run
    // keeps the rows of the run it resumes and adds its own after them.
    enum class Rows
    {
        Fresh,
        Kept,
    };
    [[nodiscard]] bool OpenLog(const std::filesystem::path& path, Rows rows = Rows::Fresh);
    // True when a row was written; false for 301, 302 and 303, with no log open, or when writing failed.
    [[nodiscard]] bool LogError(const LinkRecord& link, std::int32_t code);
    void CloseLog();

private:
    struct FileCloser
    {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    static std::time_t CurrentTime() { return std::time(nullptr); }

    Clock clock_;
    std::mutex logLock_;
    std::unique_ptr<std::FILE, FileCloser> logFile_;
};

} // namespace fotorake
