// A site's backup notice and the description file it is appended to: a 212-byte notice record,
// then the bytes of the set folder's descrpt.ini as an earlier notice may have left it. Whatever
// the bytes, a notice is written as one more section holding its values (the oldest making room at
// the bound), and any other answer leaves the file as it was.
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
    int sections = 0;
    if (description) {
        before = ReadAll(*description);
        CIniStore store(description->string());
        if (store.ReadFile())
            sections = store.GetSectionCount();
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
    // At the bound the oldest sets made room: the others were renumbered from "0".
    Require(dropped == (sections >= kMaxBackupNoticeSections));
    const int last = store.GetSectionCount() - 1;
    Require(dropped ? last < kMaxBackupNoticeSections : last == sections);
    // The new set is the last section, named by a number no earlier set had.
    const std::string section = store.GetSectionName(last);
    Require(!section.empty() && section.find_first_not_of("0123456789") == std::string::npos &&
            std::stoll(section) >= last);
    Require(store.FindSection(section) == last);
    Require(store.GetValueInt(section, "startday") == record.start.nDay);
    Require(store.GetValueInt(section, "endsec") == record.end.nCSecPDay);
    Require(plat::EqualsNoCase(store.GetValue(section, "sitecode"), RecordText(record.szSiteCode)));
    Require(plat::EqualsNoCase(store.GetValue(section, "location"), RecordText(record.szLocation)));
    Require(plat::EqualsNoCase(store.GetValue(section, "ip"), RecordText(record.szSiteAddress)));
    return 0;
}
