// A site's backup notice and the description file it is appended to: a 212-byte notice record,
// then the bytes of the set folder's descrpt.ini as an earlier notice may have left it. Whatever
// the bytes, a notice is written as one more set holding its values, after the sets renumbered
// "0" .. n-1 in order when their numbers had gaps (the oldest making room at the bound), and any
// other answer leaves the file as it was.
#include "platform/base/DriveMap.h"
#include "platform/base/FileLookup.h"
#include "source/center/common/EmergencyRecord.h"
#include "source/center/common/IniStore.h"
#include "testing/fuzz/FuzzFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

using fuzz_support::FuzzFolder;
using fuzz_support::Require;
using fuzz_support::WriteInput;
namespace fs = std::filesystem;

std::optional<std::string> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The sets of a description file and its other sections, and those of each that hold keys.
struct FileShape {
    size_t sets = 0, filledSets = 0, others = 0, filledOthers = 0;
};

FileShape ShapeOf(const CIniStore& store) {
    FileShape shape;
    for (int s = 0; s < store.GetSectionCount(); ++s) {
        const std::string name = store.GetSectionName(s);
        const bool filled = store.GetValueCount(name) > 0;
        if (DescriptionSetNumber(name)) {
            ++shape.sets;
            shape.filledSets += filled ? 1 : 0;
        } else {
            ++shape.others;
            shape.filledOthers += filled ? 1 : 0;
        }
    }
    return shape;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFolder(); // sets the station root
    EMERGENCY_RECORD record{};
    std::memcpy(&record, data, std::min(size, sizeof record));
    const uint8_t* file = data + std::min(size, sizeof record);
    const size_t fileSize = size - std::min(size, sizeof record);

    // Drive D: is this station's; the notices name it.
    std::error_code ec;
    const fs::path drive = plat::DriveFolder('D');
    fs::remove_all(drive, ec);
    fs::create_directories(drive, ec);
    const fs::path backup = plat::ResolveBelow(drive, "vdb/backup");
    const std::string driveText = RecordText(record.szDrive);
    std::optional<fs::path> description;
    if (driveText == "D:" || driveText == "d:")
        if (const auto folder = plat::SafeJoin(backup, RecordText(record.szSetFolder))) {
            fs::create_directories(*folder, ec);
            description = *folder / "descrpt.ini";
            if (!WriteInput(*description, file, fileSize))
                return 0;
        }
    std::optional<std::string> before;
    FileShape shape;
    if (description) {
        before = ReadAll(*description);
        CIniStore store(description->string());
        if (store.ReadFile())
            shape = ShapeOf(store);
    }

    const BackupNoticeResult result =
        WriteBackupNotice(record, {"192.0.2.7", RecordText(record.szStationAddress)});
    if (!description)
        return 0;
    const bool dropped = result == BackupNoticeResult::WrittenOldestDropped;
    if (result != BackupNoticeResult::Written && !dropped) {
        Require(ReadAll(*description) == before);
        return 0;
    }
    // Values read from the file come back in lower case.
    CIniStore store(description->string());
    Require(store.ReadFile());
    // The sets are numbered "0" .. n-1 in order after every write (a file with gaps was
    // renumbered), the new one last; at the bound the oldest made room.
    Require(dropped == (shape.sets >= size_t(kMaxBackupNoticeSections)));
    const std::vector<int> sets = DescriptionSets(store);
    for (size_t i = 0; i < sets.size(); ++i)
        Require(sets[i] == int(i));
    if (dropped)
        Require(sets.size() <= size_t(kMaxBackupNoticeSections));
    else
        Require(shape.filledSets + 1 <= sets.size() && sets.size() <= shape.sets + 1);
    // Sections that are no sets stay.
    const FileShape after = ShapeOf(store);
    Require(shape.filledOthers <= after.others && after.others <= shape.others);
    const std::string section = std::to_string(sets.back());
    Require(store.GetSectionName(store.GetSectionCount() - 1) == section);
    Require(store.GetValueInt(section, "startday") == record.start.nDay);
    Require(store.GetValueInt(section, "endsec") == record.end.nCSecPDay);
    Require(plat::EqualsNoCase(store.GetValue(section, "sitecode"), RecordText(record.szSiteCode)));
    Require(plat::EqualsNoCase(store.GetValue(section, "location"), RecordText(record.szLocation)));
    Require(plat::EqualsNoCase(store.GetValue(section, "ip"), RecordText(record.szSiteAddress)));
    return 0;
}
