// The setup files a site gives the client at connect and on the setup pages, as its folder holds
// them: the first byte picks the file, the rest is the file. Whatever the bytes, each reader takes
// the file within its record (a short file leaves the rest as the reader sets it, a long one is cut
// at the record), the texts read stay inside their fields, and what the client writes back reads
// again to the same record.
#include "platform/imaging/MotionDetectionInfoEx.h"
#include "platform/setupfiles/CfgFile.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/session/tests/ScopedSiteContexts.h"
#include "source/center/setup/AcSetupFile.h"
#include "source/center/setup/CameraSetupSchemas.h"
#include "source/center/setup/CaptureRecordFile.h"
#include "source/center/setup/HardwareRules.h"
#include "source/center/setup/MotionRecords.h"
#include "source/center/setup/RecordFile.h"
#include "source/center/setup/SetupSchemas.h"
#include "source/center/setup/SiteInfoRules.h"
#include "source/center/setup/SystemRules.h"
#include "source/center/tools/StillSave.h"
#include "source/center/tools/ptz/PtzSpecTable.h"
#include "testing/fuzz/FuzzFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using fuzz_support::FuzzFolder;
using fuzz_support::Require;
using fuzz_support::WriteInput;

struct Input {
    const uint8_t* data;
    size_t size;
    std::string path; // the file as the site gave it

    // The record a reader of n bytes should hold: the file's first bytes, then fill.
    std::vector<uint8_t> Head(size_t n, uint8_t fill = 0) const {
        std::vector<uint8_t> head(n, fill);
        std::memcpy(head.data(), data, std::min(n, size));
        return head;
    }
};

std::string SitePath(const char* name) {
    return (FuzzFolder() / "site" / name).string();
}

// Every text of a record read within its field: the reader never runs past the field.
void CheckTexts(const char* field, size_t fieldSize, int count) {
    for (int i = 0; i < count; ++i)
        Require(GetFixedText(field + i * fieldSize, fieldSize).size() <= fieldSize);
}

// A plain record file the pages read whole and write back whole: what a short file lacks stays as
// the page set it before the read, and the written file reads back to the same record.
template <typename T> T RecordRoundTrip(const Input& in, const char* backName) {
    T record;
    std::memset(&record, 0x5A, sizeof record);
    Require(ReadRecordFile(in.path, &record, sizeof record) == 1);
    const std::vector<uint8_t> expected = in.Head(sizeof record, 0x5A);
    Require(std::memcmp(&record, expected.data(), sizeof record) == 0);
    const std::string back = SitePath(backName);
    Require(WriteRecordFile(back, &record, sizeof record) == 1);
    T again{};
    Require(ReadRecordFile(back, &again, sizeof again) == 1);
    Require(std::memcmp(&record, &again, sizeof record) == 0);
    return record;
}

void HardwareFile(const Input& in) {
    CSiteSetupStore store;
    Require(store.LoadHwSetup(in.path) && store.m_bHwLoaded == 1);
    const std::vector<uint8_t> expected = in.Head(CSiteSetupStore::kHwSetupSize);
    Require(std::memcmp(store.m_abHwSetup, expected.data(), expected.size()) == 0);
    const std::string back = SitePath("HWSetup.back");
    Require(store.SaveHwSetup(back));
    CSiteSetupStore again;
    Require(again.LoadHwSetup(back));
    Require(std::memcmp(store.m_abHwSetup, again.m_abHwSetup, sizeof store.m_abHwSetup) == 0);

    // The hardware page's view of the same record.
    tagHW_SETUP hw = RecordRoundTrip<tagHW_SETUP>(in, "HWSetup.page");
    CheckTexts(hw.aszCameraName[0], sizeof hw.aszCameraName[0], 16);
    CheckTexts(hw.aszSensorLink[0], sizeof hw.aszSensorLink[0], 16);
    CheckTexts(hw.aszMotionLink[0], sizeof hw.aszMotionLink[0], 16);
    CheckTexts(hw.szEmergencySensors, sizeof hw.szEmergencySensors, 1);
    tagAC_SETUP ac{};
    const int32_t model = in.size > 0 ? 1000 + in.data[0] % 16 : 1004;
    ClearBeyondCounts(hw, ac, HardwareCountsFor(model, (in.size & 1) != 0, hw.nAlarmUse));
    for (int c = 0; c < kSetupCameraCount; ++c)
        (void)IsCameraInUse(hw, c);
}

