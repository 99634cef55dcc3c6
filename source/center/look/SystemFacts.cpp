/*
 * Gathers facts about the machine and turns them into display text. ReadMachineFacts reads two
 * system files whole and hands their texts to parsers that work on nothing but their argument, so
 * those can be run on any sample. The resulting record is what SystemText names through OsNameOf,
 * and the processor and memory values fit ComputerText. DriveLines stands apart and asks the drive
 * map anew on each call. Nothing is kept between calls, so they may come in any order.
 */
#include "source/center/look/SystemFacts.h"

#include "platform/base/DriveMap.h"

#include <sys/sysinfo.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace look {
namespace {

struct NtName {
    uint32_t major;
    uint32_t minor;
    const char* text;
};
constexpr NtName kNtNames[] = {
    {5, 2, "Windows Server 2003 family"},
    {5, 1, "Windows XP"},
    {5, 0, "Windows 2000 "},
};

struct ProcessorName {
    uint32_t type;
    const char* text;
};
constexpr ProcessorName kProcessors[] = {
    {386, "Intel 386"},   {486, "Intel 486"},     {586, "Intel Pentium"},
    {4000, "MIPS R4000"}, {21064, "ALPHA 21064"},
};

// The letter sits at index 1 because such a text starts with a blank: " C" gives 'C'. A text under
// two characters gives NUL, which matches no release letter.
char SecondServicePackChar(const OsVersionRecord& r) {
    return r.servicePack.size() >= 2 ? r.servicePack[1] : '\0';
}

// Reads to the end of the stream instead of asking for a size, since files under /proc report size
// 0. A file that can't be opened gives an empty string, which the parsers accept.
std::string ReadWholeFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Strips one matching pair of quotes. The length test comes first because front() and back() need
// a non-empty string, and it leaves a lone quote as it is.
std::string Unquote(std::string value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    // getline leaves the carriage return of a CRLF line in place; dropping it here lets Unquote
    // see the closing quote as the last character.
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The shift rounds down to whole megabytes: 2097151 bytes show as " : 1 MB".
std::string Mb(uint64_t bytes) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), " : %d MB", static_cast<int>(bytes >> 20));
    return buffer;
}

} // namespace

std::string OsNameOf(const OsVersionRecord& r) {
    switch (r.platform) {
    case kPlatformWin32s:
        return "Windows 3.1";
    case kPlatformWindows9x:
        if (r.major == 4 && r.minor == 0) {
            const char c = SecondServicePackChar(r);
            return std::string("Windows 95 ") + (c == 'C' || c == 'B' ? "OSR2 " : "");
        }
        if (r.major == 4 && r.minor == 10)
            return std::string(" Windows 98 ") + (SecondServicePackChar(r) == 'A' ? "SE " : "");
        if (r.major == 4 && r.minor == 90)
            return " Windows Millennium";
        return {};
    case kPlatformNT:
        // Both numbers must match. Otherwise majors up to 4 share the NT name and later ones, such
        // as 6.1, give an empty name.
        for (const NtName& n : kNtNames)
            if (n.major == r.major && n.minor == r.minor)
                return n.text;
        return r.major <= 4 ? "Microsoft Windows NT " : "";
    default:
        return r.name.empty() ? "Unknown" : r.name;
    }
}

std::string ProcessorNameOf(uint32_t type) {
    for (const ProcessorName& p : kProcessors)
        if (p.type == type)
            return p.text;
    return "Unknown";
}

OsVersionRecord OsRecordFromOsRelease(const std::string& osRelease) {
    // The platform stays at its default, kPlatformOther, which makes OsNameOf return the name set
    // below.
    OsVersionRecord record;
    std::string name, pretty;
    std::istringstream in(osRelease);
    for (std::string line; std::getline(in, line);) {
        // Splits at the first '=', so a value may itself contain more of them.
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = Trim(line.substr(0, eq));
        const std::string value = Unquote(Trim(line.substr(eq + 1)));
        if (key == "PRETTY_NAME")
            pretty = value;
        else if (key == "NAME")
            name = value;
    }
    record.name = !pretty.empty() ? pretty : name;
    return record;
}

// The first non-empty value in file order wins, whichever of the three keys holds it; cpuinfo
// repeats its block for each logical processor.
std::string ProcessorFromCpuInfo(const std::string& cpuInfo) {
    std::istringstream in(cpuInfo);
    for (std::string line; std::getline(in, line);) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = Trim(line.substr(0, colon));
        if (key == "model name" || key == "Model" || key == "cpu model") {
            const std::string value = Trim(line.substr(colon + 1));
            if (!value.empty())
                return value;
        }
    }
    return "Unknown";
}

MachineFacts ReadMachineFacts() {
    MachineFacts facts;
    facts.os = OsRecordFromOsRelease(ReadWholeFile("/etc/os-release"));
    facts.processor = ProcessorFromCpuInfo(ReadWholeFile("/proc/cpuinfo"));
    struct sysinfo info {};
    // totalram counts units of mem_unit bytes. The cast widens it before multiplying, so the
    // product can't overflow a 32-bit long. If the call fails, memoryBytes stays 0.
    if (::sysinfo(&info) == 0)
        facts.memoryBytes = static_cast<uint64_t>(info.totalram) * info.mem_unit;
    return facts;
}

std::string SystemText(const std::string& title, const OsVersionRecord& record) {
    // The service-pack text always follows after one blank.
    return title + "\n    " + OsNameOf(record) + " " + record.servicePack;
}

std::string ComputerText(const std::string& title, const std::string& processor, uint64_t memoryBytes) {
    // Shown one MB above the count, as the page has always shown it.
    char memory[32];
    // 536870912 bytes give 512 + 1, shown as "513MB RAM"; a count of 0 shows "1MB RAM".
    std::snprintf(memory, sizeof(memory), "%dMB RAM", static_cast<int>(memoryBytes / 1048576 + 1));
    return title + "\n    " + processor + "\n    " + memory;
}

std::vector<std::string> DriveLines(const std::function<std::string(uint32_t)>& text) {
    std::vector<std::string> lines;
    for (char letter : plat::LocalDrives()) {
        const uint32_t type = plat::GetDriveType(letter);
        if (type == plat::kDriveUnknown || type == plat::kDriveNoRootDir)
            continue;
        lines.push_back(std::string(1, letter) + " " + text(IDS_DRIVE));
        // Adds both size lines or neither: a drive that reports no space keeps just the lines
        // already added.
        const auto sizes = [&] {
            if (const auto space = plat::GetDriveSpace(letter)) {
                lines.push_back("    " + text(IDS_TOTAL_SPACE) + Mb(space->totalBytes));
                lines.push_back("    " + text(IDS_FREE_SPACE) + Mb(space->freeBytes));
            }
        };
        switch (type) {
        case plat::kDriveRemovable:
            // Drive A is listed as a floppy without its space being queried.
            if (letter == 'A') {
                lines.push_back("    F.D.D");
            } else {
                lines.push_back("    <Removable Drive>");
                sizes();
            }
            break;
        case plat::kDriveFixed:
            sizes();
            break;
        case plat::kDriveCdRom:
            lines.push_back("    CD-ROM");
            break;
        default: // a network drive: its letter only
            break;
        }
    }
    return lines;
}

} // namespace look
