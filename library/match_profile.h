#pragma once

namespace fotorake
{

struct PictureRecord;
struct ProfileRecord;

// The search's profile check of stored records. It applies the same limits as the transfer's check of a
// fetched file (engine/picture_profile_check.h) but sees only the record's kind code, which has no code for
// TIFF and holds nothing but pictures and movies: a record without a kind cannot be judged by type, so it
// passes, where the transfer would test a TIFF against its switch.
//
// 1 when the picture's stored facts pass the profile's limits and its switch for the picture's kind,
// else 0. A type code that names no kind passes without any test.
[[nodiscard]] int MatchProfile(const PictureRecord& picture, const ProfileRecord& profile);

} // namespace fotorake
