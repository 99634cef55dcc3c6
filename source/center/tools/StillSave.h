// The Qt-free steps of the main window's Save command for a still picture: which backup types the
// backup dialog offers, the still's file name from the picture's on-screen time text, whether the
// site wants JPEG, the watermark stamped into a saved file, and the watermark checker copied
// beside it.
#pragma once

#include "source/center/tools/backup/BackupDialogLink.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace still {

// The backup types the dialog offers (a bit set).
inline constexpr int kTypeStill = CBackupDialogLink::Offered(CBackupDialogLink::kStill);
inline constexpr int kTypeEncrypted = CBackupDialogLink::Offered(CBackupDialogLink::kEncrypted);
inline constexpr int kTypeAvi = CBackupDialogLink::Offered(CBackupDialogLink::kAvi);

// Where the played data comes from (the last field of the playback thread's play data).
inline constexpr int kSourceOwnStore = 1003;
inline constexpr int kSourceBackupDrive = 1004;
inline constexpr int kSourceRemote = 1005;
inline constexpr int kSourceLocalCache = 1006;

// The offered types for a selected cell or none, the source kind and the remote site's version
// text, compared as plain strings with the oldest version that takes a backup request
// (minVersion) and the newest that takes no AVI (aviVersion). 0: Save does nothing.
int OfferedBackupTypes(bool cellSelected, int sourceKind, std::string_view siteVersion,
                       std::string_view minVersion, std::string_view aviVersion);

// "YYYYMMDD-CC-hhmmssNN.bmp" (or ".jpg"): the date and time cut from the time text
// " YYYY/MM/DD-hh:mm:ss", the cell + 1 and the camera number. Empty when the text is shorter than
// that or a field holds anything but digits.
std::string StillFileName(std::string_view timeText, int cell, int camera, bool jpeg);

// The site's system file (SysInfo.dat) says JPEG when its byte 1180 is not zero; a file shorter
// than its 1215 bytes, or missing, says nothing (false).
inline constexpr size_t kSysInfoSize = 1215;
inline constexpr size_t kSysInfoJpegFlag = 1180;
bool SysInfoAsksJpeg(const std::filesystem::path& sysInfo);

// Stamps the saved picture file with the watermark: the file's bytes and the 16 mark bytes after
// them replace the file whole (a private temporary renamed over it). A BMP whose header gives the
// file's length has that length grown by the mark's 16 bytes before the mark is made, so the
// stamped file is as long as its header says. On any failure the file stays exactly as it was.
// Answers the truth: kStamped, kUnreadable when the file cannot be read, kNotStamped when it is
// empty, the mark cannot be made, or the new file cannot be written.
enum class StampResult { kStamped, kUnreadable, kNotStamped };
StampResult StampWatermarkFile(const std::filesystem::path& file);

// Copies the watermark checker program into folder unless a copy is already there.
enum class CheckerCopy { kCopied, kAlreadyThere, kNoSource, kFailed };
inline constexpr const char* kCheckerProgram = "Tildor.exe";
// Whether the program folder holds the checker to copy.
bool HasWatermarkChecker(const std::filesystem::path& programFolder);
CheckerCopy CopyWatermarkChecker(const std::filesystem::path& programFolder,
                                 const std::filesystem::path& folder);

} // namespace still
