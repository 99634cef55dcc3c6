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

// The newest keep sections of the store, in their order, renumbered "0" .. keep-1 into out (bound
// to the same file): what the reader takes as the list of sets once the oldest are gone.
void KeepNewestSections(CIniStore& store, int keep, CIniStore& out) {
    const int count = store.GetSectionCount();
    int number = 0;
    for (int s = std::max(0, count - keep); s < count; ++s) {
        const std::string from = store.GetSectionName(s);
        const std::string to = std::to_string(number);
        const int keys = store.GetValueCount(from);
        for (int k = 0; k < keys; ++k)
            out.SetValue(to, store.GetKeyName(from, k), store.GetValueAt(from, k), true);
        // A section without keys lists nothing: it gives its number to the next.
        number += keys > 0 ? 1 : 0;
    }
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
    const bool dropOldest = read.GetSectionCount() >= kMaxBackupNoticeSections;
    CIniStore renumbered(file.string());
    if (dropOldest)
        KeepNewestSections(read, kMaxBackupNoticeSections - 1, renumbered);
    CIniStore& store = dropOldest ? renumbered : read;
    // Named by the number of sets listed; a file whose sections were numbered otherwise (a set's
    // section removed by hand) may hold that name already, and the next free number is taken so
    // that no listed set is overwritten.
    int number = store.GetSectionCount();
    while (store.FindSection(std::to_string(number)) >= 0)
        ++number;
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
