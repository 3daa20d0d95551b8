#pragma once

struct _PictureInfo;
struct _ProfileInfo;

// 1 when the picture's stored facts pass the profile's limits and its switch for the picture's kind,
// else 0. A type code that names no kind passes without any test.
[[nodiscard]] int MatchProfile(const _PictureInfo& picture, const _ProfileInfo& profile);
