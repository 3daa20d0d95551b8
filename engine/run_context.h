#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "model/system_options.h"

namespace fotorake
{

class ConnectionBoard;
class DecoderPool;
class LinkStore;
class CurlCookieShare;
class PictureRecorder;
class Event;
class RunObserver;
class StoredNameIndex;
struct RunCounters;

// What the control thread and every download worker of one run share. The front end owns the link
// store, the counters and the observer; they outlive the run.
struct RunContext
{
    LinkStore& links;
    RunCounters& counters;
    RunObserver& observer;
    // The system options as this run uses them: the front end may have overridden some for this run.
    SystemOptions options;
    std::filesystem::path pictureFolder;          // the project's files folder
    const StoredNameIndex* storedNames = nullptr; // the picture database's duplicate test
    CurlCookieShare* cookies = nullptr;           // the run's cookie engine, shared by its workers
    std::string trustedAuthorityFile;             // extra CA certificates (PEM); tests set it
    std::int64_t pictureSizeCap = 0;              // the most bytes of a picture read; 0: a record's limit
    // Asked on a worker's thread before a picture is stored: false when the disk is short of space, the
    // run then pausing. Told when writing a picture found the disk full. Either may be empty.
    std::function<bool()> roomToStore;
    std::function<void()> diskFull;
    // Where each stored picture is recorded before the observer hears of it.
    PictureRecorder* pictures = nullptr;
    // What each connection does, for the monitor's samples.
    ConnectionBoard* connections = nullptr;
    // The run's picture decoder helpers, shared by its workers; none: each worker starts one of its own.
    DecoderPool* decoders = nullptr;
};

} // namespace fotorake
