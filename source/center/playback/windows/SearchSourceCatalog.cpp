/*
 * Turns a drive and a source kind into a folder, lists the site folders in it, and reads a site's
 * descrpt.ini into rows of recording periods. Paths are joined with backslashes and go through
 * LocalFilePath just before a file or folder is opened. ReadPeriods and ReadSectionTexts share no
 * state: each reads the file itself, and they agree on row numbers because both index the list
 * from DescriptionSets under the same kMaxPeriods limit. Missing or unreadable input gives an
 * empty or false result.
 */
#include "source/center/playback/windows/SearchSourceCatalog.h"

#include "platform/storerecords/VIFManager.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/IniStore.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace search_source {

namespace {

// Indexed by kind, so the order must follow the kind numbers.
constexpr const char* kKindFolders[kKinds] = {"BACKUP", "", "NOWSCREEN", "DIZUDESEARCH"};
constexpr const char* kOtherKindFolders[] = {"NOWSCREEN", "DIZUDESEARCH", "BACKUP"};

std::string Upper(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char matters: toupper is undefined for the negative values a plain char
    // can hold.
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// A fixed text field of the site record, read up to its bound.
std::string FixedText(const char* field, size_t bound) {
    // strnlen stops at the bound, so a field filled to its last byte without a terminator is not
    // read past its end.
    return std::string(field, strnlen(field, bound));
}

} // namespace

std::string KindFolder(std::string_view driveText, int kind) {
    if (kind < 0 || kind >= kKinds)
        return {};
    // The drive text must already end in its backslash: "C:\" gives "C:\Vdb".
    std::string folder(driveText);
    folder += "Vdb";
    if (*kKindFolders[kind]) {
        folder += '\\';
        folder += kKindFolders[kind];
    }
    return folder;
}

bool IsSkippedFolder(std::string_view name) {
    const std::string upper = Upper(name);
    // AVI counts anywhere in the name, so "avi_01" is skipped, while the kind folders below must
    // match whole: "NOWSCREEN" is skipped but "NOWSCREEN0" is listed.
    if (upper.find("AVI") != std::string::npos)
        return true;
    return std::any_of(std::begin(kOtherKindFolders), std::end(kOtherKindFolders),
                       [&](const char* other) { return upper == other; });
}

std::vector<SiteFolder> ScanSites(const std::string& folder) {
    std::vector<SiteFolder> sites;
    std::error_code ec;
    const std::filesystem::path local = LocalFilePath(folder);
    std::filesystem::directory_iterator it(local, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // An entry whose type can't be read is passed over without ending the scan, because
        // increment sets ec anew before the loop tests it.
        if (!it->is_directory(ec))
            continue;
        const std::string name = it->path().filename().string();
        if (name == "." || name == ".." || IsSkippedFolder(name))
            continue;
        SiteFolder site{name, name};
        CVIFManager vif;
        const std::string vifPath = folder + "\\" + name + "\\vsinfo.vif";
        if (vif.ReadVIF(LocalFilePath(vifPath).string().c_str(), 0)) {
            const tagVDBSITEINFORMATION_2_1* info = vif.GetVIFInfo();
            std::string shown = FixedText(info->szFreeText, sizeof info->szFreeText);
            // The free text takes precedence; the site name is shown only when that is empty.
            if (shown.empty())
                shown = FixedText(info->szSiteName, sizeof info->szSiteName);
            char text[512];
            std::snprintf(text, sizeof text, "%8s : %s", shown.c_str(), name.c_str());
            site.displayText = text;
        }
        sites.push_back(std::move(site));
    }
    return sites;
}

std::string FormatPeriodTime(const CVTime& time, const TIME_ZONE_INFORMATION* tz) {
    SYSTEMTIME st{};
    // A time that can't be converted is shown as "00/00/0000 00:00:00".
    if (!time.GetLocalSystemTime(tz, &st, nullptr))
        st = SYSTEMTIME{};
    char text[64];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", st.wMonth, st.wDay, st.wYear, st.wHour,
                  st.wMinute, st.wSecond);
    return text;
}

