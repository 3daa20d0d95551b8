#pragma once

#include <array>
#include <string>
#include <string_view>

namespace fotorake
{

// The external scripts a parser fetched last, as a ring of 32: a script shared by the pages of a site
// is fetched once per worker while it stays among the last 32. Empty content marks a script that was
// found unusable (an executable, or an empty body).
class ScriptCache
{
public:
    static constexpr int kSlots = 32;

    // The cached content of url (exact comparison), or nullptr.
    [[nodiscard]] const std::string* Find(std::string_view url) const;
    // Stores into the next slot, overwriting the oldest entry once all 32 are filled.
    void Store(std::string url, std::string content);

    [[nodiscard]] int Count() const { return count_; } // filled slots, at most 32
    [[nodiscard]] int Next() const { return next_; }   // the slot the next Store writes

private:
    struct Entry
    {
        std::string url;
        std::string content;
    };
    std::array<Entry, kSlots> entries_;
    int count_ = 0;
    int next_ = 0;
};

} // namespace fotorake
