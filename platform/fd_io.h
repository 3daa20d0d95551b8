#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <sys/types.h>

namespace fotorake
{

// Reads and writes that move every byte asked for: a call cut short by a signal is repeated, a short
// read or write carries on from where it stopped. Only the end of the input or a real error stops them.

enum class IoEnd
{
    Complete,   // every byte asked for was moved
    EndOfInput, // the input ended first (or a write moved nothing)
    Failed,     // an error other than an interrupted call; errno tells which
};

struct IoResult
{
    std::size_t bytes = 0; // moved before the end
    IoEnd end = IoEnd::Failed;

    [[nodiscard]] bool Complete() const { return end == IoEnd::Complete; }
};

// One read or write system call that continues at `done` bytes into the transfer: the bytes it moved,
// 0 at the end of the input, -1 with errno on an error.
using IoCall = std::function<ssize_t(std::size_t done)>;
// Called when a non-blocking descriptor would block: true once it is ready again, false to give up.
using WaitReady = std::function<bool()>;

// The loop behind the functions below, for callers with a call of their own (send, recv).
[[nodiscard]] IoResult TransferFully(std::size_t size, const IoCall& call, const WaitReady& whenBlocked = {});

[[nodiscard]] IoResult ReadFully(int fd, void* into, std::size_t size);
[[nodiscard]] IoResult ReadFullyAt(int fd, std::uint64_t offset, void* into, std::size_t size);
// True when every byte was written.
[[nodiscard]] bool WriteFully(int fd, const void* data, std::size_t size);
[[nodiscard]] bool WriteFully(int fd, std::string_view bytes);
[[nodiscard]] bool WriteFullyAt(int fd, std::uint64_t offset, const void* data, std::size_t size);

} // namespace fotorake
