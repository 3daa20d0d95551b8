/*
 * Holds the words that are still unclaimed. Each Take method searches the whole list, not just its
 * front, so flags and positionals may come in any order; it removes whatever it matches and
 * returns it. Leftover then joins the recorded errors with every word nobody took. ParseInteger
 * accepts a number only when it fills the whole text.
 */
#include "cli/args.h"

#include <charconv>

namespace fotorake
{

bool Args::TakeFlag(const std::string& name)
{
    for (auto it = words_.begin(); it != words_.end(); ++it)
    {
        if (*it == name)
        {
            words_.erase(it);
            return true;
        }
    }
    return false;
}

std::optional<std::string> Args::TakeValue(const std::string& name)
{
    const std::string prefix = name + "=";
    for (auto it = words_.begin(); it != words_.end(); ++it)
    {
        // rfind(prefix, 0) == 0 tests whether the word starts with the prefix. The "--name=VALUE"
        // form is checked before the bare "--name".
        if (it->rfind(prefix, 0) == 0)
        {
            std::string value = it->substr(prefix.size());
            words_.erase(it);
            return value;
        }
        if (*it == name)
        {
            // A bare flag in last place records an error and is removed, so Leftover does not also
            // report it as unexpected.
            if (it + 1 == words_.end())
            {
                errors_.push_back(name + " needs a value");
                words_.erase(it);
                return std::nullopt;
            }
            std::string value = *(it + 1);
            words_.erase(it, it + 2);
            return value;
        }
    }
    return std::nullopt;
}

std::vector<std::string> Args::TakeValues(const std::string& name)
{
    std::vector<std::string> values;
    // Takes values until none are left, so "--a 1 --a=2" gives {"1", "2"}.
    while (auto value = TakeValue(name))
        values.push_back(std::move(*value));
    return values;
}

std::optional<std::string> Args::TakePositional()
{
    for (auto it = words_.begin(); it != words_.end(); ++it)
    {
        // The word right after "--" is positional even if it starts with "--". The "--" itself
        // stays in the list, and Leftover skips it; each later call finds it again and takes the
        // next word.
        if (*it == "--")
        {
            if (it + 1 == words_.end())
                return std::nullopt;
            std::string value = *(it + 1);
            words_.erase(it + 1);
            return value;
        }
        // A word shorter than 2 characters (such as "-") or one not starting with "--" is
        // positional. A flag-like word is stepped over, not taken.
        if (it->size() < 2 || it->rfind("--", 0) != 0)
        {
            std::string value = *it;
            words_.erase(it);
            return value;
        }
    }
    return std::nullopt;
}

std::vector<std::string> Args::TakeAllPositionals()
{
    std::vector<std::string> values;
    while (auto value = TakePositional())
        values.push_back(std::move(*value));
    return values;
}

std::string Args::Leftover() const
{
    std::string text;
    for (const auto& error : errors_)
        text += (text.empty() ? "" : "; ") + error;
    for (const auto& word : words_)
    {
        if (word == "--")
            continue;
        text += (text.empty() ? "unexpected argument: " : "; unexpected argument: ") + word;
    }
    return text;
}

std::optional<std::int64_t> ParseInteger(const std::string& text)
{
    std::int64_t value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars rejects a leading '+', so one is skipped here; "+" alone then fails as an empty
    // range. A '-' is left to from_chars, and trailing text such as "12x" fails the end check.
    if (first != last && *first == '+')
        ++first;
    auto [end, error] = std::from_chars(first, last, value);
    if (text.empty() || error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

} // namespace fotorake
