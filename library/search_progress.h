#pragma once

#include "platform/progress.h"

namespace fotorake
{

// Progress of a picture search: besides the count of pictures looked at, each is told as matching
// ("March:") or not ("No march:"). Cancel only raises the flag that the search tests between pictures.
class SearchProgress : public Progress
{
public:
    virtual void PictureTested(bool matched) = 0;
};

} // namespace fotorake
