/*
 * Sends and receives one descriptor together with a data buffer over a local socket, each in a
 * single sendmsg or recvmsg call carrying an SCM_RIGHTS control message. Both use ControlSpace as
 * their control buffer.
 */
#include "platform/descriptor_passing.h"

#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace fotorake
{

namespace
{
// Room for a few descriptors: a peer that sends more than one still has its surplus received and closed.
constexpr std::size_t kMaxDescriptors = 4;

// The cmsghdr member gives the byte buffer the alignment that the CMSG macros expect.
union ControlSpace
{
    cmsghdr header;
    char bytes[CMSG_SPACE(sizeof(int) * kMaxDescriptors)];
};
} // namespace

ssize_t SendWithDescriptor(int socket, const void* data, std::size_t size, int descriptor)
{
    iovec part{const_cast<void*>(data), size};
    ControlSpace control{};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control.bytes;
    // Only one descriptor's space is declared, so exactly one descriptor goes out; that space is
    // still large enough for CMSG_FIRSTHDR to return a header.
    message.msg_controllen = CMSG_SPACE(sizeof(int));
    cmsghdr* attached = CMSG_FIRSTHDR(&message);
    attached->cmsg_level = SOL_SOCKET;
    attached->cmsg_type = SCM_RIGHTS;
    attached->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(attached), &descriptor, sizeof(int));
    // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE.
    return sendmsg(socket, &message, MSG_NOSIGNAL);
}

ssize_t ReceiveWithDescriptor(int socket, void* into, std::size_t size, FileDescriptor& descriptor)
{
    iovec part{into, size};
    ControlSpace control{};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control.bytes;
    // The whole buffer is offered so that up to kMaxDescriptors descriptors arrive here and can be
    // closed below.
    message.msg_controllen = sizeof(control.bytes);
    const ssize_t received = recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    if (received < 0)
        return received;
    for (cmsghdr* attached = CMSG_FIRSTHDR(&message); attached != nullptr; attached = CMSG_NXTHDR(&message, attached))
    {
        if (attached->cmsg_level != SOL_SOCKET || attached->cmsg_type != SCM_RIGHTS)
            continue;
        // Each int is one descriptor: two descriptors give cmsg_len = CMSG_LEN(8), and
        // (CMSG_LEN(8) - CMSG_LEN(0)) / 4 = 2.
        const std::size_t count = (attached->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i)
        {
            int passed = -1;
            std::memcpy(&passed, CMSG_DATA(attached) + i * sizeof(int), sizeof(int));
            // Only the first descriptor is kept; the rest are closed so they do not stay open
            // unowned in this process.
            if (i == 0)
                descriptor.Reset(passed);
            else
                ::close(passed);
        }
    }
    // When no descriptor came, the byte count is still returned and `descriptor` keeps what it
    // held.
    return received;
}

} // namespace fotorake
