#pragma once

#include <vector>

#include "cli/cli_context.h"
#include "model/picture_record.h"

namespace fotorake
{

// Prints pictures one a line under a header (times as local "%Y-%m-%d %H:%M", the type by its name), or
// with --format json as an array of objects with the record's field names.
void PrintPictures(const CliContext& context, const std::vector<PictureRecord>& pictures);

} // namespace fotorake
