#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "engine/link_store.h"
#include "engine/run_counters.h"
#include "engine/run_monitor.h"
#include "engine/run_observer.h"
#include "engine/run_task_record.h"
#include "model/picture_record.h"
#include "model/picture_recorder.h"
#include "model/system_options.h"
#include "platform/event.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/temp_dir.h"

namespace fotorake
{

// A front end for engine tests that also stands in for the picture database: keeps every picture the run
// records (accepting as told) and signals the end of the run.
class RecordingRunObserver final : public RunObserver, public PictureRecorder
{
public:
    void ConnectionStatus(int connection, std::string_view text, std::optional<int> percent) override;
    std::optional<PictureRecord> AddPicture(PictureFileRecord record, const BgraBitmap* thumbnail) override;
    void PictureAdded(const PictureRecord& picture, const ThumbnailBitmap* thumbnail) override;
    void RunMessage(std::string_view text) override;
    void RetryPauseBegins(int /*connection*/) override { retryPause.Set(); }
    void RunEnded() override
    {
        ++runEnded_;
        ended.Set();
    }

    [[nodiscard]] std::vector<PictureFileRecord> Pictures() const;
    [[nodiscard]] int ThumbnailCount() const;
    [[nodiscard]] int RunEndedCount() const { return runEnded_; }
    [[nodiscard]] std::vector<std::string> Messages() const;
    // The last status text of each connection, by connection number.
    [[nodiscard]] std::vector<std::string> Statuses() const;

    // Pictures that were already under their stored name when their record was handed over.
    [[nodiscard]] int StoredBeforeRecord() const { return storedBeforeRecord_; }
    // Pictures the observer heard of, and those of them that were never recorded.
    [[nodiscard]] int Announced() const { return announced_; }
    [[nodiscard]] int AnnouncedUnrecorded() const { return announcedUnrecorded_; }

    Event ended{Event::Reset::Manual};
    Event retryPause{Event::Reset::Manual}; // a worker has begun a pause before trying a transfer again
    bool acceptPictures = true;
    std::filesystem::path pictureFolder; // where StoredBeforeRecord looks

private:
    mutable std::mutex lock_;
    std::vector<PictureFileRecord> pictures_;
    int thumbnails_ = 0;
    std::atomic<int> storedBeforeRecord_{0};
    std::atomic<int> announced_{0};
    std::atomic<int> announcedUnrecorded_{0};
    std::vector<std::string> messages_;
    std::vector<std::string> statuses_;
    std::atomic<int> runEnded_{0};
};

// One run of the engine without a project: the tasks and starting links are given directly, pages are
// analysed from their markup.
struct RunHarness
{
    RunHarness();

    // Starts a run from these links (task 1 unless they say otherwise) and waits for it to end.
    RunEnd Crawl(const std::vector<std::string>& startUrls);
    // Launches a run and returns at once; Finish waits for its end.
    [[nodiscard]] bool Launch(const std::vector<std::string>& startUrls);
    RunEnd Finish(std::chrono::milliseconds deadline = std::chrono::seconds(60));

    // The stored files below the picture folder, as stored names "c\name.ext".
    [[nodiscard]] std::vector<std::string> StoredFiles() const;
    // The error log's data rows.
    [[nodiscard]] std::vector<std::string> LogRows() const;

    TempDir dir;
    std::filesystem::path pictureFolder;
    std::vector<RunTaskRecord> tasks;
    SystemOptions options;
    int connections = 4;
    std::int64_t pictureSizeCap = 0; // 0: a picture record's limit
    std::filesystem::path scriptbox; // none: markup only
    RunCounters counters;
    LinkStore links{counters};
    RecordingRunObserver observer;
    ScriptedPrompter prompter;
    RunMonitor monitor{links, counters, observer, prompter};
};

} // namespace fotorake
