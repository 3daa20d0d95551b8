#pragma once

#include <filesystem>
#include <string>

namespace fotorake
{

// A size-limited tmpfs mounted at a folder for one test and unmounted at its end. Mounting needs root;
// when it cannot be done, Mounted is false and Reason says why, for the test's skip message.
class SmallDisk
{
public:
    // size: as mount's "size=" option takes it, "3m" for instance.
    SmallDisk(std::filesystem::path where, const std::string& size);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    [[nodiscard]] bool Mounted() const { return mounted_; }
    [[nodiscard]] const std::string& Reason() const { return reason_; }

private:
    std::filesystem::path where_;
    bool mounted_ = false;
    std::string reason_;
};

} // namespace fotorake
