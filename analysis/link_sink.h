#pragma once

#include <vector>

#include "platform/link_record.h"

namespace fotorake
{

// Where page analysis offers the links it finds, one at a time and in the order found. During a run the
// link store takes them; the record may be changed by the taker (its URL normalised) and its verdict is
// not needed by the analysis.
class LinkSink
{
public:
    virtual ~LinkSink() = default;
    virtual void AddLink(LinkRecord& link) = 0;
};

// Keeps every offered link, for callers that want the list rather than a live store.
class LinkList : public LinkSink
{
public:
    void AddLink(LinkRecord& link) override { links.push_back(link); }

    std::vector<LinkRecord> links;
};

} // namespace fotorake