namespace {

// The history text of a section: its own, or a jump to its period's start in the zone when it has
// none (a period without a start has nothing to jump to).
std::string SectionHistory(CIniStore& ini, const std::string& section, const TIME_ZONE_INFORMATION* tz) {
    std::string history = ini.GetValue(section, "history");
    if (!history.empty())
        return history;
    const int day = ini.GetValueInt(section, "startday");
    if (day <= 0)
        return history;
    SYSTEMTIME st{};
    if (!CVTime(day, ini.GetValueInt(section, "startsec")).GetLocalSystemTime(tz, &st, nullptr))
        return history;
    char text[64];
    // The closing ":00" brings the text to exactly 30 characters, as in "history,2024/05/06
    // 10:01:09:00", which is the least AcceptedJumpText lets through.
    std::snprintf(text, sizeof text, "history,%04d/%02d/%02d %02d:%02d:%02d:00", st.wYear, st.wMonth, st.wDay,
                  st.wHour, st.wMinute, st.wSecond);
    return text;
}

} // namespace

PeriodList ReadPeriods(const std::string& descriptorPath, const TIME_ZONE_INFORMATION* tz) {
    PeriodList list;
    CIniStore ini(LocalFilePath(descriptorPath).string());
    if (!ini.ReadFile())
        return list;
    // Set before the sets are looked at, so a readable file without sets differs from an
    // unreadable one.
    list.read = true;
    // The sets present, in order: a set removed by hand lists nothing, and those after it keep
    // their rows.
    const std::vector<int> sets = DescriptionSets(ini);
    const size_t count = std::min(sets.size(), static_cast<size_t>(kMaxPeriods));
    for (size_t i = 0; i < count; ++i) {
        // The section is named by the set's number, not its row: with sets 0 and 2 present, row 1
        // reads section "2".
        const std::string section = std::to_string(sets[i]);
        const CVTime start(ini.GetValueInt(section, "startday"), ini.GetValueInt(section, "startsec"));
        const CVTime end(ini.GetValueInt(section, "endday"), ini.GetValueInt(section, "endsec"));
        Period p;
        p.siteCode = ini.GetValue(section, "sitecode");
        p.location = ini.GetValue(section, "location");
        p.ip = ini.GetValue(section, "ip");
        p.startText = FormatPeriodTime(start, tz);
        p.endText = FormatPeriodTime(end, tz);
        list.periods.push_back(std::move(p));
        if (i == 0) {
            list.history = SectionHistory(ini, section, tz);
            list.camera = ini.GetValue(section, "camera");
        }
    }
    return list;
}

bool ReadSectionTexts(const std::string& descriptorPath, int row, const TIME_ZONE_INFORMATION* tz,
                      std::string* history, std::string* camera) {
    // Refuses rows that ReadPeriods would have cut off, and negative ones before the cast to
    // size_t below turns them into huge values.
    if (row < 0 || row >= kMaxPeriods)
        return false;
    CIniStore ini(LocalFilePath(descriptorPath).string());
    if (!ini.ReadFile())
        return false;
    const std::vector<int> sets = DescriptionSets(ini);
    if (static_cast<size_t>(row) >= sets.size())
        return false;
    // The outputs are written only from here on, so a false return leaves the caller's strings as
    // they were.
    const std::string name = std::to_string(sets[static_cast<size_t>(row)]);
    *history = SectionHistory(ini, name, tz);
    *camera = ini.GetValue(name, "camera");
    return true;
}

std::string AcceptedJumpText(const std::string& text) {
    // Only the length is checked, not the content: 30 characters pass unchanged, 29 give an empty
    // text.
    return text.size() >= kJumpTextLength ? text : std::string();
}

} // namespace search_source
