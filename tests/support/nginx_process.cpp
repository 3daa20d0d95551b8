/*
 * Runs a private nginx for one test. Program finds an installed binary, and the constructor takes
 * a free loopback port, writes a configuration under folder/nginx that serves siteRoot with the
 * caller's directives, then forks and execs nginx on it. The constructor returns only once the
 * port accepts connections. The destructor stops and reaps that process, and Url builds addresses
 * on the chosen port.
 */
#include "tests/support/nginx_process.h"

#include <csignal>
#include <fstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/loopback_port.h"
#include "tests/support/wait_for.h"

namespace fotorake
{

std::filesystem::path NginxProcess::Program()
{
    for (const char* candidate : {"/usr/sbin/nginx", "/usr/bin/nginx", "/usr/local/sbin/nginx"})
    {
        if (access(candidate, X_OK) == 0)
            return candidate;
    }
    return {};
}

NginxProcess::NginxProcess(const std::filesystem::path& folder, const std::filesystem::path& siteRoot,
                           const std::string& serverDirectives)
    : port_(FreeLoopbackPort())
{
    const std::filesystem::path program = Program();
    const std::filesystem::path prefix = folder / "nginx";
    std::filesystem::create_directories(prefix / "temp");
    const std::filesystem::path config = prefix / "nginx.conf";
    {
        // The inner block closes the stream, so the whole configuration is on disk before nginx
        // reads it.
        std::ofstream out(config);
        // One process without a master: it runs as the test's user and dies with a single signal.
        out << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
            << "pid " << (prefix / "nginx.pid").string() << ";\n"
            << "error_log " << (prefix / "error.log").string() << " warn;\n"
            << "events { worker_connections 1024; }\n"
            << "http {\n    access_log off;\n    include /etc/nginx/mime.types;\n"
            << "    default_type application/octet-stream;\n";
        for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
            out << "    " << temp << "_temp_path " << (prefix / "temp" / temp).string() << ";\n";
        out << "    server {\n        listen 127.0.0.1:" << port_ << ";\n        root " << siteRoot.string() << ";\n"
            << serverDirectives << "\n    }\n}\n";
    }
    pid_ = fork();
    if (pid_ == 0)
    {
        execl(program.c_str(), program.c_str(), "-p", prefix.c_str(), "-c", config.c_str(), "-e",
              (prefix / "error.log").c_str(), static_cast<char*>(nullptr));
        // Reached only when exec fails, with an empty Program for instance. The parent then finds
        // no listener and throws after ten seconds.
        _exit(127);
    }
    if (pid_ < 0)
        throw std::runtime_error("cannot start nginx");
    if (!WaitFor([this] { return LoopbackAccepts(port_); }, std::chrono::seconds(10)))
    {
        // The constructor throws next, so no destructor will run; the child is killed and reaped
        // here instead.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        throw std::runtime_error("nginx did not start; see " + (prefix / "error.log").string());
    }
}

NginxProcess::~NginxProcess()
{
    if (pid_ > 0)
    {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

std::string NginxProcess::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

} // namespace fotorake
