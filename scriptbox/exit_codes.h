#pragma once

namespace fotorake
{

// How fotorake-scriptbox ends. Its client needs none of them to recover (it sees the pipe close), but they
// tell a reader of a log why.
enum ScriptboxExit : int
{
    kExitDone = 0,        // the input ended between two requests
    kExitWriteFailed = 1, // the client went away
    kExitBadInput = 2,    // the input is not a request of the protocol
    kExitNoStart = 3,     // the sandbox or the runtime could not be set up
    kExitOutOfMemory = 4, // a document took more resident memory than the helper may have
};

} // namespace fotorake
