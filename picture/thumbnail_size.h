#pragma once

namespace fotorake
{

struct PictureSize
{
    int width = 0;
    int height = 0;
    friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// The size of a picture's thumbnail within maxWidth x maxHeight: pictures are shrunk keeping their
// proportions (the limiting side gets the full limit, the other is truncated, at least 1) and never
// enlarged.
[[nodiscard]] PictureSize ThumbnailSize(int width, int height, int maxWidth, int maxHeight);

} // namespace fotorake
