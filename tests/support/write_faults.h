#pragma once

#include <cstddef>

#include "platform/durable_file.h"

namespace fotorake
{

// Fails exactly the n-th write of a DurableFile, so a test can run a store's save for n = 1..N.
class FailNthWrite final : public WriteFaults
{
public:
    explicit FailNthWrite(std::size_t n) : n_(n) {}
    bool FailWrite(std::size_t writeNumber) override { return writeNumber == n_; }

private:
    std::size_t n_;
};

// Counts the writes of a DurableFile without failing any, to learn N.
class CountWrites final : public WriteFaults
{
public:
    bool FailWrite(std::size_t writeNumber) override
    {
        count = writeNumber;
        return false;
    }
    std::size_t count = 0;
};

} // namespace fotorake
