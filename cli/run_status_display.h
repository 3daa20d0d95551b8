#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace fotorake
{

// A status line kept in place on a terminal, with one line per connection below it when asked.
class RunStatusDisplay
{
public:
    RunStatusDisplay(std::ostream& out, bool perConnection);

    // Draws the status line, which fits the terminal already, and the connections' lines cut to fit.
    void Draw(const std::string& status, const std::vector<std::string>& connections, std::size_t columns);
    // Removes what was drawn.
    void Clear();

private:
    void ToFirstLine();

    std::ostream& out_;
    bool perConnection_;
    int linesShown_ = 0;
};

} // namespace fotorake
