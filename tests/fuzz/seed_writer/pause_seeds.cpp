/*
 * Builds the seeds for fuzz_pause_state by driving a real link store. Each shape adds a fixed list
 * of links, serves and releases some of them, and has the store save its pause pair. The two saved
 * files are then read back and packed into one seed behind a one-byte length prefix.
 * WritePauseSeeds runs four shapes through one scratch folder inside the target folder and removes
 * that folder at the end.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/link_store.h"
#include "engine/run_counters.h"
#include "tests/fuzz/pause_run_tasks.h"
#include "tests/fuzz/seed_writer/seed_files.h"

namespace fotorake
{

namespace
{
// Reads the whole file as raw bytes. A file that cannot be opened yields no bytes.
std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Nine links: the first is the page itself with no referrer, and every other link is referred by
// that page. Between them they vary the scheme, host, port, query, form data and extension, so the
// saved files hold varied text.
std::vector<LinkRecord> OfferedLinks()
{
    const std::string page = "http://www.example.org/gallery/index.html";
    return {
        {"http://www.example.org/gallery/index.html", "", "", "", 1, 0, 0},
        {"http://www.example.org/gallery/a.jpg", "sunset", "", page, 1, 0, 1},
        {"http://cdn.example.org/gallery/b.png", "", "", page, 2, 0, 1},
        {"http://www.example.org/gallery/next.php?page=2", "Next", "", page, 2, 0, 1},
        {"http://www.example.org/search.cgi", "Go", "q=cats&size=large", page, 3, 0, 1},
        {"https://img.example.org:8443/p/c.gif", "", "", page, 3, 0, 1},
        {"http://www.example.org/gallery/sub/d.tiff", "", "", page, 4, 0, 1},
        {"ftp://files.example.org/pub/e.bmp", "e", "", page, 1, 0, 1},
        {"http://www.example.org/gallery/photo", "no extension", "", page, 4, 0, 1},
    };
}

// A pause pair saved by the link store itself, packed as fuzz_pause_state reads its input: the visited
// file's length in 4-byte units, the visited file, then the queue file. `served` links are taken off
// the queue first, as a run would, so the visited file holds more than the queue.
bool WritePausePair(const std::filesystem::path& seed, const std::filesystem::path& work, std::size_t offered,
                    std::size_t served)
{
    RunCounters counters;
    LinkStore store(counters);
    store.SetRunTasks(PauseRunTasks());
    store.SetStopped(false); // as at a run's start
    auto links = OfferedLinks();
    // offered is capped at the list's size, so a count above nine offers all nine links.
    for (std::size_t i = 0; i < offered && i < links.size(); ++i)
        static_cast<void>(store.AddLink(links[i]));
    // Each served link is taken off the queue and released in turn, as a run would do, so it ends
    // up in the visited file and not in the queue file.
    for (std::size_t i = 0; i < served; ++i)
    {
        static_cast<void>(store.GetNextLink());
        store.ReleaseLink();
    }
    // Only a result of 1 counts as saved. The store writes Pause.m01 and Pause.m02 into work, and
    // each shape overwrites the previous shape's pair before reading it back.
    if (store.SavePauseState(work / "Pause") != 1)
        return false;
    const std::string visited = ReadFile(work / "Pause.m01");
    const std::string queue = ReadFile(work / "Pause.m02");
    // The prefix is one byte counting 4-byte units, so the visited file must be a multiple of 4
    // bytes and at most 255 units (1020 bytes). Any other size makes this shape fail.
    if (visited.size() % 4 != 0 || visited.size() / 4 > 255)
        return false;
    // For example, a 40-byte visited file gives the prefix byte 10, followed by those 40 bytes and
    // then the whole queue file.
    return WriteSeedFile(seed, std::string(1, static_cast<char>(visited.size() / 4)) + visited + queue);
}
} // namespace

bool WritePauseSeeds(const std::filesystem::path& folder)
{
    const std::filesystem::path work = folder / ".pause-work";
    std::filesystem::create_directories(work);
    struct Shape
    {
        const char* name;
        std::size_t offered;
        std::size_t served;
    };
    // The four shapes are: nothing offered, one link, all nine links queued, and all nine links
    // with four of them served.
    const Shape shapes[] = {{"empty", 0, 0}, {"one-link", 1, 0}, {"all-queued", 9, 0}, {"half-served", 9, 4}};
    bool written = true;
    // written sits on the right of &&, so every shape is still attempted after an earlier one
    // fails. Any single failure makes the whole call answer false.
    for (const Shape& shape : shapes)
        written =
            WritePausePair(folder / (std::string("pause-") + shape.name), work, shape.offered, shape.served) && written;
    // Errors while removing the scratch folder are ignored, so a leftover folder never turns seeds
    // that were written into a failure.
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
    return written;
}

} // namespace fotorake
