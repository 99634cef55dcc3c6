#include "source/center/common/EmergencyRecord.h"

#include "platform/base/DriveMap.h"
#include "platform/base/FileLookup.h"
#include "source/center/common/IniStore.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char* kDescriptionFile = "descrpt.ini";

bool ValidTime(const VTIME_MEMORY_FORM& form) {
    return form.nDay >= 1 && form.nDay <= kMaxRecordDay && form.nCSecPDay >= 0 &&
           form.nCSecPDay < CVTime::kCSecPerDay;
}

// "D:" with a letter whose folder exists; the letter, or 0.
char DriveLetter(const std::string& drive) {
    if (drive.size() != 2 || drive[1] != ':' || !std::isalpha(static_cast<unsigned char>(drive[0])))
        return 0;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(drive[0])));
    std::error_code ec;
    const std::filesystem::path folder = plat::DriveFolder(letter);
    return !folder.empty() && std::filesystem::is_directory(folder, ec) ? letter : 0;
}

// The newest keep of the store's sets, in their order, renumbered "0" .. into out (bound to the
// same file), after the sections that are no sets, which stay as they are: what the reader takes
// as the list of sets once the oldest are gone and the gaps closed. Answers the sets written.
int KeepNewestSets(CIniStore& store, const std::vector<int>& sets, size_t keep, CIniStore& out) {
    const auto copy = [&](const std::string& from, const std::string& to) {
        const int keys = store.GetValueCount(from);
        for (int k = 0; k < keys; ++k)
            out.SetValue(to, store.GetKeyName(from, k), store.GetValueAt(from, k), true);
        return keys > 0;
    };
    for (int s = 0; s < store.GetSectionCount(); ++s) {
        const std::string name = store.GetSectionName(s);
        if (!DescriptionSetNumber(name))
            copy(name, name);
    }
    int number = 0;
    for (size_t i = sets.size() - std::min(keep, sets.size()); i < sets.size(); ++i)
        // A section without keys lists nothing: it gives its number to the next.
        number += copy(std::to_string(sets[i]), std::to_string(number)) ? 1 : 0;
    return number;
}

} // namespace

bool ReadRecordTime(const VTIME_MEMORY_FORM& form, CVTime& time) {
    if (!ValidTime(form))
        return false;
    time = CVTime(form.nDay, form.nCSecPDay);
    return true;
}

VTIME_MEMORY_FORM MakeRecordTime(const CVTime& time) {
    return VTIME_MEMORY_FORM{0, time.GetTotalDay(), time.GetCSecPDay()};
}

uint32_t EmergencyTimerMs(int64_t seconds) {
    return static_cast<uint32_t>(std::clamp<int64_t>(seconds, 0, kMaxTimerSeconds) * 1000);
}

size_t CEmergencyRecordGatherer::Feed(const void* data, size_t size) {
    if (!data)
        return 0;
    const size_t take = std::min(size, kEmergencyRecordSize - m_nGot);
    std::memcpy(reinterpret_cast<uint8_t*>(&m_record) + m_nGot, data, take);
    m_nGot += take;
    return take;
}

std::optional<int> DescriptionSetNumber(std::string_view name) {
    // Written by "%d": no sign, no leading zero, no more digits than the bound allows.
    if (name.empty() || name.size() > kMaxDescriptionSetDigits || (name.size() > 1 && name[0] == '0'))
        return std::nullopt;
    int number = 0;
    for (const char c : name) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return number;
}

std::vector<int> DescriptionSets(const CIniStore& store) {
    std::vector<int> sets;
    for (int s = 0; s < store.GetSectionCount(); ++s)
        if (const std::optional<int> number = DescriptionSetNumber(store.GetSectionName(s)))
            sets.push_back(*number);
    std::sort(sets.begin(), sets.end());
    return sets;
}

BackupNoticeResult WriteBackupNotice(const EMERGENCY_RECORD& record,
                                     const std::vector<std::string>& localAddresses) {
    const std::string station = RecordText(record.szStationAddress);
    const bool ours =
        std::any_of(localAddresses.begin(), localAddresses.end(), [&](const std::string& address) {
            return !address.empty() && plat::EqualsNoCase(address, station);
        });
    if (!ours)
        return BackupNoticeResult::NotForStation;
    const char letter = DriveLetter(RecordText(record.szDrive));
    if (!letter)
        return BackupNoticeResult::BadDrive;
    const std::string setFolder = RecordText(record.szSetFolder);
    const std::filesystem::path backupFolder = plat::ResolveBelow(plat::DriveFolder(letter), "vdb/backup");
    const auto folder = plat::SafeJoin(backupFolder, setFolder);
    if (!folder)
        return BackupNoticeResult::BadSetFolder;
    CVTime start, end;
    if (!ReadRecordTime(record.start, start) || !ReadRecordTime(record.end, end))
        return BackupNoticeResult::BadTime;

    std::error_code ec;
    std::filesystem::create_directories(*folder, ec);
    if (!std::filesystem::is_directory(*folder, ec))
        return BackupNoticeResult::WriteFailed;
    const std::filesystem::path file = *folder / kDescriptionFile;
    // A file far beyond what the section limit lets grow is not read at all.
    const auto bytes = std::filesystem::file_size(file, ec);
    if (!ec && bytes > kMaxBackupNoticeFileBytes)
        return BackupNoticeResult::Full;
    CIniStore read(file.string());
    // A missing file starts empty; one that is there but cannot be read is left alone.
    if (!read.ReadFile() && std::filesystem::exists(file, ec))
        return BackupNoticeResult::WriteFailed;
    // At the bound the oldest sets make room, so the newest is always listed and none beyond the
    // bound is ever refused.
    const std::vector<int> sets = DescriptionSets(read);
    const bool dropOldest = sets.size() >= static_cast<size_t>(kMaxBackupNoticeSections);
    // The new set is named by the number of sets, the next a reader of "0" .. n-1 looks for. A
    // file whose numbers have a gap (a set's section removed by hand) is renumbered first, so that
    // the new set neither takes a listed set's name nor lands past the count.
    bool numberedInOrder = true;
    for (size_t i = 0; i < sets.size() && numberedInOrder; ++i)
        numberedInOrder = sets[i] == static_cast<int>(i);
    CIniStore renumbered(file.string());
    const bool renumber = dropOldest || !numberedInOrder;
    int number = static_cast<int>(sets.size());
    if (renumber)
        number =
            KeepNewestSets(read, sets, dropOldest ? kMaxBackupNoticeSections - 1 : sets.size(), renumbered);
    CIniStore& store = renumber ? renumbered : read;
    const std::string section = std::to_string(number);
    store.SetValueInt(section, "startday", start.GetTotalDay(), true);
    store.SetValueInt(section, "startsec", start.GetCSecPDay(), true);
    store.SetValueInt(section, "endday", end.GetTotalDay(), true);
    store.SetValueInt(section, "endsec", end.GetCSecPDay(), true);
    store.SetValue(section, "sitecode", RecordText(record.szSiteCode), true);
    store.SetValue(section, "location", RecordText(record.szLocation), true);
    store.SetValue(section, "ip", RecordText(record.szSiteAddress), true);
    if (!store.WriteFile())
        return BackupNoticeResult::WriteFailed;
    return dropOldest ? BackupNoticeResult::WrittenOldestDropped : BackupNoticeResult::Written;
}
