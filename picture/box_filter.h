#pragma once

#include "picture/bgra_bitmap.h"

// Resizes with a two-pass box filter: each target pixel is the average of the source pixels whose
// centres fall within it (the kernel is 1 within half a target pixel and 0 beyond), first along rows,
// then along columns. Every channel, the fourth byte included, is averaged.
void BoxResize(const BgraBitmap& source, int width, int height, BgraBitmap& target);
