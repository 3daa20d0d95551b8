#pragma once

#include <filesystem>
#include <string>

#include "model/sys_options.h"

class CLinkBase;
class CurlCookieShare;
class Event;
class RunObserver;
class StoredNameIndex;
struct RunCounters;

// What the control thread and every download worker of one run share. The front end owns the link
// store, the counters and the observer; they outlive the run.
struct RunContext
{
    CLinkBase& links;
    RunCounters& counters;
    RunObserver& observer;
    // The system options as this run uses them: the front end may have overridden some for this run.
    CSysOptions options;
    std::filesystem::path pictureFolder;          // the project's files folder
    const StoredNameIndex* storedNames = nullptr; // the picture database's duplicate test
    CurlCookieShare* cookies = nullptr;           // the run's cookie engine, shared by its workers
    std::string trustedAuthorityFile;             // extra CA certificates (PEM); tests set it
};
