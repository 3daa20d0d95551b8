/*
 * RecordingRunObserver takes every callback and getter under one mutex and keeps statuses,
 * recorded pictures, thumbnail counts and messages for tests to read back. RunHarness prepares a
 * picture folder and options. Launch resets the link store and counters and seeds the start links
 * before handing a RunLaunch to the monitor. Finish waits for the observer's end event, and
 * StoredFiles and LogRows read what the run left on disk.
 */
#include "tests/support/run_harness.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "model/picture_folder.h"
#include "picture/thumbnail_bitmap.h"
#include "platform/stored_name.h"
#include "platform/text_field.h"

namespace fotorake
{

void RecordingRunObserver::ConnectionStatus(int connection, std::string_view text, std::optional<int>)
{
    std::lock_guard lock(lock_);
    if (connection < 0)
        return;
    // The vector grows to the highest connection seen: a first status for connection 3 gives four
    // entries, with 0 to 2 still empty.
    if (static_cast<std::size_t>(connection) >= statuses_.size())
        statuses_.resize(static_cast<std::size_t>(connection) + 1);
    statuses_[static_cast<std::size_t>(connection)] = text;
}

std::vector<std::string> RecordingRunObserver::Statuses() const
{
    std::lock_guard lock(lock_);
    return statuses_;
}

std::optional<PictureRecord> RecordingRunObserver::AddPicture(PictureFileRecord record, const BgraBitmap* thumbnail)
{
    std::lock_guard lock(lock_);
    // Refusing keeps nothing, as a database that did not store the picture would.
    if (!acceptPictures)
        return std::nullopt;
    // Counted only when a picture folder is set and the stored name maps to a file that already
    // exists.
    if (const auto file = StoredNameToPath(pictureFolder, FieldText(record.savedName));
        !pictureFolder.empty() && file && std::filesystem::exists(*file))
        ++storedBeforeRecord_;
    pictures_.push_back(record);
    if (thumbnail != nullptr)
        ++thumbnails_;
    return FromFileRecord(record, 0);
}

void RecordingRunObserver::PictureAdded(const PictureRecord& picture, const ThumbnailBitmap* /*thumbnail*/)
{
    std::lock_guard lock(lock_);
    ++announced_;
    // The run tells the front end only of pictures it recorded, and only after recording them.
    if (std::none_of(pictures_.begin(), pictures_.end(),
                     [&picture](const PictureFileRecord& record) { return record.id == picture.id; }))
        ++announcedUnrecorded_;
}

void RecordingRunObserver::RunMessage(std::string_view text)
{
    std::lock_guard lock(lock_);
    messages_.emplace_back(text);
}

std::vector<std::string> RecordingRunObserver::Messages() const
{
    std::lock_guard lock(lock_);
    return messages_;
}

std::vector<PictureFileRecord> RecordingRunObserver::Pictures() const
{
    std::lock_guard lock(lock_);
    return pictures_;
}

int RecordingRunObserver::ThumbnailCount() const
{
    std::lock_guard lock(lock_);
    return thumbnails_;
}

// The trailing slash matters to StoredFiles: this path's parent_path is the picture folder itself.
RunHarness::RunHarness() : pictureFolder(dir / "Project.files/")
{
    std::filesystem::create_directories(pictureFolder);
    observer.pictureFolder = pictureFolder;
    options.delay = 0;
    options.retry = 3;
    options.timeout = 10;
    // These runs state every request they expect; robots.txt is asked for in tests of its own.
    options.robots = 0;
}

bool RunHarness::Launch(const std::vector<std::string>& startUrls)
{
    // Cleared first, so Finish waits for this run's end and not a previous one's.
    observer.ended.Clear();
    links.ResetLinks();
    links.SetRunTasks(tasks);
    links.SetStopped(false);
    counters.ResetQueued();
    for (const std::string& url : startUrls)
    {
        LinkRecord start;
        start.url = url;
        // Every start link goes to the first task, or to task 1 when there are none.
        start.taskId = tasks.empty() ? 1 : tasks.front().taskId;
        (void)links.AddLink(start);
    }
    RunLaunch launch;
    launch.connections = connections;
    launch.options = options;
    launch.pictureFolder = pictureFolder;
    launch.pictures = &observer;
    launch.scriptbox = scriptbox;
    launch.pictureSizeCap = pictureSizeCap;
    return monitor.Launch(std::move(launch));
}

RunEnd RunHarness::Finish(std::chrono::milliseconds deadline)
{
    // On timeout the run is aborted and then awaited without a limit, so FinishRun is called only
    // after the end event.
    if (!observer.ended.WaitFor(deadline))
    {
        monitor.Abort();
        observer.ended.Wait();
    }
    return monitor.FinishRun();
}

RunEnd RunHarness::Crawl(const std::vector<std::string>& startUrls)
{
    if (!Launch(startUrls))
        return RunEnd::None;
    return Finish();
}

std::vector<std::string> RunHarness::StoredFiles() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(pictureFolder))
    {
        // Skips folders and files lying directly in the picture folder, such as the error log. For
        // dir/Project.files/c/a.jpg the parent is c, so the stored name is "c\a.jpg".
        if (!entry.is_regular_file() || entry.path().parent_path() == pictureFolder.parent_path())
            continue;
        names.push_back(entry.path().parent_path().filename().string() + "\\" + entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> RunHarness::LogRows() const
{
    std::ifstream in(pictureFolder / kErrorLogFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> rows;
    std::string all = text.str();
    // The text before the first CRLF is a header, not a row, and each row runs to the next CRLF or
    // to the end: "H\r\nA\r\nB" gives "A" and "B". A missing file gives no rows.
    std::size_t start = all.find("\r\n");
    while (start != std::string::npos)
    {
        const std::size_t next = all.find("\r\n", start + 2);
        rows.push_back(all.substr(start + 2, next == std::string::npos ? std::string::npos : next - start - 2));
        start = next;
    }
    return rows;
}

} // namespace fotorake
