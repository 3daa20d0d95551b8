#pragma once

#include "platform/progress.h"

namespace fotorake
{

// Shown while a paused run's queue is read back: the total comes with Begin, every link is reported as
// queued or refused by the current scope rules, and Cancel stops the load.
class PauseLoadProgress : public Progress
{
public:
    virtual void LinkRestored(bool queued) = 0;
};

} // namespace fotorake
