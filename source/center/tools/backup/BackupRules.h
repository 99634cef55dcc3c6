// The rules of the backup dialogs that need no window: the AVI part lengths offered for a period,
// the default AVI file name and folder, the check of an AVI destination, the layout gate of a
// site's version, and the filling of a job's record from what the dialogs hold.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/setupfiles/BackupRecords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CDiskList;

// Where an AVI export through the station's backup server goes (522 bytes): the chosen flag, the
// drive letter, the file name and the folder.
struct tagAVI_DESTINATION {
    uint8_t byChosen;
    char cDrive;
    char szFileName[260];
    char szFolder[260];
};
static_assert(sizeof(tagAVI_DESTINATION) == 522);

namespace backup {

// String ids of the preset part lengths, shortest first ("5M" .. "24H").
inline constexpr uint32_t IDS_PART_5M = 64727;
inline constexpr uint32_t IDS_PART_24H = 64732;
// The version above which a site gets the full immediate backup layout ("4.050").
inline constexpr uint32_t IDS_FULL_LAYOUT_VERSION = 64738;
inline constexpr const char* kImmediateTitle = "Immediately backup %04d.%02d.%02d %02d:%02d:%02d";
inline constexpr size_t kDefaultAviNameLength = 35;

struct PartLength {
    std::string text;
    int32_t minutes = 0;
};
// The entries of the part-length list for a period of span minutes: the span itself first unless
// it is one of the presets (24H, 12H, 1H, 30M, 10M, 5M), then the presets not longer than the
// span, longest first. Korean texts give the span as "%d시간 %d분" / "%d분".
std::vector<PartLength> PartLengthList(int spanMinutes, bool korean);

// "MMDDYYYY-hhmmss~MMDDYYYY-hhmmss.avi" of the period: always 35 characters.
std::string MakeDefaultAviName(const SYSTEMTIME& start, const SYSTEMTIME& end);
// "%c:\vdb\BACKUP_AVI\<suid>" on the drive.
std::string DefaultAviFolder(char drive, std::string_view suidText);
// The name with ".avi" appended unless its lower-cased form holds ".avi" (the case typed stays).
std::string AviNameWithExtension(std::string_view name);
// The folder and file name as one path ("\" between them unless the folder ends with one).
std::string JoinAviPath(std::string_view folder, std::string_view name);

// The select-media dialog's check: a file name without \ / : * ? " < > |, a folder that is empty
// or starts with a disk of the list and has a drive part, and both together (with ".avi") at most
// 259 characters. Spaces around either are trimmed.
bool CheckAviInput(std::string_view fileName, std::string_view folder, const CDiskList& disks);

// True when a site of this version gets the full immediate backup layout: its version is newer
// than the required one by the session's version order (equal is not enough).
bool UseFullLayout(std::string_view siteVersion, std::string_view required);

// Bounds a period as the pickers show it: an end not after the start becomes start + 1 minute; with
// maxSeconds > 0, an end farther than that becomes start + maxSeconds. Seconds are set to 0.
void AdjustPeriod(SYSTEMTIME& start, SYSTEMTIME& end, int64_t maxSeconds);
// Whole minutes from start to end (0 when end is not later).
int SpanMinutes(const SYSTEMTIME& start, const SYSTEMTIME& end);

// What the immediate backup dialog gives a job.
struct IMMEDIATE_BACKUP {
    SYSTEMTIME now{};   // the station's clock at OK (the title)
    SYSTEMTIME start{}; // the pickers, seconds dropped
    SYSTEMTIME end{};
    const TIME_ZONE_INFORMATION* zone = nullptr;
    bool overwrite = false;
    uint16_t priority = 1;
    bool avi = false;
    uint32_t cameraBits = 0; // bit n = camera n + 1; only the 16 low bits are stored
    uint32_t fourcc = 0;     // the chosen compressor's code, 0 for none
    std::string compressor;  // its name
    bool korean = false;
    int32_t partMinutes = 0;
};
// Fills the job's title, period, moment (= end), rotation 0, overwrite mode and priority, and for
// an AVI job its options; the media and the AVI path are left as they are.
void FillImmediateSchedule(BACKUP_SCHEDULE3& schedule, const IMMEDIATE_BACKUP& input);

// What the add-schedule dialog gives a job.
struct SCHEDULED_BACKUP {
    std::string title;
    SYSTEMTIME start{};
    SYSTEMTIME end{};
    const TIME_ZONE_INFORMATION* zone = nullptr;
    int delayHours = 0; // 0 to 4: the job may start that long after the period's end
    int32_t rotation = BACKUP_ROTATE_NONE;
    bool overwrite = false;
    uint16_t priority = 1;
};
// Fills title (at most 63 characters), period, moment, rotation, overwrite mode and priority.
void SaveToSchedule(BACKUP_SCHEDULE3& schedule, const SCHEDULED_BACKUP& input);

// This station's address as a backup server's client gives it: the first IPv4 address of the
// network interfaces that is not a loopback address; empty when there is none.
std::string FirstHostAddress();

// The title of an immediate backup made now.
std::string ImmediateTitle(const SYSTEMTIME& now);

} // namespace backup
