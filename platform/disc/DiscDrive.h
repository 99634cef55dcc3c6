// The disc drives of the station: a drive letter of the CD-ROM kind stands for a folder (the drive
// map), and its burner writes that folder to the disc as an ISO 9660 image (with Rock Ridge and
// Joliet names, so both Linux and Windows readers see the files' own names). Blanking and ejecting
// go to the same burner. Every call grabs the drive, does its work and releases it; the calls
// wait for the drive and may take minutes, so a window runs them off its thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace plat::disc {

enum class DiscResult : uint8_t {
    kOk,
    kNoDrive,     // the burner cannot be opened (missing, busy, no permission)
    kNoDisc,      // no disc in the drive, or one the drive cannot use
    kNotBlank,    // the disc holds data: it must be blanked before an image is written
    kNotErasable, // the disc holds data and cannot be blanked (a closed CD-R)
    kTooBig,      // the image is larger than the room on the disc
    kNoSource,    // the folder to write cannot be read
    kFailed,      // the drive reported a failed write or blank
};

// The burner of a drive letter: the string value <letter> of the settings key
// HKEY_LOCAL_MACHINE\SOFTWARE\ZER4\DiscDevices, a device ("/dev/sr1") or libburn's pseudo-drive
// on a file ("stdio:/path/disc.iso"); "/dev/sr0" when the letter has none. Empty for a letter
// that is not A-Z.
std::string DiscDevice(char letter);
bool SetDiscDevice(char letter, const std::string& device);

// Makes the disc blank: a rewritable disc with data is erased (the fast way: its table of
// contents), a disc that is overwritten in place loses its image's volume descriptors. A blank
// disc is left as it is.
DiscResult BlankDisc(const std::string& device);

// Opens the drive's tray (a pseudo-drive has none: only its release happens).
DiscResult EjectDisc(const std::string& device);

// Writes the folder's files and subfolders as one ISO 9660 image onto a blank disc and closes the
// disc. A disc with data is refused (kNotBlank or kNotErasable) and stays as it was; the folder is
// only read.
DiscResult WriteFolder(const std::string& device, const std::filesystem::path& folder,
                       const std::string& volumeId);

// Why a disc tool failed, in the operator's words ("no usable disc in the drive"); empty for kOk.
std::string DiscResultReason(DiscResult result);

// The volume name of a backup disc written at the given local time: "BACKUP_YYYYMMDD_HHMM".
std::string BackupVolumeId(int year, int month, int day, int hour, int minute);

} // namespace plat::disc
