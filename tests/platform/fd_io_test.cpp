#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <ostream>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fd_io.h"
#include "platform/file_descriptor.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

using namespace fotorake;

namespace
{
// What one system call of a scripted transfer gives back.
struct Step
{
    ssize_t moved;
    int error = 0;
};

struct TransferCase
{
    const char* name;
    std::size_t size;
    std::vector<Step> steps;
    bool waitSucceeds;
    IoEnd end;
    std::size_t bytes;
    std::vector<std::size_t> offsets; // the `done` each call was given

    friend void PrintTo(const TransferCase& c, std::ostream* out) { *out << c.name; }
};

class TransferFullyCases : public testing::TestWithParam<TransferCase>
{
};

TEST_P(TransferFullyCases, MovesEveryByteOrSaysWhyNot)
{
    const TransferCase& c = GetParam();
    std::size_t next = 0;
    std::vector<std::size_t> offsets;
    const IoResult result = TransferFully(
        c.size,
        [&](std::size_t done) -> ssize_t
        {
            offsets.push_back(done);
            if (next == c.steps.size())
                ADD_FAILURE() << "called after the script ended";
            const Step step = next < c.steps.size() ? c.steps[next++] : Step{-1, EIO};
            errno = step.error;
            return step.moved;
        },
        [&] { return c.waitSucceeds; });
    EXPECT_EQ(result.end, c.end);
    EXPECT_EQ(result.bytes, c.bytes);
    EXPECT_EQ(offsets, c.offsets);
}

INSTANTIATE_TEST_SUITE_P(
    FdIo, TransferFullyCases,
    testing::Values(TransferCase{"ShortCallsAddUp", 10, {{3}, {3}, {4}}, false, IoEnd::Complete, 10, {0, 3, 6}},
                    TransferCase{"InterruptedCallIsRepeated",
                                 6,
                                 {{2}, {-1, EINTR}, {-1, EINTR}, {4}},
                                 false,
                                 IoEnd::Complete,
                                 6,
                                 {0, 2, 2, 2}},
                    TransferCase{"InputEndingPartWay", 8, {{5}, {0}}, false, IoEnd::EndOfInput, 5, {0, 5}},
                    TransferCase{"ErrorAfterSomeBytes", 8, {{5}, {-1, EIO}}, false, IoEnd::Failed, 5, {0, 5}},
                    TransferCase{
                        "BlockedDescriptorWaitedFor", 4, {{1}, {-1, EAGAIN}, {3}}, true, IoEnd::Complete, 4, {0, 1, 1}},
                    TransferCase{"BlockedDescriptorGivenUp", 4, {{1}, {-1, EAGAIN}}, false, IoEnd::Failed, 1, {0, 1}},
                    TransferCase{"NothingAskedNothingCalled", 0, {}, false, IoEnd::Complete, 0, {}}),
    [](const testing::TestParamInfo<TransferCase>& param) { return param.param.name; });

std::atomic<int> signalsTaken{0};

void CountSignal(int)
{
    signalsTaken.fetch_add(1);
}

// Installs a handler without SA_RESTART, so that a blocked read or write really returns EINTR or a
// short count when the signal comes.
class InterruptingSignal
{
public:
    InterruptingSignal()
    {
        struct sigaction action
        {
        };
        action.sa_handler = CountSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGUSR1, &action, &previous_);
    }
    ~InterruptingSignal() { sigaction(SIGUSR1, &previous_, nullptr); }
    InterruptingSignal(const InterruptingSignal&) = delete;
    InterruptingSignal& operator=(const InterruptingSignal&) = delete;

private:
    struct sigaction previous_
    {
    };
};

// Sends signals to a thread until it has taken `count` more of them or is no longer busy.
void Interrupt(pthread_t thread, int count, const std::atomic<bool>& busy)
{
    const int target = signalsTaken.load() + count;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            if (!busy)
                return true;
            pthread_kill(thread, SIGUSR1);
            return signalsTaken.load() >= target;
        }));
}

std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