void OutputsFile(const Input& in) {
    CAcSetupFile file;
    const tagAC_SETUP before = file.m_Setup;
    Require(file.Load(in.path) == 1 && file.m_bLoaded == 1);
    std::vector<uint8_t> expected(sizeof before);
    std::memcpy(expected.data(), &before, sizeof before);
    std::memcpy(expected.data(), in.data, std::min(in.size, sizeof before));
    Require(std::memcmp(&file.m_Setup, expected.data(), expected.size()) == 0);
    CheckTexts(file.m_Setup.aszName[0], sizeof file.m_Setup.aszName[0], 16);
    const std::string back = SitePath("ACSetup.back");
    Require(file.Save(back) == 1);
    CAcSetupFile again;
    Require(again.Load(back) == 1);
    Require(std::memcmp(&file.m_Setup, &again.m_Setup, sizeof file.m_Setup) == 0);

    CSiteSetupStore store;
    Require(store.LoadAcSetup(in.path) && store.m_bAcLoaded == 1);
    const std::vector<uint8_t> block = in.Head(CSiteSetupStore::kAcSetupSize);
    Require(std::memcmp(store.m_abAcSetup, block.data(), block.size()) == 0);
}

void SensorCountFile(const Input& in) {
    CSiteSetupStore store;
    store.m_nCcValue = 77;
    Require(store.LoadCcSetup(in.path));
    const std::vector<uint8_t> expected = in.Head(sizeof store.m_nCcValue);
    Require(std::memcmp(&store.m_nCcValue, expected.data(), expected.size()) == 0);
    const HardwareCounts counts = HardwareCountsFor(1008, false, store.m_nCcValue);
    Require(counts.sensors == (store.m_nCcValue == 1 ? 16 : 8));
}

void EtcFile(const Input& in) {
    CSiteSetupStore store;
    // The store stands in the stack's only slot while it reads, as an open site's does.
    bool loaded = false, same = false;
    {
        session_test::ScopedSiteContexts contexts;
        contexts.SetStore(0, &store).SetTop(0);
        std::memset(contexts.Etc(0), 0x5A, kSiteEtcSize);
        loaded = store.LoadEtcSetup(in.path);
        same = std::memcmp(g_aSiteEtc[0], in.Head(kSiteEtcSize).data(), kSiteEtcSize) == 0;
    }
    Require(loaded && store.m_bEtcLoaded == 1 && same);
}

void PtzFile(const Input& in) {
    CSiteSetupStore store;
    CPtzSpecTable table;
    const std::vector<uint8_t> image = in.Head(kPtzSpecFileSize);
    const std::string folder = (FuzzFolder() / "site").string();
    for (int camera = -1; camera <= kPtzCameras; ++camera) {
        Require(LoadCameraPtzSpec(store, folder, camera, table));
        Require(std::memcmp(store.m_abPtzSpec, image.data(), image.size()) == 0);
        CPtzPanelState* state = table.GetPanelState(camera);
        Require(state != nullptr);
        const tagPTZ_SPEC* record = table.GetSpecRecord(camera);
        Require((record != nullptr) == (camera >= 0 && camera < kPtzCameras));
        Require((state->IsLoaded() != 0) == (record != nullptr));
        for (const char* caption : {state->GetAux1Caption(), state->GetAux2Caption(), state->GetAux3Caption(),
                                    state->GetAux4Caption()})
            Require(std::strlen(caption) <= kPtzCaptionSize);
        // The aux buttons as the panel shows them: C1 to C4, whatever the record's order.
        if (record) {
            int32_t picture = 0;
            Require(state->GetAux1(picture) == record->bAux1 && picture == record->bAux1Picture);
            Require(state->GetAux4(picture) == record->bAux4 && picture == record->bAux4Picture);
        }
    }
}

