#include "cli/run_status_display.h"

#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/text_field.h"

namespace
{
constexpr std::size_t kFallbackWidth = 80;

// Lines longer than the terminal would wrap and spoil the redrawing in place.
std::size_t TerminalWidth()
{
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1)
        return size.ws_col - 1;
    return kFallbackWidth;
}
} // namespace

std::string RunStatisticsText(const RunSample& sample)
{
    const auto seconds = static_cast<long>(sample.elapsed.count() / 1000);
    const double average = seconds > 0 ? sample.totalKilobytes / static_cast<double>(seconds) : 0.0;
    const RunFigures& f = sample.figures;
    char text[256];
    std::snprintf(text, sizeof text, "%.2lfKB AVG Speed:%.2lfKB/sec Downloaded:%ld/%ld Queued:%ld/%ld",
                  sample.totalKilobytes, average, static_cast<long>(f.picturesDownloaded),
                  static_cast<long>(f.pagesDownloaded) + f.picturesDownloaded, static_cast<long>(f.picturesQueued),
                  static_cast<long>(f.pagesQueued) + f.picturesQueued);
    return text;
}

std::string ElapsedText(std::chrono::milliseconds elapsed)
{
    const long long ms = elapsed.count();
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", ms / 3'600'000, ms % 3'600'000 / 60'000, ms % 60'000 / 1000);
    return text;
}

std::string RunStatusText(const RunSample& sample)
{
    const RunFigures& f = sample.figures;
    return RunStatisticsText(sample) + " Time:" + ElapsedText(sample.elapsed) +
           " Errors:" + std::to_string(static_cast<long>(f.pageErrors) + f.pictureErrors) +
           " Connections:" + std::to_string(f.activeConnections);
}

RunStatusDisplay::RunStatusDisplay(std::ostream& out, bool perConnection) : out_(out), perConnection_(perConnection) {}

void RunStatusDisplay::ToFirstLine()
{
    out_ << '\r';
    if (linesShown_ > 1)
        out_ << "\x1b[" << (linesShown_ - 1) << 'A';
}

void RunStatusDisplay::Draw(const RunSample& sample, const std::vector<std::string>& connections)
{
    std::vector<std::string> lines{RunStatusText(sample)};
    if (perConnection_)
    {
        for (std::size_t i = 0; i < connections.size(); ++i)
            lines.push_back(std::to_string(i + 1) + ": " + connections[i]);
    }
    const std::size_t width = TerminalWidth();
    ToFirstLine();
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        const std::string& line = lines[i];
        out_ << "\x1b[2K" << line.substr(0, Utf8CutLength(line, width)) << (i + 1 < lines.size() ? "\n" : "");
    }
    out_ << std::flush;
    linesShown_ = static_cast<int>(lines.size());
}

void RunStatusDisplay::Clear()
{
    if (linesShown_ == 0)
        return;
    ToFirstLine();
    out_ << "\x1b[J" << std::flush;
    linesShown_ = 0;
}
