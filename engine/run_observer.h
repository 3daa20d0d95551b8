#pragma once

#include <optional>
#include <string_view>

#include "engine/finished_link.h"

namespace fotorake
{

class ThumbnailBitmap;
struct PictureRecord;

// What a run reports to its front end while it works. Called on worker threads and the control thread:
// the GUI marshals each call to its own thread, the CLI handles it under a mutex.
class RunObserver
{
public:
    virtual ~RunObserver() = default;

    // The status text of one connection (0 for the first worker) changed. `percent` is the progress of
    // its transfer, 0 to 100, when the text has one.
    virtual void ConnectionStatus(int connection, std::string_view text, std::optional<int> percent) = 0;

    // A picture the run stored and recorded in the picture database: the record as entered, with the
    // thumbnail or none. Called on the worker, which does not wait for the front end: the thumbnail is the
    // worker's, so a front end copies what it keeps before returning. The default ignores it.
    virtual void PictureAdded(const PictureRecord& /*picture*/, const ThumbnailBitmap* /*thumbnail*/) {}

    // A message for the user about the run as a whole, such as the script sandbox failing to start
    // (pages are then analysed from their markup alone). Called on any thread of the run.
    virtual void RunMessage(std::string_view text) = 0;

    // A worker is done with a link, whatever became of it; each link that the run counts is reported
    // once, and so is each link found on a page that the link store does not queue (NotTaken, with its
    // reason). Called on the worker, which does not wait for the front end's thread; the default ignores it.
    virtual void LinkFinished(const FinishedLink& /*link*/) {}

    // A worker begins the pause between connections before it tries a cut transfer again. Called on the
    // worker; the default ignores it (tests wait for it instead of guessing how long the worker takes).
    virtual void RetryPauseBegins(int /*connection*/) {}

    // The run's threads have ended; the front end now calls RunMonitor::FinishRun on its own thread.
    // Called on the control thread, which does not wait for the answer.
    virtual void RunEnded() = 0;
};

} // namespace fotorake
