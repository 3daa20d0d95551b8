#include "cli/listing.h"

std::string ListingCell(std::string_view value)
{
    std::string cell(value);
    for (char& c : cell)
    {
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    }
    return cell;
}
