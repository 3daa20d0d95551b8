#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fotorake
{

// The processes this test process has started and not yet reaped, read from /proc; zombies count.
inline int ChildProcessCount()
{
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error))
    {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // The parent's id is the second field after the command name, which may hold spaces.
        const auto close = line.rfind(')');
        int parent = 0;
        char state = 0;
        if (close != std::string::npos && std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 &&
            parent == getpid())
            ++count;
    }
    return count;
}

} // namespace fotorake
