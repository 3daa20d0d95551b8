#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/file_descriptor.h"

namespace fotorake
{

// Disk space held back for the pause files while a run goes on, so that a disk that fills up can still
// take the state of the run it stops: the space is given back just before they are written. The space
// is a file of our own in the picture folder; a run that was killed leaves it to the next, which takes
// it over. Used on one thread at a time.
class PauseReserve
{
public:
    PauseReserve() = default;
    ~PauseReserve();
    PauseReserve(const PauseReserve&) = delete;
    PauseReserve& operator=(const PauseReserve&) = delete;

    // Holds space in this file from now on; false when it cannot be made.
    [[nodiscard]] bool Open(const std::filesystem::path& file);
    // Grows the reserve to at least `bytes`; false when the disk has no room for them (the space held so
    // far stays held).
    [[nodiscard]] bool Keep(std::int64_t bytes);
    // Gives all of the space back and removes the file.
    void Release();

    [[nodiscard]] bool IsOpen() const { return fd_.IsOpen(); }

private:
    std::filesystem::path file_;
    FileDescriptor fd_;
    std::int64_t held_ = 0;
};

} // namespace fotorake
