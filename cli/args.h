#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fotorake
{

// The arguments of one command, taken flag by flag. Whatever no one took is an error the command
// reports with Leftover(), so a mistyped flag never passes silently.
class Args
{
public:
    explicit Args(std::vector<std::string> words) : words_(std::move(words)) {}

    // Removes "--name" and returns whether it was there.
    [[nodiscard]] bool TakeFlag(const std::string& name);
    // Removes "--name VALUE" or "--name=VALUE" and returns VALUE. A flag without its value is a usage
    // error: it is recorded and reported by Leftover().
    [[nodiscard]] std::optional<std::string> TakeValue(const std::string& name);
    // Every value of a repeatable flag, in order.
    [[nodiscard]] std::vector<std::string> TakeValues(const std::string& name);
    // The next word that does not start with "--", or nullopt.
    [[nodiscard]] std::optional<std::string> TakePositional();
    [[nodiscard]] std::vector<std::string> TakeAllPositionals();

    // A description of what is left over or malformed, empty when everything was taken.
    [[nodiscard]] std::string Leftover() const;

private:
    std::vector<std::string> words_;
    std::vector<std::string> errors_;
};

// Decimal integer with optional sign, the whole text; nullopt otherwise.
[[nodiscard]] std::optional<std::int64_t> ParseInteger(const std::string& text);

} // namespace fotorake
