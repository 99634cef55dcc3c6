// What the playback source dialog reads from this station's drives, free of windows: the folder
// of each source kind, the site folders found in it, and the recording periods that a site's
// descrpt.ini lists. Paths are built in their Windows form ("C:\Vdb\BACKUP") and opened through
// the drive map.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/tools/VTime.h"
#include "source/center/common/EmergencyRecord.h"
#include "source/center/playback/SearchSourceKinds.h"

#include <string>
#include <string_view>
#include <vector>

namespace search_source {

// descrpt.ini is written by backup notices from peers: the periods read are as many as a notice
// lets the file list, so every backup listed there can be found.
inline constexpr int kMaxPeriods = kMaxBackupNoticeSections;
// A pending jump text is read at fixed places up to its 30th character.
inline constexpr size_t kJumpTextLength = 30;

// The folder a kind scans for sites under a drive's root text ("C:\"): "C:\Vdb\BACKUP",
// "C:\Vdb", "C:\Vdb\NOWSCREEN", "C:\Vdb\DIZUDESEARCH"; empty for an unknown kind.
std::string KindFolder(std::string_view driveText, int kind);

// Whether a folder found under a kind folder is left out of the sites: its upper-cased name holds
// "AVI" (an AVI export) or is one of the other kinds' folders.
bool IsSkippedFolder(std::string_view name);

struct SiteFolder {
    std::string folderName;  // the bare folder name: the site's identity
    std::string displayText; // what the site list shows: "%8s : %s" of the site's name and the
                             // folder name, or the folder name alone without a readable vsinfo.vif
};
// The sites of a kind folder in the order the file system gives them; none when the folder does
// not exist.
std::vector<SiteFolder> ScanSites(const std::string& folder);

struct Period {
    std::string siteCode;
    std::string location;
    std::string ip;
    std::string startText; // "MM/DD/YYYY hh:mm:ss" in the site's zone
    std::string endText;
};
struct PeriodList {
    bool read = false; // false: the file is missing or unreadable
    std::vector<Period> periods;
    std::string history; // of the first set (its period's start when it has none)
    std::string camera;
};
// Reads the recording periods of a descrpt.ini (its sets, the sections "0", "1", ... present, in
// the order of their numbers, at most kMaxPeriods), their times shown in the zone (null: the empty
// zone of an unread site record). The history and camera texts are those of the first set.
PeriodList ReadPeriods(const std::string& descriptorPath, const TIME_ZONE_INFORMATION* tz);
// The history and camera texts of the set that ReadPeriods lists as row; false when the file or
// the row is missing. A set without a history text (as the backup notices write them) jumps to
// its period's start in the zone, so that the chosen backup plays from where it was recorded
// rather than from now.
bool ReadSectionTexts(const std::string& descriptorPath, int row, const TIME_ZONE_INFORMATION* tz,
                      std::string* history, std::string* camera);

// The calendar time of a value in the zone as the recording list shows it.
std::string FormatPeriodTime(const CVTime& time, const TIME_ZONE_INFORMATION* tz);

// A jump text is handed on only when it holds every field that is read from it; a shorter one
// becomes empty, so that nothing reads past its end.
std::string AcceptedJumpText(const std::string& text);

} // namespace search_source
