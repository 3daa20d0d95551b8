#pragma once

#include "platform/progress.h"

namespace fotorake
{

// Progress of the database maintenance commands: besides the count of items done, each item is told
// as kept ("Finished:") or dropped ("Removed:"). Cancel only raises the flag that the loops test.
class MaintenanceProgress : public Progress
{
public:
    enum class Item
    {
        Finished,
        Removed,
    };
    virtual void ItemDone(Item item) = 0;
};

} // namespace fotorake
