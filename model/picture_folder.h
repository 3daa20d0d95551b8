#pragma once

#include <filesystem>
#include <string_view>

namespace fotorake
{

// The picture folder of a project file: beside it, named like it with ".files" in place of its
// extension ("/pics/Project0001.FRP" has "/pics/Project0001.files/"), with a trailing separator. Empty
// for an empty path.
[[nodiscard]] std::filesystem::path PictureFolderFor(const std::filesystem::path& projectFile);

// What the picture folder holds besides the pictures.
inline constexpr std::string_view kPictureDatabaseFile = "FotoInfo.dat";
inline constexpr std::string_view kThumbnailStoreFile = "Thumbnail.dat";
inline constexpr std::string_view kPictureDatabaseTemporary = "FotoInfo.tmp";
inline constexpr std::string_view kThumbnailStoreTemporary = "Thumbnail.tmp";
inline constexpr std::string_view kPictureDatabaseBackup = "FotoInfo.bak";
inline constexpr std::string_view kErrorLogFile = "Project.log";
inline constexpr std::string_view kPauseVisitedFile = "Pause.m01";
inline constexpr std::string_view kPauseQueueFile = "Pause.m02";
// The whole addresses of queued links that the queue file cuts; ours.
inline constexpr std::string_view kPauseLongFieldsFile = "Pause.m03";
// Ours: the previews a run held back for their originals.
inline constexpr std::string_view kPauseHeldPreviewsFile = "Pause.m04";
inline constexpr std::string_view kReportFile = "Report.htm";

} // namespace fotorake
