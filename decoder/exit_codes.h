#pragma once

namespace fotorake
{

// How fotorake-decoder ends. Its client needs none of them to recover (it sees the socket close), but they
// tell a reader of a log why.
enum DecoderExit : int
{
    kDecoderExitDone = 0,        // the input ended between two requests
    kDecoderExitWriteFailed = 1, // the client went away
    kDecoderExitBadInput = 2,    // the input is not a request of the protocol
    kDecoderExitNoStart = 3,     // the confinement could not be set up
    kDecoderExitOutOfMemory = 4, // the picture's bytes did not fit
};

} // namespace fotorake
