/*
 * Turns a drive letter into a disc write and a disc result into words for the operator.
 * WriteDriveToDisc uses IsDiscDrive as its gate and hands back a DiscResult, which the text
 * functions take later, so the write itself shows nothing. The functions share no state.
 */
#include "source/center/tools/backup/DiscBackup.h"

#include "platform/base/Clock.h"
#include "platform/base/DriveMap.h"
#include "platform/strings/ResString.h"

#include <cctype>
#include <chrono>
#include <ctime>

namespace backup {

using plat::disc::DiscResult;

bool IsDiscDrive(char letter) {
    return plat::GetDriveKind(letter) == plat::DriveKind::CdRom;
}

DiscResult WriteDriveToDisc(char letter) {
    // kOk here means only that there was nothing to burn, so CSiteBackupThread::Backup can pass
    // its target letter unchecked.
    if (!IsDiscDrive(letter))
        return DiscResult::kOk;
    const time_t now = std::chrono::system_clock::to_time_t(plat::Now());
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm counts years from 1900 and months from 0: March 2024 is held as 124 and 2 and passed as
    // 2024 and 3.
    return plat::disc::WriteFolder(
        plat::disc::DiscDevice(letter), plat::DriveFolder(letter),
        plat::disc::BackupVolumeId(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min));
}

std::string FormatQuestionText(char letter) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    return std::string("Formatting erases everything on the disc in drive ") + upper +
           ":.\nDo you want to format it?";
}

std::string DiscToolFailureText(DiscResult result) {
    return result == DiscResult::kOk ? std::string() : LoadResString(IDS_INSERT_CD);
}

std::string DiscWriteFailureText(DiscResult result) {
    switch (result) {
    case DiscResult::kOk:
        return {};
    case DiscResult::kTooBig:
        return LoadResString(IDS_COPY_ERROR) + LoadResString(IDS_NO_FREE_SPACE);
    case DiscResult::kNoDrive:
    case DiscResult::kNoDisc:
    case DiscResult::kNotBlank:
    case DiscResult::kNotErasable:
        return LoadResString(IDS_COPY_ERROR) + LoadResString(IDS_INSERT_CD);
    // These two say nothing about the disc or its room, so they get the bare copy error.
    case DiscResult::kNoSource:
    case DiscResult::kFailed:
        break;
    }
    return LoadResString(IDS_COPY_ERROR);
}

std::string ServerDiscKeptText(uintptr_t letter, intptr_t why) {
    // The range test must come first: isalpha is undefined for large values, and 0x141 cut to a
    // char would pass as 'A'.
    if (letter > 0x7F || !std::isalpha(static_cast<int>(letter)))
        return {};
    std::string reason;
    // The server's own codes are matched before the DiscResult range; kOk or an unknown value gets
    // the kFailed reason.
    if (why == kServerDiscNotWhole)
        reason = "it did not arrive whole";
    else if (why == kServerDiscServerEnded)
        reason = "the backup server ended before writing it";
    else if (why > static_cast<intptr_t>(DiscResult::kOk) &&
             why <= static_cast<intptr_t>(DiscResult::kFailed))
        reason = plat::disc::DiscResultReason(static_cast<DiscResult>(why));
    else
        reason = plat::disc::DiscResultReason(DiscResult::kFailed);
    const char drive = static_cast<char>(std::toupper(static_cast<int>(letter)));
    // The drive's folder is where a person on this station finds it.
    return std::string("The backup received into drive ") + drive +
           ": was not written to the disc: " + reason + ".\nIt stays in " +
           plat::DriveFolder(drive).string() + ".";
}

} // namespace backup
