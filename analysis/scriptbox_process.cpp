/*
 * Speaks the sandbox protocol with one helper process. Start spawns the helper and waits for its
 * greeting, whose flags say whether a system-call filter is active. Analyse sends one document
 * with its budget. ReceiveAnswer then serves fetch rounds through the caller's handler until the
 * final answer arrives. Any failure to send, receive or decode ends the exchange with the helper
 * killed.
 */
#include "analysis/scriptbox_process.h"

namespace fotorake
{

std::unique_ptr<ScriptboxProcess> ScriptboxProcess::Start(const std::filesystem::path& program,
                                                          std::chrono::milliseconds timeout, std::string& error)
{
    auto helper = HelperProcess::Spawn(program, error);
    if (helper == nullptr)
        return nullptr;
    std::unique_ptr<ScriptboxProcess> process(new ScriptboxProcess(std::move(helper)));
    // The greeting has a fixed size. A receive that misses the timeout and a greeting that fails
    // to decode are handled the same way.
    std::string hello(kScriptboxHelloSize, '\0');
    const auto flags = process->Receive(hello, std::chrono::steady_clock::now() + timeout) ? DecodeScriptboxHello(hello)
                                                                                           : std::nullopt;
    if (!flags)
    {
        error = program.string() + ": no greeting from the helper";
        return nullptr;
    }
    // filtered_ is true only when the greeting lacks the kScriptboxUnfiltered bit.
    process->filtered_ = (*flags & kScriptboxUnfiltered) == 0;
    return process;
}

ScriptboxProcess::~ScriptboxProcess() = default;

std::optional<ScriptboxAnswer> ScriptboxProcess::Analyse(std::string_view document, std::chrono::milliseconds budget,
                                                         std::chrono::milliseconds wait,
                                                         const ScriptboxDocumentOptions& options)
{
    // The deadline is taken before the checks, so the wait bounds the whole exchange of sending
    // and receiving.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    if (!helper_->Running() || document.size() > kScriptboxMaxDocument)
        return std::nullopt;
    std::optional<ScriptboxAnswer> answer;
    if (Send(EncodeScriptboxRequest(document, static_cast<std::uint32_t>(budget.count()), options.maxFetches,
                                    options.scrollRounds, options.markup),
             deadline))
        answer = ReceiveAnswer(deadline, options);
    // Any missing answer kills the helper, since it may be mid-message and out of step for the
    // next document.
    if (!answer)
        helper_->Kill();
    return answer;
}

std::optional<ScriptboxAnswer> ScriptboxProcess::ReceiveAnswer(Deadline deadline,
                                                               const ScriptboxDocumentOptions& options)
{
    // The count falls across rounds. With maxFetches 32, rounds of 20 and 10 leave 2, and a third
    // round of 3 requests ends the exchange.
    std::uint32_t fetchesLeft = options.maxFetches;
    for (;;)
    {
        std::string header(kScriptboxAnswerHeaderSize, '\0');
        if (!Receive(header, deadline))
            return std::nullopt;
        // The final-answer header is tried first. A header that matches neither kind fails below,
        // because its length is empty.
        if (const auto length = DecodeScriptboxAnswerHeader(header))
        {
            std::string payload(*length, '\0');
            if (!Receive(payload, deadline))
                return std::nullopt;
            return DecodeScriptboxAnswerPayload(payload);
        }
        // Fetch payloads longer than kScriptboxMaxFetchRequestPayload are refused at the header.
        const auto length = DecodeScriptboxFetchHeader(header, kScriptboxMaxFetchRequestPayload);
        std::string payload(length.value_or(0), '\0');
        if (!length || !Receive(payload, deadline))
            return std::nullopt;
        const auto requests = DecodeScriptboxFetchRequestPayload(payload);
        // The helper counts its fetches too: one that asks past its allowance is out of step.
        if (!requests || requests->empty() || requests->size() > fetchesLeft)
            return std::nullopt;
        fetchesLeft -= static_cast<std::uint32_t>(requests->size());
        const auto asked = std::chrono::steady_clock::now();
        std::vector<ScriptboxFetchAnswer> answers =
            options.fetch ? options.fetch(*requests) : std::vector<ScriptboxFetchAnswer>();
        // The helper always gets one answer per request, whatever the handler returned, and each
        // body is cut to the protocol's ceiling.
        answers.resize(requests->size());
        for (ScriptboxFetchAnswer& answer : answers)
        {
            if (answer.body.size() > kScriptboxMaxFetchBody)
                answer.body.resize(kScriptboxMaxFetchBody);
        }
        // The helper's clock stands still while the fetches are made; so does this wait's.
        const auto fetched = std::chrono::steady_clock::now();
        if (!Send(EncodeScriptboxFetchAnswers(answers), deadline + (fetched - asked)))
            return std::nullopt;
        // The deadline moves by the fetch time. If fetches take 1500 ms, a deadline 5000 ms away
        // ends up 6500 ms away, and the send above already used that later time.
        deadline += fetched - asked;
    }
}

bool ScriptboxProcess::Ready()
{
    // An idle helper says nothing; readable data or a hang-up means it died or broke step.
    return helper_->Idle();
}

} // namespace fotorake