void SiteInfoFile(const Input& in) {
    // The still saver's reading of the format flag: only a whole record says JPEG.
    Require(still::SysInfoAsksJpeg(in.path) ==
            (in.size >= still::kSysInfoSize && in.data[still::kSysInfoJpegFlag] != 0));
    const tagSYS_INFO record = RecordRoundTrip<tagSYS_INFO>(in, "SysInfo.back");
    const SiteInfoFields shown = ReadSysInfo(record);
    // What the page writes back holds each text to its edit limit; read again it is that text.
    const tagSYS_INFO built = BuildSysInfo(shown);
    const std::string back = SitePath("SysInfo.sent");
    Require(WriteRecordFile(back, &built, sizeof built) == 1);
    tagSYS_INFO again{};
    Require(ReadRecordFile(back, &again, sizeof again) == 1);
    const SiteInfoFields read = ReadSysInfo(again);
    auto cut = [](const std::string& text, size_t limit) { return text.substr(0, limit); };
    Require(read.id == cut(shown.id, kSiteIdLimit));
    Require(read.serverName == cut(shown.serverName, kServerNameLimit));
    Require(read.location == cut(shown.location, kLongFieldLimit));
    Require(read.model == cut(shown.model, kLongFieldLimit));
    Require(read.distributor == cut(shown.distributor, kShortFieldLimit));
    Require(read.saleDate == cut(shown.saleDate, kShortFieldLimit));
    Require(read.other == cut(shown.other, kLongFieldLimit));
    Require(read.note == cut(shown.note, kNoteLimit));
    Require(read.cameraBar == shown.cameraBar && read.sensorBar == shown.sensorBar &&
            read.controlBar == shown.controlBar && read.motionGrid == shown.motionGrid &&
            read.jpeg == shown.jpeg && read.searchTip == shown.searchTip);
    Require(std::memcmp(&again, &built, sizeof built) == 0);
}

void SystemFile(const Input& in) {
    tagSYSTEM_SETUP_HEADER header;
    MakeSystemHeader(header);
    tagSYSTEM_SETUP body{};
    Require(ReadTwoPartRecordFile(in.path, &header, sizeof header, &body, sizeof body) == 1);
    std::vector<uint8_t> expected(sizeof header + sizeof body);
    MakeSystemHeader(*reinterpret_cast<tagSYSTEM_SETUP_HEADER*>(expected.data()));
    std::memcpy(expected.data(), in.data, std::min(in.size, expected.size()));
    Require(std::memcmp(&header, expected.data(), sizeof header) == 0);
    Require(std::memcmp(&body, expected.data() + sizeof header, sizeof body) == 0);
    // The page's reading of the restart schedule, then its write-back.
    Require(RestartModeOf(body.dwMode) >= 0 && RestartModeOf(body.dwMode) <= 2);
    const int entry = TenMinuteEntry(body.bRestartMinute);
    Require(entry >= 0 && entry <= 5);
    ApplyHddChange(body, body.bHddChange != 0, body.dwHddValue);
    Require(body.dwHddValue >= 10);
    const std::string back = SitePath("sSystem.back");
    Require(WriteTwoPartRecordFile(back, &header, sizeof header, &body, sizeof body) == 1);
    tagSYSTEM_SETUP_HEADER headerAgain{};
    tagSYSTEM_SETUP bodyAgain{};
    Require(ReadTwoPartRecordFile(back, &headerAgain, sizeof headerAgain, &bodyAgain, sizeof bodyAgain) == 1);
    Require(std::memcmp(&header, &headerAgain, sizeof header) == 0);
    Require(std::memcmp(&body, &bodyAgain, sizeof body) == 0);
}

void ClockFile(const Input& in) {
    const tagCLOCK_SYNC_SETUP clock = RecordRoundTrip<tagCLOCK_SYNC_SETUP>(in, "sSystem1.back");
    Require(clock.bHour % 24 < 24 && clock.bMinute % 60 < 60);
}

void WatermarkFile(const Input& in) {
    const tagWATERMARK_SETUP loaded = RecordRoundTrip<tagWATERMARK_SETUP>(in, "Watermark.back");
    const tagWATERMARK_SETUP sent = MakeWatermark(loaded, true, false);
    Require(sent.dwInUse == 1 && sent.dwProofImage == 1 && sent.dwTextOverlay == 0 &&
            sent.dwKept == loaded.dwKept);
}

