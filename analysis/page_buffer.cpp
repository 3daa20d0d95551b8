/*
 * Cuts spans lazily, moving only the bytes since the previous cut; Finish compacts the rest once.
 */
#include "analysis/page_buffer.h"

#include <cstring>

namespace fotorake
{

void PageBuffer::Remove(int start, int stop)
{
    if (stop <= start)
        return;
    std::memmove(base_ + kept_, view_ + kept_, static_cast<std::size_t>(start - kept_));
    kept_ = start;
    // Remove(2,5) on 10 bytes leaves view_ at base_+3, so logical offset 2 reads byte 5.
    view_ += stop - start;
    end_ -= stop - start;
}

void PageBuffer::Finish()
{
    if (view_ == base_)
        return;
    std::memmove(base_ + kept_, view_ + kept_, static_cast<std::size_t>(end_ - kept_));
    base_[end_] = '\0';
    view_ = base_;
    kept_ = end_;
}

} // namespace fotorake
