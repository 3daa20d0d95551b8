#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/link_store.h"
#include "tests/fuzz/pause_run_tasks.h"
#include "tests/support/progress_doubles.h"

using namespace fotorake;

namespace
{
// The files of one run, removed when the fuzzer exits.
struct ScratchFolder
{
    ScratchFolder()
    {
        // A memory-backed folder where there is one: the durable save syncs to disk on every run.
        const std::filesystem::path memory = "/dev/shm";
        const auto root = std::filesystem::is_directory(memory) ? memory : std::filesystem::temp_directory_path();
        std::string pattern = (root / "fuzz-pause-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::filesystem::path path;
};

const std::filesystem::path& Folder()
{
    static const ScratchFolder folder;
    return folder.path;
}

void Write(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
} // namespace

// Pause files come from disk and may be damaged or hand-made: loading must never crash, and the queue
// it builds must agree with its counters and survive a save and a second load.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t visitedSize = std::min<std::size_t>(data[0] * 4u, size - 1);
    const std::filesystem::path base = Folder() / "Pause";
    Write(Folder() / "Pause.m01", data + 1, visitedSize);
    Write(Folder() / "Pause.m02", data + 1 + visitedSize, size - 1 - visitedSize);

    RunCounters counters;
    LinkStore store(counters);
    store.SetRunTasks(PauseRunTasks());
    RecordingPauseLoad progress;
    if (store.LoadPauseState(base, progress) != PauseLoadResult::Loaded)
        __builtin_trap();
    if (store.QueuedCount() != counters.pagesQueued + counters.picturesQueued)
        __builtin_trap();
    const std::int32_t queued = store.QueuedCount();
    if (store.SavePauseState(base) != 1)
        __builtin_trap();
    if (store.LoadPauseState(base, progress) != PauseLoadResult::Loaded)
        __builtin_trap();
    if (store.QueuedCount() > queued)
        __builtin_trap();
    return 0;
}
