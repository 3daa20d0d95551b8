#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace fotorake
{

// A tinyproxy listening on 127.0.0.1 on a free port and asking for Basic credentials, run for one test
// and stopped at destruction.
class TinyproxyProcess
{
public:
    // The proxy's program, or an empty path when it is not installed.
    [[nodiscard]] static std::filesystem::path Program();

    // Writes its configuration into `folder` and waits until it accepts connections; throws otherwise.
    TinyproxyProcess(const std::filesystem::path& folder, const std::string& user, const std::string& password);
    ~TinyproxyProcess();
    TinyproxyProcess(const TinyproxyProcess&) = delete;
    TinyproxyProcess& operator=(const TinyproxyProcess&) = delete;

    [[nodiscard]] int Port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace fotorake
