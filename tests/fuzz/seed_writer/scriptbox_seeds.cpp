#include <filesystem>
#include <string>

#include "analysis/scriptbox_protocol.h"
#include "tests/fuzz/seed_writer/seed_files.h"

namespace fotorake
{

// fuzz_scriptbox_answer reads its whole input as an answer's, a fetch's and a fetched frame's payload and
// its first bytes as frame headers: payloads as helper and client encode them, and whole frames, cover
// them all.
bool WriteScriptboxAnswerSeeds(const std::filesystem::path& folder)
{
    const ScriptboxAnswer empty;
    ScriptboxAnswer links;
    links.entries = {{"A", "http://www.example.org/next.html", "", ""},
                     {"IMG", "http://www.example.org/a.jpg", "A sunset", "", true},
                     {"FORM", "http://www.example.org/search.cgi", "", "q=cats&page=2"}};
    ScriptboxAnswer stopped = links;
    stopped.flags = kScriptboxBudgetExceeded | kScriptboxTruncated;
    bool written = true;
    const auto write = [&](const char* name, const std::string& bytes)
    { written = WriteSeedFile(folder / name, bytes) && written; };
    write("payload-empty", EncodeScriptboxAnswer(empty).substr(kScriptboxAnswerHeaderSize));
    write("payload-links", EncodeScriptboxAnswer(links).substr(kScriptboxAnswerHeaderSize));
    write("payload-stopped", EncodeScriptboxAnswer(stopped).substr(kScriptboxAnswerHeaderSize));
    const std::string whole = EncodeScriptboxAnswer(links).substr(kScriptboxAnswerHeaderSize);
    write("payload-cut", whole.substr(0, whole.size() - 3)); // cut inside its last length field
    write("frame-answer", EncodeScriptboxAnswer(links));
    write("frame-request", EncodeScriptboxRequest("<a href=\"x.html\">x</a>", 3000, 32, 10));
    write("frame-request-in-page",
          EncodeScriptboxRequest("<script>document.getElementById('g')</script>", 3000, 32, 10, "<div id=g></div>"));
    const std::string fetch = EncodeScriptboxFetchRequests({{"GET", "api/pictures.json"}, {"HEAD", "/p.jpg"}});
    write("payload-fetch", fetch.substr(kScriptboxFetchHeaderSize));
    write("frame-fetch", fetch);
    write("payload-fetched",
          EncodeScriptboxFetchAnswers(
              {{200, "application/json", R"({"pictures": ["a.jpg"]})"}, {0, "", ""}, {200, "image/jpeg", ""}})
              .substr(kScriptboxFetchHeaderSize));
    return written;
}

} // namespace fotorake
