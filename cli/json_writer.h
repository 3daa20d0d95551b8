#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace fotorake
{

// A small writer of JSON text for the --format json listings: objects and arrays built in order.
class JsonWriter
{
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    JsonWriter& Key(std::string_view key);
    JsonWriter& String(std::string_view value);
    JsonWriter& Number(std::int64_t value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();

    template <typename T> JsonWriter& Field(std::string_view key, const T& value)
    {
        Key(key);
        if constexpr (std::is_same_v<T, bool>)
            return Bool(value);
        else if constexpr (std::is_integral_v<T>)
            return Number(static_cast<std::int64_t>(value));
        else
            return String(value);
    }

    [[nodiscard]] const std::string& Text() const { return text_; }

private:
    void Separate();

    std::string text_;
    bool needComma_ = false;
};

// The JSON form of a string, quotes included. Bytes that are not valid UTF-8 become U+FFFD so the
// output always parses.
[[nodiscard]] std::string JsonQuote(std::string_view text);

} // namespace fotorake
