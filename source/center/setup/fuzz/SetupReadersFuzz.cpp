// What the setup pages take from a site and the station's files: the emergency sensor list of the
// communication page, the motion areas of a camera as the area editor loads them into its trackers
// (the preview at its place on the page), and the people-counter logs as their viewer pages through
// them. The first byte picks which, the rest is the input: for the sensors, its first byte the
// sensor count; for the areas, the picture size, the capture unit, the camera, the record's form and
// the record; for the counter logs, the page and which log, then the log file. Whatever the bytes:
// the sensor list names only sensors of the count and reads the same once written; every tracker in
// use lies inside the preview, and none follows a free one; a page of the log reads only whole
// entries that the file holds.
#include "platform/base/DriveMap.h"
#include "platform/imaging/MotionDetectionInfoEx.h"
#include "source/center/setup/CounterLog.h"
#include "source/center/setup/ModemRules.h"
#include "source/center/setup/MotionAreaRules.h"
#include "testing/fuzz/FuzzFolder.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

using fuzz_support::FuzzFolder;
using fuzz_support::Require;
using fuzz_support::Script;
using fuzz_support::WriteInput;
namespace fs = std::filesystem;

void FuzzSensorList(const uint8_t* data, size_t size) {
    if (size == 0)
        return;
    const int count = data[0] % 20;
    const std::string list(reinterpret_cast<const char*>(data + 1), size - 1);
    const uint16_t mask = ParseSensorList(list, count);
    if (count < 16)
        Require((mask >> count) == 0);
    const std::string written = FormatSensorList(mask, count);
    Require(ParseSensorList(written, count) == mask);
}

void FuzzAreaTrackers(const uint8_t* data, size_t size) {
    Script script(data, size);
    AreaGeometry g;
    // The picture as the preview last showed one: from the smallest a capture gives to the largest
    // side a setup names.
    g.picture = SIZE{static_cast<LONG>(16 + script.Word(2) % (MD_MAX_SIDE - 15)),
                     static_cast<LONG>(16 + script.Word(2) % (MD_MAX_SIDE - 15))};
    g.unit360 = script.Byte() & 1;
    const int camera = script.Byte() % MD_CAMERA_COUNT;
    const size_t form = script.Byte() & 1 ? sizeof(MDSetupEx) : MD_OLD_FILE_BYTES;
    std::vector<uint8_t> bytes(form);
    script.Bytes(bytes.data(), bytes.size());
    CMotionDetectionInfoEx info;
    if (!info.Load(bytes.data(), bytes.size()))
        return;
    AreaTrackers trackers;
    LoadAreaTrackers(info, camera, g, trackers);
    const int used = CountTrackersInUse(trackers);
    for (int k = 0; k < kAreaTrackers; ++k) {
        const RECT& t = trackers[k];
        if (k >= used) {
            Require(!TrackerInUse(t));
            continue;
        }
        Require(t.left >= g.origin.x && t.top >= g.origin.y);
        Require(t.right <= g.origin.x + g.DisplayWidth() && t.bottom <= g.origin.y + g.DisplayHeight());
        const RECT area = TrackerToArea(t, g, g.picture.cx);
        Require(area.left >= 0 && area.top >= 0);
    }
}

void FuzzCounterLog(const uint8_t* data, size_t size) {
    if (size < 2)
        return;
    FuzzFolder();
    const int p = data[0];
    const bool old = data[1] & 1;
    SYSTEMTIME day{};
    day.wYear = 2026;
    day.wMonth = 12;
    day.wDay = 17;
    const fs::path file = old ? plat::ToLocalPath(CCounterLog::kPath) : CCounterLog2::DayFile(day);
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (!WriteInput(file, data + 2, size - 2))
        return;
    const size_t entry = old ? sizeof(COUNTERINFO) : sizeof(COUNTERINFO2);
    CCounterLog log;
    CCounterLog2 log2;
    const int n = old ? log.GetCount() : log2.GetCount(day);
    Require(n == ((size - 2) % entry == 0 ? static_cast<int>((size - 2) / entry) : 0));
    const CounterPage page = CounterPageOf(n, p);
    Require(page.count >= 0 && page.count <= kCounterPageEntries && page.back <= n &&
            page.count <= page.back);
    COUNTERINFO entries[kCounterPageEntries + 1];
    COUNTERINFO2 entries2[kCounterPageEntries + 1];
    std::memset(entries, 0xEE, sizeof entries);
    std::memset(entries2, 0xEE, sizeof entries2);
    // A page asked beyond the file reads what there is, never past the buffer.
    const int back = page.back + (data[1] >> 1);
    const int read =
        old ? log.ReadLast(entries, back, page.count) : log2.ReadLast(entries2, back, day, page.count);
    Require(read >= 0 && read <= page.count);
    const uint8_t* past = old ? reinterpret_cast<const uint8_t*>(&entries[page.count])
                              : reinterpret_cast<const uint8_t*>(&entries2[page.count]);
    for (size_t i = 0; i < entry; ++i)
        Require(past[i] == 0xEE);
    if (n > 0 && read > 0 && back <= n)
        Require(std::memcmp(old ? static_cast<const void*>(entries) : entries2,
                            data + 2 + static_cast<size_t>(n - back) * entry,
                            static_cast<size_t>(read) * entry) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz_support::Reader kReaders[] = {FuzzSensorList, FuzzAreaTrackers, FuzzCounterLog};
    fuzz_support::RunPicked(data, size, kReaders);
    return 0;
}
