// Backups on disc. A CD-ROM drive letter stands for a folder that holds what its disc is to hold:
// a still or a backup is saved there first, then the whole folder is written to the blank disc in
// the letter's burner as one image. A write that fails leaves the folder as it was, so the files
// can go to another disc. Here too: the operator's words for a failed disc tool or write.
#pragma once

#include "platform/disc/DiscDrive.h"

#include <cstdint>
#include <string>

namespace backup {

inline constexpr uint32_t IDS_COPY_ERROR = 63055;
inline constexpr uint32_t IDS_NO_FREE_SPACE = 63057;
inline constexpr uint32_t IDS_INSERT_CD = 63069;

// Posted by this station's backup server when a backup it received into a CD-ROM drive's folder
// stays there instead of going to the disc: wParam the drive letter, lParam why (one of the two
// below, or the disc's plat::disc::DiscResult).
inline constexpr uint32_t WM_SERVER_BACKUP_DISC_KEPT = 8731;
inline constexpr intptr_t kServerDiscNotWhole = 100;    // something of the backup was cut off
inline constexpr intptr_t kServerDiscServerEnded = 101; // the server ended before the write

// True when the letter is a CD-ROM drive of the drive map.
bool IsDiscDrive(char letter);

// Writes the folder of a CD-ROM drive letter to the disc in its burner, the volume named after
// the station's time; kOk at once for a letter of any other kind.
plat::disc::DiscResult WriteDriveToDisc(char letter);

// The question Format asks before it erases the disc in the drive's burner.
std::string FormatQuestionText(char letter);

// What the operator is told when formatting or ejecting failed: "Please insert CD or install
// Roxio software"; empty for kOk.
std::string DiscToolFailureText(plat::disc::DiscResult result);
// What the operator is told when a backup could not be written to the disc: "Copy error!" and
// why (no usable disc, or not enough room on it); empty for kOk.
std::string DiscWriteFailureText(plat::disc::DiscResult result);

// What the operator is told of such a backup: that it is not on the disc, why, and that it
// stays in the drive's folder; empty for a wParam that is no drive letter.
std::string ServerDiscKeptText(uintptr_t letter, intptr_t why);

} // namespace backup