void CaptureFile(const Input& in) {
    CCaptureRecordFile file;
    Require(file.Read(in.path) && file.IsLoaded());
    Require(file.IsOldSite() == (in.size < kCaptureSetupSize));
    std::vector<uint8_t> expected(kCaptureSetupSize, 0);
    expected[offsetof(tagCAPTURE_SETUP, bTrsQuality)] = 2;
    std::memcpy(expected.data(), in.data, std::min(in.size, kCaptureSetupSize));
    Require(std::memcmp(&file.m_record, expected.data(), kCaptureSetupSize) == 0);
    Require(!file.IsChanged());
    const std::string back = SitePath("Capture.back");
    Require(file.WriteIfChanged(back) == 0);
    // The Default button of camera 1, then Send: the file written reads back to the record, in
    // the site's own length.
    file.m_record.acBrightness[0] = static_cast<int8_t>(file.m_record.acBrightness[0] ^ 1);
    file.ResetAdjustment(0, (in.size & 1) != 0);
    file.m_record.abRest[0] = static_cast<uint8_t>(file.m_record.abRest[0] + 1);
    Require(file.WriteIfChanged(back) == 1);
    Require(std::filesystem::file_size(back) ==
            (file.IsOldSite() ? kOldCaptureSetupSize : kCaptureSetupSize));
    file.Acknowledge();
    Require(!file.IsChanged());
    CCaptureRecordFile again;
    Require(again.Read(back));
    Require(again.IsOldSite() == file.IsOldSite());
    const size_t kept = file.IsOldSite() ? kOldCaptureSetupSize : kCaptureSetupSize;
    Require(std::memcmp(&again.m_record, &file.m_record, kept) == 0);
}

// A section of an INI-style setup file through its schema: a file that reads gives a record that,
// written back, reads again to the same record; a refusal leaves the record as it was.
template <typename T> void SchemaFile(const Input& in, const CFGSCHEMAITEM* schema, int count) {
    const std::string text(reinterpret_cast<const char*>(in.data), in.size);
    T record;
    std::memset(&record, 0x5A, sizeof record);
    const T before = record;
    CfgFile file;
    if (file.LoadText(text) != CFG_OK || file.GetData(&record, schema, count, true) != CFG_OK) {
        Require(std::memcmp(&record, &before, sizeof record) == 0);
        return;
    }
    CfgFile out;
    Require(out.SetData(&record, schema, count) == CFG_OK);
    const std::string back = SitePath("schema.ini");
    Require(WriteRecordFile(back, text.data(), text.size()) == 1);
    Require(out.Save(back, true) == CFG_OK);
    CfgFile reread;
    Require(reread.Load(back, true) == CFG_OK);
    T again;
    std::memset(&again, 0xA5, sizeof again);
    Require(reread.GetData(&again, schema, count, true) == CFG_OK);
    Require(std::memcmp(&record, &again, sizeof record) == 0);
}

struct DisplaySwitch {
    uint8_t disableLive;
};

using Reader = void (*)(const Input&);
struct SiteFileReader {
    const char* name;
    Reader read;
};
const SiteFileReader kReaders[] = {
    {"HWSetup.dat", HardwareFile},
    {"ACSetup.dat", OutputsFile},
    {"CCSetup.dat", SensorCountFile},
    {"etc.dat", EtcFile},
    {"PtzSpec.dat", PtzFile},
    {"SysInfo.dat", SiteInfoFile},
    {"sSystem.dat", SystemFile},
    {"sSystem1.dat", ClockFile},
    {"WaterMark.dat", WatermarkFile},
    {"Capture.dat", CaptureFile},
    {"DisplaySetup.ini",
     [](const Input& in) { SchemaFile<DisplaySwitch>(in, SetupEtcSchema, SetupEtcSchemaCount); }},
    {"CameraSetup.ini",
     [](const Input& in) { SchemaFile<tagADJUST_EXT>(in, AdjustExtSchema, AdjustExtSchemaCount); }},
    {"CameraSetup.ini",
     [](const Input& in) { SchemaFile<MDSetupEx>(in, MDSetupExtSchema, MDSetupExtSchemaCount); }},
    {"MotionControlSetup.ini",
     [](const Input& in) {
         SchemaFile<tagMOTION_CONTROL>(in, MotionControlSchema, MotionControlSchemaCount);
     }},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const SiteFileReader& reader = kReaders[data[0] % std::size(kReaders)];
    std::error_code ec;
    const std::filesystem::path folder = FuzzFolder() / "site";
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    Input in{data + 1, size - 1, (folder / reader.name).string()};
    // An exact-size heap copy, so that a read past the file meets the sanitizer.
    const std::vector<uint8_t> bytes(in.data, in.data + in.size);
    static const uint8_t kNone = 0;
    in.data = bytes.empty() ? &kNone : bytes.data(); // an empty file still has a place to copy from
    if (!WriteInput(in.path, in.data, in.size))
        return 0;
    reader.read(in);
    return 0;
}
