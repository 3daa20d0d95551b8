#pragma once

#include <string>
#include <string_view>

enum class ReadResult
{
    Complete,   // the buffer is full
    EndOfInput, // the input ended before the first byte
    Truncated,  // the input ended part way
    Failed,
};

// Fills the whole buffer from the descriptor.
[[nodiscard]] ReadResult ReadExactly(int descriptor, std::string& buffer);
[[nodiscard]] bool WriteAll(int descriptor, std::string_view bytes);
