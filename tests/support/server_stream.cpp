/*
 * ServerStream does blocking reads and writes on an accepted socket. TlsStream runs the same calls
 * through OpenSSL on that socket, and TlsContext::Wrap makes one from a single SSL_CTX loaded with
 * the certificate and key. The TLS stream frees its SSL object before the base class closes the
 * socket.
 */
#include "tests/support/server_stream.h"

#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace fotorake
{

ServerStream::~ServerStream()
{
    close(fd_);
}

long ServerStream::Read(char* into, std::size_t size)
{
    return recv(fd_, into, size, 0);
}

bool ServerStream::Write(const char* data, std::size_t size)
{
    while (size > 0)
    {
        // send may take only part of the data, so the loop resumes where it stopped. MSG_NOSIGNAL
        // turns a closed peer into a failure instead of a SIGPIPE for the test process.
        const ssize_t sent = send(fd_, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

void ServerStream::Shutdown()
{
    // Shutting down both directions makes reads blocked on other threads return, so the server can
    // stop.
    shutdown(fd_, SHUT_RDWR);
}

namespace
{
class TlsStream final : public ServerStream
{
public:
    TlsStream(int fd, SSL* ssl) : ServerStream(fd), ssl_(ssl) { SSL_set_fd(ssl_, fd); }
    ~TlsStream() override { SSL_free(ssl_); }

    bool Handshake() override { return SSL_accept(ssl_) == 1; }

    long Read(char* into, std::size_t size) override
    {
        std::size_t got = 0;
        if (SSL_read_ex(ssl_, into, size, &got) == 1)
            return static_cast<long>(got);
        // A clean close by the peer reads as end of stream, 0; any other failure gives -1.
        return SSL_get_error(ssl_, 0) == SSL_ERROR_ZERO_RETURN ? 0 : -1;
    }

    bool Write(const char* data, std::size_t size) override
    {
        std::size_t written = 0;
        return size == 0 || (SSL_write_ex(ssl_, data, size, &written) == 1 && written == size);
    }

private:
    SSL* ssl_;
};
} // namespace

struct TlsContext::Impl
{
    SSL_CTX* context = nullptr;
};

TlsContext::TlsContext(const std::filesystem::path& certificateFile, const std::filesystem::path& keyFile)
    : impl_(std::make_unique<Impl>())
{
    impl_->context = SSL_CTX_new(TLS_server_method());
    if (impl_->context == nullptr || SSL_CTX_use_certificate_chain_file(impl_->context, certificateFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(impl_->context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
    {
        // Freed here, because the destructor does not run after the throw.
        SSL_CTX_free(impl_->context);
        throw std::runtime_error("cannot load the test server's certificate or key");
    }
}

TlsContext::~TlsContext()
{
    SSL_CTX_free(impl_->context);
}

std::unique_ptr<ServerStream> TlsContext::Wrap(int fd) const
{
    SSL* ssl = SSL_new(impl_->context);
    if (ssl == nullptr)
    {
        // Wrap owns the fd, so it closes it when no stream can take it over.
        close(fd);
        return nullptr;
    }
    return std::make_unique<TlsStream>(fd, ssl);
}

} // namespace fotorake
