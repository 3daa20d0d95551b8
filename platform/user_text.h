#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fotorake
{

// The texts the core shows its user, in English. A message is made from one of these patterns, with
// "%1" to "%9" standing for the values put in; the CLI prints it as made, and a front end that translates
// finds the pattern again (MatchUserText), translates it and puts the values back.
namespace user_text
{
inline constexpr std::string_view kConnectTo = "Connect to %1";
inline constexpr std::string_view kStartDownload = "Start download <%1>";
inline constexpr std::string_view kResumeDownload = "Resume download <%1>";
inline constexpr std::string_view kDownloading = "Downloading <%1> %2";
inline constexpr std::string_view kWaiting = "Waiting...";
inline constexpr std::string_view kAnalysing = "Analysing %1";
inline constexpr std::string_view kMemoryLow = "Sorry, memory is low.";

inline constexpr std::string_view kNoLogFile = "Can't create the error log file. Do you want to continue?";
inline constexpr std::string_view kNoDownloadThread = "Can't create a download thread; perhaps memory is short.";
inline constexpr std::string_view kDownloadCompleted = "Download Completed.";
inline constexpr std::string_view kDownloadAborted = "Download Aborted.";
inline constexpr std::string_view kDownloadPaused = "Download Paused.";
inline constexpr std::string_view kDiskFullPaused = "Free disk space is below the limit, download Paused.";
inline constexpr std::string_view kPausedUnsaved = "Download Paused, but the paused state could not be saved: %1.";
inline constexpr std::string_view kDiskFullPausedUnsaved =
    "Free disk space is below the limit, download Paused, but the paused state could not be saved: %1.";
inline constexpr std::string_view kHarvestedNotSaved =
    "Can't save the list of stored picture addresses: %1. An update run fetches this run's pictures once more.";
inline constexpr std::string_view kHarvestedDamagedKept =
    "The list of stored picture addresses %1 is damaged: %2. It is kept as %3; this run takes no picture as "
    "stored before and writes a new list when it ends.";
inline constexpr std::string_view kHarvestedDamagedNotKept =
    "The list of stored picture addresses %1 is damaged: %2. It could not be set aside (%3); this run takes no "
    "picture as stored before and writes a new list when it ends.";
inline constexpr std::string_view kResumeQuestion =
    "This project was paused when it last ran.\r\nPress 'Yes' to resume it, or 'No' to restart it.";
inline constexpr std::string_view kCannotResume =
    "The paused run cannot be resumed: %1. The run begins again at its starting addresses.";
inline constexpr std::string_view kCrawlDelayCapped = "robots.txt of %1 asks for a Crawl-delay of %2 s; %3 s is kept.";
inline constexpr std::string_view kScriptsUnfiltered =
    "Page scripts run without the system-call filter: this kernel has no seccomp.";
inline constexpr std::string_view kNoScriptbox =
    "Can't start the script sandbox (%1); pages are analysed without their scripts.";
inline constexpr std::string_view kScriptboxStopped =
    "A script sandbox helper was stopped for a forbidden system call; its page is analysed without its scripts.";
inline constexpr std::string_view kDecodersUnfiltered =
    "Pictures are decoded without the system-call filter: this kernel has no seccomp.";
inline constexpr std::string_view kNoDecoder =
    "Can't start the picture decoder (%1); pictures get no thumbnails and are not shown.";
inline constexpr std::string_view kDecoderStopped =
    "A picture decoder was stopped for a forbidden system call; its picture could not be decoded.";

inline constexpr std::string_view kSaveProjectFailed = "Save project failed.";
inline constexpr std::string_view kPassword = "Password:";
inline constexpr std::string_view kConfirmPassword = "Confirm:";
inline constexpr std::string_view kPasswordsDiffer = "The passwords are not the same.";
inline constexpr std::string_view kPasswordNotSaved = "Writing the project file failed. Can't save the password.";
inline constexpr std::string_view kWrongPassword = "Invalid password.";
inline constexpr std::string_view kRemoveTaskQuestion = "Are you sure you want to remove this task and its pictures?";
inline constexpr std::string_view kProfileUsedByDefault =
    "Sorry, can't remove this profile: the project's default options use it.";
inline constexpr std::string_view kProfileUsedByTask = "Sorry, can't remove this profile: the task '%1' uses it.";
inline constexpr std::string_view kProfilePerhapsUsed = "Sorry, can't remove this profile: perhaps a task uses it.";

inline constexpr std::string_view kNoPicturesInTask = "There are no pictures in this task.";
inline constexpr std::string_view kDeletePicturesQuestion = "Are you sure you want to delete these pictures?";
inline constexpr std::string_view kMovePicturesQuestion = "Are you sure you want to move these pictures?";
inline constexpr std::string_view kDeletePictureQuestion = "Delete this picture?";
inline constexpr std::string_view kPicturesSaved = "%1 pictures and thumbnails saved.";
inline constexpr std::string_view kPicturesSavedAndMended =
    "%1 pictures and thumbnails saved. Files without records entered: %2. Records without files dropped: %3.";
inline constexpr std::string_view kThumbnailsRebuilt = "%1 thumbnails rebuilt.";
inline constexpr std::string_view kThumbnailsSaved = "%1 thumbnails saved.";
} // namespace user_text

// Every pattern above, for front ends and for the spelling check.
[[nodiscard]] std::span<const std::string_view> UserTextPatterns();

// The message `pattern` makes with `values` in the places of "%1", "%2", ...
[[nodiscard]] std::string UserText(std::string_view pattern, std::initializer_list<std::string_view> values);

struct UserTextMatch
{
    std::string_view pattern;
    std::vector<std::string> values; // values[0] is what stood for "%1"
};

// The pattern a message was made from and its values; nullopt for a text that no pattern makes. Where
// several patterns fit, the one with the most fixed text wins, so "Download Paused." is never taken for
// a value put into a shorter pattern.
[[nodiscard]] std::optional<UserTextMatch> MatchUserText(std::string_view text);

} // namespace fotorake
