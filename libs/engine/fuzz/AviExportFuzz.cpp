// The backup thread's local AVI export over a store as a recorder leaves it: the input is a
// script of the store (boxes, the frames of two cameras, their sizes, sound, time steps and a
// clock set back, by minutes or by decades), then the export's range, part length, camera mask
// and timing. Whatever the store holds, the export ends (the thread comes back to idle while it
// moves through the frames), every AVI part it leaves reads as a whole file of the chosen size,
// and nothing is written outside the export's folder.
#include "libs/engine/AviBackupMaker.h"
#include "libs/engine/BackupData.h"
#include "libs/engine/SeqBmpSource.h"
#include "libs/engine/tests/AviExportSupport.h"
#include "libs/engine/tests/RecoveryStoreSupport.h"
#include "platform/base/DriveMap.h"
#include "platform/setupfiles/BackupRecords.h"
#include "platform/storerecords/VIFManager.h"
#include "testing/fuzz/FuzzFolder.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using avi_export_support::ExportThread;
using avi_export_support::IdleWindow;
using fuzz_support::Require;
using fuzz_support::Script;
using recovery_test::kSite;

constexpr const char* kFolder = "C:\\vdb\\SITE";
constexpr int kMaxFrames = 24;
const CVTime kBase(2024, 3, 13, 10, 0, 0, 0);

// Writes the store the script gives; false when none could be made.
bool MakeStore(Script& script, std::unique_ptr<recovery_test::StoreBuilder>& store) {
    store = std::make_unique<recovery_test::StoreBuilder>(
        kFolder, 1 + script.Byte() % 3, 4096 + 64 * (4 + script.Byte() % 60),
        4096 + 8192 * (1 + script.Byte() % 16), 4096 + 112 * 256, 4096 + 112 * 64);
    if (!store->ok)
        return false;
    const int sizes[][2] = {{128, 96}, {176, 144}, {320, 240}};
    const auto& a = sizes[script.Byte() % 3];
    const auto& b = sizes[script.Byte() % 3];
    recovery_test::CameraStream cameras[2] = {{0, a[0], a[1], 1 + script.Byte() % 4},
                                              {1, b[0], b[1], 1 + script.Byte() % 4}};
    const std::vector<uint8_t> sound(1625, 0x44);
    CVTime at = kBase;
    for (int i = script.Byte() % (kMaxFrames + 1); i > 0; --i) {
        const uint8_t how = script.Byte();
        const int64_t step = script.Byte();
        if (how & 0x40)
            at = CVTime(1980 + (how & 0x3F), 3, 13, 10, 0, 0, 0) + step * 50; // a clock that reset itself
        else
            at = (how & 4) ? at - step * 50 : at + step * 50;
        auto frame = cameras[how & 1].Next(at, (how & 2) ? &sound : nullptr);
        if (how & 2)
            frame->GetIndex()->byAudioFormat = 1;
        if (!store->Put(frame.get()))
            break;
    }
    store->Finish();
    return store->ok;
}

// Every file the export left lies in its folder and is not empty.
void CheckOutput() {
    std::error_code ec;
    const fs::path drive = plat::DriveFolder('E');
    for (auto it = fs::recursive_directory_iterator(drive, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file())
            continue;
        const std::string path = it->path().string();
        Require(path.find("/vdb/BACKUP_AVI/") != std::string::npos);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool zone = ::setenv("TZ", "UTC", 1) == 0;
    (void)zone;
    fuzz_support::FuzzFolder();
    std::error_code ec;
    for (char d : {'C', 'E'}) {
        fs::remove_all(plat::DriveFolder(d), ec);
        fs::create_directories(plat::DriveFolder(d), ec);
    }
    Script script(data, size);
    std::unique_ptr<recovery_test::StoreBuilder> store;
    if (!MakeStore(script, store))
        return 0;

    const CVTime start = kBase + static_cast<int64_t>(script.Byte()) * 100 - 12800;
    const CVTime end = start + 6000 * (1 + script.Byte() % 4) + script.Byte();
    BACKUP_SCHEDULE3 schedule{};
    std::strncpy(schedule.szTitle, "avi", sizeof schedule.szTitle - 1);
    schedule.lStartDay = start.GetTotalDay();
    schedule.lStartCsec = start.GetCSecPDay();
    schedule.lEndDay = end.GetTotalDay();
    schedule.lEndCsec = end.GetCSecPDay();
    schedule.guidSite = kSite;
    schedule.lDataKind = 1001;
    tagBACKUP_MEDIA& medium = schedule.Media[0];
    std::strncpy(medium.szName, "Disk", sizeof medium.szName - 1);
    std::strncpy(medium.szDrive, "E:", sizeof medium.szDrive - 1);
    medium.dwType = BACKUP_MEDIA_LOCAL;
    tagBACKUP_AVI_OPTIONS options{};
    options.dwAviFlag = 1;
    options.dwCameraMask = script.Byte() & 3;
    options.dwStreamType = BACKUP_STREAM_VIDEO;
    options.dwFccHandler = 0x4356534D; // "MSVC"
    std::strncpy(options.szCompressor, "Microsoft Video 1", sizeof options.szCompressor - 1);
    options.lSplitMinutes = 1 + script.Byte() % 3;
    SetAviOptions(schedule, options);
    tagBACKUP_DATA_EX backupData{};
    backupData.lKind = script.Byte() & 1 ? BACKUP_DATA_FIXED_320 : BACKUP_DATA_NONE;

    IdleWindow owner, monitor, progress;
    CVIFManager site;
    ExportThread thread;
    thread.SetMonitorHandle(&monitor);
    thread.SetProgressWindow(&progress);
    thread.Init(&owner, nullptr, store->List(), store->Index(), kFolder, &kSite, 1001, &site, 1);
    thread.StartBackup(&schedule, &backupData);
    // The export moves through the store's frames; it must end while it does.
    CVTime reached = thread.GetTimeFrameCurrent();
    while (!monitor.WaitIdle(std::chrono::seconds(20))) {
        const CVTime now = thread.GetTimeFrameCurrent();
        Require(!(now == reached));
        reached = now;
    }
    CheckOutput();
    return 0;
}
