// A stand-in for fotorake-scriptbox that speaks its protocol and misbehaves on request, so that the
// client can be tested against helpers that hang, crash or flood. The document says what to do:
//   "hang"      reads the request and never answers
//   "crash"     dies by a signal
//   "flood"     writes bytes without end
//   "oversize"  announces an answer larger than any a client accepts
//   "trailing"  answers, then writes bytes nobody asked for
//   otherwise   each line "tag|url|text|post" becomes an entry; a line "sleep N" waits N milliseconds
// With FAKE_SCRIPTBOX_UNFILTERED in its environment it greets as a helper whose kernel has no seccomp.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "analysis/scriptbox_protocol.h"
#include "platform/fd_io.h"

using namespace fotorake;

namespace
{
bool ReadExactly(std::string& buffer)
{
    return ReadFully(STDIN_FILENO, buffer.data(), buffer.size()).Complete();
}

bool WriteAll(const std::string& bytes)
{
    return WriteFully(STDOUT_FILENO, bytes);
}

ScriptboxAnswer EntriesFrom(const std::string& document)
{
    ScriptboxAnswer answer;
    std::istringstream lines(document);
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.rfind("sleep ", 0) == 0)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(line.c_str() + 6)));
            continue;
        }
        ScriptboxEntry entry;
        std::istringstream fields(line);
        std::getline(fields, entry.tag, '|');
        std::getline(fields, entry.url, '|');
        std::getline(fields, entry.text, '|');
        std::getline(fields, entry.postData);
        answer.entries.push_back(entry);
    }
    return answer;
}
} // namespace

int main()
{
    std::signal(SIGPIPE, SIG_IGN);
    const bool unfiltered = std::getenv("FAKE_SCRIPTBOX_UNFILTERED") != nullptr;
    if (!WriteAll(EncodeScriptboxHello(unfiltered ? std::uint32_t{kScriptboxUnfiltered} : 0)))
        return 1;
    for (;;)
    {
        std::string header(kScriptboxRequestHeaderSize, '\0');
        if (!ReadExactly(header))
            return 0;
        const auto request = DecodeScriptboxRequestHeader(header);
        if (!request)
            return 2;
        std::string markup(request->markupLength, '\0');
        std::string document(request->documentLength, '\0');
        if (!ReadExactly(markup) || !ReadExactly(document))
            return 2;
        if (document == "hang")
            for (;;)
                pause();
        if (document == "crash")
            std::abort();
        if (document == "flood")
            while (WriteAll(std::string(65536, 'x')))
            {
            }
        if (document == "oversize")
        {
            std::string frame = "FRS1";
            for (int shift = 0; shift < 32; shift += 8)
                frame.push_back(static_cast<char>(((kScriptboxMaxAnswerPayload + 1) >> shift) & 0xFF));
            WriteAll(frame);
            for (;;)
                pause();
        }
        std::string answer = EncodeScriptboxAnswer(EntriesFrom(document));
        if (document == "trailing")
            answer += "unasked";
        if (!WriteAll(answer))
            return 1;
    }
}
