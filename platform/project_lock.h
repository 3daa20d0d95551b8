#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

#include "platform/file_descriptor.h"

namespace fotorake
{

// One writer per project: an exclusive flock on a small file in the project's picture folder. The kernel
// drops the lock when its holder ends, however it ends, so a killed run never leaves the project locked;
// the file itself stays and names the last holder's process. Readers take no lock.
class ProjectLock
{
public:
    static constexpr const char* kFileName = "Fotorake.lock";

    enum class Result
    {
        Acquired,
        Held,   // another process holds it: HolderPid() and HolderName() say which
        Failed, // the lock file could not be opened (a read-only folder, for instance): Error() says why
    };

    ProjectLock() = default;
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;

    // Takes the lock of the project whose picture folder this is, without waiting.
    [[nodiscard]] Result Acquire(const std::filesystem::path& pictureFolder);

    [[nodiscard]] pid_t HolderPid() const { return holderPid_; }
    // The holder's program name as the system knows it; empty when it cannot be found.
    [[nodiscard]] const std::string& HolderName() const { return holderName_; }
    [[nodiscard]] const std::string& Error() const { return error_; }

private:
    std::optional<FileDescriptor> file_; // open while the lock is held
    pid_t holderPid_ = 0;
    std::string holderName_;
    std::string error_;
};

} // namespace fotorake
