// What the system page of the local options shows about this machine: the drive lines, the name
// of the operating system and the processor, and the memory. The names come from a version
// record and a processor type as Windows reports them, so a Windows record names a Windows
// release; this machine reports its own record, which carries its own name.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace look {

// The platforms of a version record.
inline constexpr uint32_t kPlatformWin32s = 0;
inline constexpr uint32_t kPlatformWindows9x = 1;
inline constexpr uint32_t kPlatformNT = 2;
// Not a Windows platform: the record names its system itself.
inline constexpr uint32_t kPlatformOther = 100;

struct OsVersionRecord {
    uint32_t platform = kPlatformOther;
    uint32_t major = 0;
    uint32_t minor = 0;
    std::string servicePack; // "Service Pack 2", " C", ...
    std::string name;        // the system's own name, for kPlatformOther
};

// The system's name from the record by the Windows table; another platform gives its own name
// ("Unknown" when it has none).
std::string OsNameOf(const OsVersionRecord& record);
// The processor's name by its type (386, 486, 586, 4000, 21064); any other type is "Unknown".
std::string ProcessorNameOf(uint32_t type);

// This machine: its system name from /etc/os-release (PRETTY_NAME, else NAME), its processor's
// model from /proc/cpuinfo ("Unknown" when neither says), its memory from sysinfo.
struct MachineFacts {
    OsVersionRecord os;
    std::string processor;
    uint64_t memoryBytes = 0;
};
MachineFacts ReadMachineFacts();
// The same from given texts of os-release and cpuinfo, for the tests and for ReadMachineFacts.
OsVersionRecord OsRecordFromOsRelease(const std::string& osRelease);
std::string ProcessorFromCpuInfo(const std::string& cpuInfo);

// The label texts of the page: "SYSTEM :" block and "COMPUTER :" block (the titles given, from
// the string table).
std::string SystemText(const std::string& title, const OsVersionRecord& record);
std::string ComputerText(const std::string& title, const std::string& processor, uint64_t memoryBytes);

// The drive list's lines for the letters of the drive map in order: "<letter> Drive :", then by
// the drive's type the floppy, removable, CD-ROM or size lines. The texts by string id come from
// the text source (LoadResString in the page).
std::vector<std::string> DriveLines(const std::function<std::string(uint32_t)>& text);

inline constexpr uint32_t IDS_DRIVE = 63243;       // "Drive :"
inline constexpr uint32_t IDS_TOTAL_SPACE = 64803; // "Total Space"
inline constexpr uint32_t IDS_FREE_SPACE = 64804;  // "Free Space"

} // namespace look
