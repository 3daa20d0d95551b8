#pragma once

#include <cstring>

// The page body being scanned: edited in place, so its length shrinks as spans are cut out.
struct PageBuffer
{
    char* data = nullptr;
    int end = 0;

    // Removes [start, stop): the rest moves down and is terminated again.
    void Remove(int start, int stop)
    {
        if (stop <= start)
            return;
        std::memmove(data + start, data + stop, static_cast<std::size_t>(end - stop));
        end -= stop - start;
        data[end] = '\0';
    }
};
