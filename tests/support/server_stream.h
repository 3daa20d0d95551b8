#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>

namespace fotorake
{

// A connection the test server accepted: plain TCP or TLS over it. Reads and writes block; Shutdown,
// from any thread, makes them fail at once so that the server can stop.
class ServerStream
{
public:
    explicit ServerStream(int fd) : fd_(fd) {}
    virtual ~ServerStream();
    ServerStream(const ServerStream&) = delete;
    ServerStream& operator=(const ServerStream&) = delete;

    // False when a TLS handshake failed (the client refused our certificate, for instance).
    [[nodiscard]] virtual bool Handshake() { return true; }
    // Bytes read, 0 at the end of the stream, negative on failure.
    [[nodiscard]] virtual long Read(char* into, std::size_t size);
    [[nodiscard]] virtual bool Write(const char* data, std::size_t size);
    void Shutdown();

protected:
    int fd_;
};

// A server certificate and key, loaded once and used for every accepted connection.
class TlsContext
{
public:
    TlsContext(const std::filesystem::path& certificateFile, const std::filesystem::path& keyFile);
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    [[nodiscard]] std::unique_ptr<ServerStream> Wrap(int fd) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace fotorake