struct Pipe
{
    Pipe()
    {
        int ends[2];
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        readEnd.Reset(ends[0]);
        writeEnd.Reset(ends[1]);
    }
    FileDescriptor readEnd;
    FileDescriptor writeEnd;
};
} // namespace

TEST(FdIo, ReadFullyGathersPiecesAcrossSignals)
{
    const InterruptingSignal handler;
    Pipe pipe;
    const std::string sent = Pattern(3000);
    std::string received(sent.size(), '\0');
    IoResult result;
    std::atomic<bool> reading{true};
    const int signalsBefore = signalsTaken.load();
    std::thread reader(
        [&]
        {
            result = ReadFully(pipe.readEnd.Get(), received.data(), received.size());
            reading = false;
        });
    Interrupt(reader.native_handle(), 3, reading);
    for (std::size_t at = 0; at < sent.size(); at += 1000)
    {
        ASSERT_TRUE(WriteFully(pipe.writeEnd.Get(), sent.data() + at, 1000));
        Interrupt(reader.native_handle(), 1, reading);
    }
    reader.join();
    EXPECT_GE(signalsTaken.load() - signalsBefore, 3);
    EXPECT_TRUE(result.Complete());
    EXPECT_EQ(received, sent);
}

TEST(FdIo, WriteFullyFinishesShortWritesCutBySignals)
{
    const InterruptingSignal handler;
    Pipe pipe;
    // Far more than a pipe holds: the write blocks, and each signal cuts it short.
    const std::string sent = Pattern(1 << 20);
    bool written = false;
    std::atomic<bool> writing{true};
    const int signalsBefore = signalsTaken.load();
    std::thread writer(
        [&]
        {
            written = WriteFully(pipe.writeEnd.Get(), sent);
            writing = false;
        });
    std::string received;
    char buffer[16384];
    while (received.size() < sent.size())
    {
        Interrupt(writer.native_handle(), 1, writing);
        const IoResult got =
            ReadFully(pipe.readEnd.Get(), buffer, std::min(sizeof buffer, sent.size() - received.size()));
        ASSERT_NE(got.end, IoEnd::Failed);
        received.append(buffer, got.bytes);
    }
    writer.join();
    EXPECT_GT(signalsTaken.load() - signalsBefore, 10);
    EXPECT_TRUE(written);
    EXPECT_EQ(received, sent);
}

TEST(FdIo, ReadFullyStopsAtEndOfInputWithWhatCame)
{
    Pipe pipe;
    ASSERT_TRUE(WriteFully(pipe.writeEnd.Get(), "abc"));
    ASSERT_TRUE(pipe.writeEnd.Close());
    char buffer[8];
    const IoResult got = ReadFully(pipe.readEnd.Get(), buffer, sizeof buffer);
    EXPECT_EQ(got.end, IoEnd::EndOfInput);
    EXPECT_EQ(std::string(buffer, got.bytes), "abc");
}

TEST(FdIo, PositionedReadsAndWritesLeaveTheFilePositionAlone)
{
    const TempDir dir;
    const FileDescriptor file(::open((dir.Path() / "f").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(file.IsOpen());
    ASSERT_TRUE(WriteFullyAt(file.Get(), 4, "wxyz", 4));
    EXPECT_EQ(::lseek(file.Get(), 0, SEEK_CUR), 0);
    char buffer[6] = {};
    const IoResult tail = ReadFullyAt(file.Get(), 5, buffer, sizeof buffer);
    EXPECT_EQ(tail.end, IoEnd::EndOfInput);
    EXPECT_EQ(std::string(buffer, tail.bytes), "xyz");
    const IoResult whole = ReadFullyAt(file.Get(), 0, buffer, 4);
    EXPECT_TRUE(whole.Complete());
    EXPECT_EQ(std::string(buffer, 4), std::string(4, '\0'));
}

TEST(FdIo, ErrorsAreReportedNotRetried)
{
    char buffer[4];
    EXPECT_EQ(ReadFully(-1, buffer, sizeof buffer).end, IoEnd::Failed);
    EXPECT_FALSE(WriteFully(-1, "x"));
}
