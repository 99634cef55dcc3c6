/*
 * Holds the calculations behind the backup dialogs: the choice of part lengths, names and checks
 * for AVI files, the limits of a period, and the filling of a schedule record. Period arithmetic
 * turns SYSTEMTIME fields into seconds and back through ToSeconds and FromSeconds, while stored
 * times go through CVTime with the zone. Both schedule fillers write into a record the caller owns
 * and leave the fields they do not name as they were.
 */
#include "source/center/tools/backup/BackupRules.h"

#include "platform/setupfiles/DiskList.h"
#include "platform/strings/ResString.h"
#include "platform/tools/VTime.h"
#include "source/center/session/ServiceManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

namespace backup {

namespace {

struct Preset {
    int32_t minutes;
    uint32_t text;
};
// Longest first, as the list shows them.
constexpr Preset kPresets[] = {
    {1440, 64732}, // "24H"
    {720, 64731},  // "12H"
    {60, 64730},   // "1H"
    {30, 64729},   // "30M"
    {10, 64728},   // "10M"
    {5, 64727},    // "5M"
};

// The pickers' fields as seconds of a plain calendar (no zone: only differences are used).
int64_t ToSeconds(const SYSTEMTIME& t) {
    // The tm structure counts years from 1900 and months from 0, hence the two offsets;
    // FromSeconds undoes them. timegm reads the fields as UTC, so the machine's own zone and
    // daylight saving cannot shift a difference.
    std::tm tm{};
    tm.tm_year = t.wYear - 1900;
    tm.tm_mon = t.wMonth - 1;
    tm.tm_mday = t.wDay;
    tm.tm_hour = t.wHour;
    tm.tm_min = t.wMinute;
    tm.tm_sec = t.wSecond;
    return static_cast<int64_t>(timegm(&tm));
}

SYSTEMTIME FromSeconds(int64_t seconds) {
    const time_t value = static_cast<time_t>(seconds);
    std::tm tm{};
    gmtime_r(&value, &tm);
    SYSTEMTIME t{};
    t.wYear = static_cast<uint16_t>(tm.tm_year + 1900);
    t.wMonth = static_cast<uint16_t>(tm.tm_mon + 1);
    t.wDayOfWeek = static_cast<uint16_t>(tm.tm_wday);
    t.wDay = static_cast<uint16_t>(tm.tm_mday);
    t.wHour = static_cast<uint16_t>(tm.tm_hour);
    t.wMinute = static_cast<uint16_t>(tm.tm_min);
    t.wSecond = static_cast<uint16_t>(tm.tm_sec);
    return t;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The stored form of a picker's time in the zone (seconds dropped).
void StoreTime(const SYSTEMTIME& t, const TIME_ZONE_INFORMATION* zone, int32_t& day, int32_t& csec) {
    CVTime value;
    value.SetLocalTime(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, 0, 0, zone, 1);
    value.GetTime(day, csec);
}

// Clears the whole field first, so no bytes of an older, longer text remain, and copies at most N
// - 1 characters so that a terminating zero is left.
template <size_t N> void CopyText(char (&field)[N], std::string_view text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

} // namespace

// A span that is no preset comes first under a text made here, followed by the presets that fit
// into it. A span of 90 gives "1H 30M" and then the presets of 60, 30, 10 and 5 minutes; a span of
// 3 gives "3M" alone. A span equal to a preset is not listed twice.
std::vector<PartLength> PartLengthList(int spanMinutes, bool korean) {
    std::vector<PartLength> list;
    const bool preset = std::any_of(std::begin(kPresets), std::end(kPresets),
                                    [&](const Preset& p) { return p.minutes == spanMinutes; });
    if (!preset) {
        char text[64];
        const int hours = spanMinutes / 60;
        const int minutes = spanMinutes % 60;
        if (korean)
            spanMinutes >= 60 ? std::snprintf(text, sizeof text, "%d시간 %d분", hours, minutes)
                              : std::snprintf(text, sizeof text, "%d분", spanMinutes);
        else
            spanMinutes >= 60 ? std::snprintf(text, sizeof text, "%dH %dM", hours, minutes)
                              : std::snprintf(text, sizeof text, "%dM", spanMinutes);
        list.push_back({text, spanMinutes});
    }
    for (const Preset& p : kPresets)
        if (spanMinutes >= p.minutes)
            list.push_back({LoadResString(p.text), p.minutes});
    return list;
}

std::string MakeDefaultAviName(const SYSTEMTIME& s, const SYSTEMTIME& e) {
    char name[96];
    // The remainders bound the width of each field, so the name fits the buffer whatever the
    // fields hold. A start of 5 March 2024, 07:08:09 becomes "03052024-070809".
    std::snprintf(name, sizeof name, "%.2d%.2d%.4d-%.2d%.2d%.2d~%.2d%.2d%.4d-%.2d%.2d%.2d.avi",
                  s.wMonth % 100, s.wDay % 100, s.wYear % 10000, s.wHour % 100, s.wMinute % 100,
                  s.wSecond % 100, e.wMonth % 100, e.wDay % 100, e.wYear % 10000, e.wHour % 100,
                  e.wMinute % 100, e.wSecond % 100);
    return name;
}

std::string DefaultAviFolder(char drive, std::string_view suidText) {
    return std::string(1, drive) + ":\\vdb\\BACKUP_AVI\\" + std::string(suidText);
}

std::string AviNameWithExtension(std::string_view name) {
    std::string out(name);
    // The search runs on a lower-cased copy while the name keeps its own case: "Clip.AVI" stays as
    // typed and "clip" becomes "clip.avi".
    if (Lower(name).find(".avi") == std::string::npos)
        out += ".avi";
    return out;
}

std::string JoinAviPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (path.empty() || path.back() != '\\')
        path += '\\';
    return path + std::string(name);
}

bool CheckAviInput(std::string_view fileName, std::string_view folder, const CDiskList& disks) {
    const std::string_view name = Trim(fileName);
    const std::string_view dir = Trim(folder);
    if (name.empty() || name.find_first_of("\\/:*?\"<>|") != std::string_view::npos)
        return false;
    if (!dir.empty()) {
        // A drive part: a letter and a colon, on a disk the list names.
        if (dir.size() < 2 || !std::isalpha(static_cast<unsigned char>(dir[0])) || dir[1] != ':' ||
            !disks.HasDisk(dir.substr(0, 2)))
            return false;
    }
    // The name is measured with the extension it will get, so "clip" counts as 8 characters.
    return AviNameWithExtension(Lower(name)).size() + dir.size() <= 259;
}

// Asks the comparison both ways round, so two equal versions give false.
bool UseFullLayout(std::string_view siteVersion, std::string_view required) {
    return CServiceManager::CompareVersions(siteVersion, required) &&
           !CServiceManager::CompareVersions(required, siteVersion);
}

// Seconds are dropped first, so the tests below see whole minutes: 10:00:30 to 10:00:50 becomes
// 10:00 to 10:00 and is then widened to 10:01. The upper limit comes after that and moves the end,
// never the start; with 3600, 10:00 to 12:00 ends at 11:00. A limit of zero or less means none.
void AdjustPeriod(SYSTEMTIME& start, SYSTEMTIME& end, int64_t maxSeconds) {
    start.wSecond = 0;
    end.wSecond = 0;
    const int64_t from = ToSeconds(start);
    int64_t to = ToSeconds(end);
    if (to <= from)
        to = from + 60;
    if (maxSeconds > 0 && to - from > maxSeconds)
        to = from + maxSeconds;
    // Rebuilding both from seconds carries a moved end over midnight or a month's end and sets the
    // day of the week anew.
    start = FromSeconds(from);
    end = FromSeconds(to);
}

int SpanMinutes(const SYSTEMTIME& start, const SYSTEMTIME& end) {
    // Division drops a part minute, so 90 seconds count as 1. An end at or before the start gives
    // 0.
    const int64_t span = (ToSeconds(end) - ToSeconds(start)) / 60;
    return span > 0 ? static_cast<int>(std::min<int64_t>(span, INT32_MAX)) : 0;
}

// Takes the first IPv4 address in the system's own order that is not a loopback one, or an empty
// text when there is none.
std::string FirstHostAddress() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return {};
    std::string address;
    for (const ifaddrs* i = list; i && address.empty(); i = i->ifa_next) {
        // An interface may have no address at all, so the pointer is tested before the family is
        // read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET)
            continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        // After ntohl the first number of the address sits in the top 8 bits, and 127 there marks
        // the loopback range.
        if ((ntohl(in->sin_addr.s_addr) >> 24) == 127)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
            address = text;
    }
    // The loop ends through its condition and not by a return, so the list is freed whether or not
    // an address was found.
    freeifaddrs(list);
    return address;
}

std::string ImmediateTitle(const SYSTEMTIME& now) {
    char title[96];
    std::snprintf(title, sizeof title, kImmediateTitle, now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
    return title;
}

void FillImmediateSchedule(BACKUP_SCHEDULE3& schedule, const IMMEDIATE_BACKUP& in) {
    CopyText(schedule.szTitle, ImmediateTitle(in.now));
    StoreTime(in.start, in.zone, schedule.lStartDay, schedule.lStartCsec);
    StoreTime(in.end, in.zone, schedule.lEndDay, schedule.lEndCsec);
    // An immediate backup has its moment at the end of its period. The copy must follow the
    // StoreTime call that fills the end fields.
    schedule.lMomentDay = schedule.lEndDay;
    schedule.lMomentCsec = schedule.lEndCsec;
    schedule.lRotation = BACKUP_ROTATE_NONE;
    schedule.byOverwrite = in.overwrite ? 1 : 0;
    schedule.wPriority = in.priority;
    // Without AVI the function ends here, and any AVI options already in the record stay as the
    // caller left them.
    if (!in.avi)
        return;
    tagBACKUP_AVI_OPTIONS options{};
    options.dwAviFlag = 1;
    // The camera boxes are 16: the mask keeps their bits only.
    options.dwCameraMask = in.cameraBits & 0xFFFFu;
    // A zero code leaves the stream type, handler and compressor name at the zeros the options
    // started with.
    if (in.fourcc != 0) {
        options.dwStreamType = BACKUP_STREAM_VIDEO;
        options.dwFccHandler = in.fourcc;
        CopyText(options.szCompressor, in.compressor);
    }
    options.dwKorean = in.korean ? 1 : 0;
    options.lSplitMinutes = in.partMinutes;
    SetAviOptions(schedule, options);
}

void SaveToSchedule(BACKUP_SCHEDULE3& schedule, const SCHEDULED_BACKUP& in) {
    CopyText(schedule.szTitle, in.title);
    StoreTime(in.start, in.zone, schedule.lStartDay, schedule.lStartCsec);
    StoreTime(in.end, in.zone, schedule.lEndDay, schedule.lEndCsec);
    // The moment is the stored end plus the delay. The sum goes through CVTime because day and
    // hundredths are separate fields. One hour is 360000 hundredths of a second, so a delay of 2
    // adds 720000; the clamp turns 9 into 4 and -1 into 0.
    CVTime moment;
    moment.SetTime(schedule.lEndDay, schedule.lEndCsec);
    moment.OffsetCSecond(static_cast<int64_t>(std::clamp(in.delayHours, 0, 4)) * 360000);
    moment.GetTime(schedule.lMomentDay, schedule.lMomentCsec);
    schedule.lRotation = in.rotation;
    schedule.byOverwrite = in.overwrite ? 1 : 0;
    schedule.wPriority = in.priority;
}

} // namespace backup
