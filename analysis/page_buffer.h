#pragma once

namespace fotorake
{

// The page body being scanned, edited in place: spans cut out of it shorten it. A cut does not move the
// rest of the page at once: the bytes between the previous cut and this one are moved down, and the
// rest is read where it lies, so cutting many elements costs one pass over the page instead of one move
// of the rest per element. Offsets are logical (as if every cut had moved the rest down); they may be
// read from the last cut onwards.
class PageBuffer
{
public:
    void Reset(char* buffer, int length)
    {
        base_ = view_ = buffer;
        end_ = length;
        kept_ = 0;
    }

    // The page at logical offsets from the last cut (or 0) to End().
    [[nodiscard]] const char* Data() const { return view_; }
    [[nodiscard]] int End() const { return end_; }
    // The byte before pos, or NUL at the start of the page.
    [[nodiscard]] char Before(int pos) const
    {
        if (pos <= 0)
            return '\0';
        return pos - 1 >= kept_ ? view_[pos - 1] : base_[pos - 1];
    }

    // Removes [start, stop); start is not before the last cut.
    void Remove(int start, int stop);
    // Moves every byte to its final place and terminates the page when it was shortened.
    void Finish();

private:
    char* base_ = nullptr; // the buffer; [0, kept_) holds the page up to the last cut
    char* view_ = nullptr; // logical offsets from kept_ on are read at view_ + offset
    int end_ = 0;
    int kept_ = 0;
};

} // namespace fotorake
