#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace fotorake
{

// An nginx serving a folder on 127.0.0.1 at a free port, run for one test with a private configuration,
// prefix and logs in a folder of its own, and stopped at destruction.
class NginxProcess
{
public:
    // The server's program, or an empty path when it is not installed.
    [[nodiscard]] static std::filesystem::path Program();

    // `serverDirectives` go into the server block as they are (locations with redirects, for instance).
    // Waits until the server accepts connections; throws otherwise.
    NginxProcess(const std::filesystem::path& folder, const std::filesystem::path& siteRoot,
                 const std::string& serverDirectives = {});
    ~NginxProcess();
    NginxProcess(const NginxProcess&) = delete;
    NginxProcess& operator=(const NginxProcess&) = delete;

    [[nodiscard]] int Port() const { return port_; }
    // "http://127.0.0.1:PORT" + path.
    [[nodiscard]] std::string Url(const std::string& path) const;

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace fotorake
