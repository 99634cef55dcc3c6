// The Motion page's files as a site gives them: the first byte picks the file that takes the rest
// of the input (the others are as the client itself writes them) and the kind of site. Whatever
// the bytes, the load chain ends without harm; a chain that loads, with every record changed and
// sent, leaves the site holding files that load again to the records sent.
#include "platform/setupfiles/CfgFile.h"
#include "source/center/setup/CameraSetupSchemas.h"
#include "source/center/setup/MotionSetupData.h"
#include "source/center/setup/RecordFile.h"
#include "source/center/setup/StillPreview.h"
#include "testing/fuzz/FuzzFolder.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fuzz_support::FuzzFolder;
using fuzz_support::Require;
using fuzz_support::WriteInput;

template <typename T> bool Same(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool SameAreas(const CMotionDetectionInfoEx& a, const CMotionDetectionInfoEx& b) {
    return std::memcmp(a.GetData(), b.GetData(), sizeof(MDSetupEx)) == 0;
}

// The files of the chain in its order; the input stands in for one of them.
const char* const kFiles[] = {kMotionHwFile, kCameraSetupFile,   kMDSetupFile,    kWTimeFile,
                              kMdsEtcFile,   kMdsAlarmFile,      kPreAlarmFile,   kDCSetupFile,
                              kCaptureFile,  kMotionControlFile, kObjectTrackFile};

// A site's folder of the files as the client writes them: every record zero but the capture and
// motion sizes, which are those of a small picture.
void WriteSiteFiles(const fs::path& site) {
    const auto write = [&](const char* name, size_t size) {
        const std::vector<uint8_t> zeros(size, 0);
        Require(WriteInput(site / name, zeros.data(), zeros.size()));
    };
    write(kMotionHwFile, sizeof(tagHW_SETUP));
    write(kWTimeFile, sizeof(tagWTIME_SETUP));
    write(kMdsEtcFile, 1);
    write(kMdsAlarmFile, 16);
    write(kPreAlarmFile, 16);
    write(kDCSetupFile, sizeof(tagDC_SETUP));
    tagCAPTURE_SETUP capture{};
    capture.nWidth = 320;
    capture.nHeight = 240;
    Require(WriteRecordFile((site / kCaptureFile).string(), &capture, sizeof capture) == 1);
    CMotionDetectionInfoEx motion;
    for (int c = 0; c < MD_CAMERA_COUNT; ++c)
        motion.UpdateSize(320, 240, 8, c);
    Require(motion.Write((site / kMDSetupFile).c_str()) == TRUE);
    tagADJUST_EXT adjust{};
    CfgFile camera;
    Require(camera.SetData(&adjust, AdjustExtSchema, AdjustExtSchemaCount) == CFG_OK);
    Require(camera.SetData(motion.GetData(), MDSetupExtSchema, MDSetupExtSchemaCount) == CFG_OK);
    Require(camera.Save((site / kCameraSetupFile).string(), true) == CFG_OK);
    tagMOTION_CONTROL control{};
    CfgFile controlFile;
    Require(controlFile.SetData(&control, MotionControlSchema, MotionControlSchemaCount) == CFG_OK);
    Require(controlFile.Save((site / kMotionControlFile).string(), true) == CFG_OK);
}

bool CopyFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::remove(to, ec);
    return fs::copy_file(from, to, ec) && !ec;
}

// A link to a site whose files stand in one folder: a fetch copies the site's file into the
// station's folder (none when the site has none), an upload copies it back.
MotionSiteLink SiteLink(const fs::path& site, const fs::path& local, uint8_t kind) {
    MotionSiteLink link;
    link.folder = local.string() + "/";
    link.fetch = [site, local](const std::string& name) {
        std::error_code ec;
        fs::remove(local / name, ec);
        return fs::exists(site / name, ec) && CopyFile(site / name, local / name);
    };
    link.upload = [site, local](const std::string& name) { return CopyFile(local / name, site / name); };
    link.hardwareHeld = [kind] { return (kind & 0x40) == 0; };
    link.loadHardware = [](const std::string& path) {
        tagHW_SETUP hw;
        return ReadRecordFile(path, &hw, sizeof hw) == 1;
    };
    link.requestCapabilities = [] { return true; };
    link.extendedSite = (kind & 0x10) != 0;
    link.unitCode = (kind & 0x20) != 0 ? kUnit360 : 0;
    return link;
}

// Changes every record a Send can carry, as the page's controls would.
void ChangeRecords(CMotionSetupData& data) {
    data.control.abUse[0] ^= 1;
    data.control.anSec[15] += 1;
    data.wtime.abRow[0][0] ^= 1;
    data.wtime.nAreaColour ^= 1;
    data.mdsEtc ^= 1;
    data.alarm[3] ^= 1;
    data.preAlarm[5] ^= 1;
    data.dc.bKept ^= 1;
    data.capture.abMono[2] ^= 1;
    data.adjust.abRecQuality[1] ^= 1;
    data.motion.GetData()->bySensitivity[4] ^= 1;
    IMGRECT area{2, 2, 10, 10};
    data.motion.SetArea(7, 0, &area);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t kind = data[0];
    const char* const fuzzed = kFiles[(kind & 0x0F) % std::size(kFiles)];
    const fs::path site = FuzzFolder() / "motion-site";
    const fs::path local = FuzzFolder() / "motion-station";
    std::error_code ec;
    fs::remove_all(site, ec);
    fs::remove_all(local, ec);
    fs::create_directories(site, ec);
    fs::create_directories(local, ec);
    WriteSiteFiles(site);
    if (!WriteInput(site / fuzzed, data + 1, size - 1))
        return 0;

    const MotionSiteLink link = SiteLink(site, local, kind);
    CMotionSetupData first;
    if (first.LoadAll(link) != MotionLoad::Loaded)
        return 0;
    if (std::strcmp(fuzzed, kObjectTrackFile) == 0) {
        // Camera n is tracked when its whole record is in the file and its flag byte is set.
        uint16_t tracked = 0;
        for (size_t n = 0; n < 16 && (n + 1) * kObjectTrackRecordSize <= size - 1; ++n)
            if (data[1 + n * kObjectTrackRecordSize + kObjectTrackFlagOffset] != 0)
                tracked = static_cast<uint16_t>(tracked | 1u << n);
        Require(first.GetTrackedMask() == tracked);
    }

    ChangeRecords(first);
    const MotionSendResult sent = first.SendChanged(link, true);
    // What the chain read, the client can write back.
    Require(sent.notSent.empty());

    CMotionSetupData again;
    Require(again.LoadAll(link) == MotionLoad::Loaded);
    Require(Same(again.control, first.control));
    Require(Same(again.wtime, first.wtime));
    Require(again.mdsEtc == first.mdsEtc);
    Require(Same(again.alarm, first.alarm));
    Require(Same(again.preAlarm, first.preAlarm));
    Require(Same(again.dc, first.dc));
    Require(Same(again.capture, first.capture) ||
            (first.IsOldCapture() && std::memcmp(&again.capture, &first.capture, kOldCaptureSetupSize) == 0));
    if (first.IsExtended())
        Require(Same(again.adjust, first.adjust));
    Require(SameAreas(again.motion, first.motion));
    return 0;
}
