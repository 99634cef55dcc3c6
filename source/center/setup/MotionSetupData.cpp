/*
 * Fetches a site's motion setup files through a MotionSiteLink into records, and later uploads the
 * ones that were edited. Nearly every record has a loaded twin holding what the site is known to
 * have; SendChanged compares the two and moves the twin only after a successful upload. LoadAll
 * comes first, because the flags it sets decide whether the adjustment section is sent, which file
 * carries the areas and how long the capture record is. CSizeWait is separate: it counts polling
 * intervals until a picture comes or a time bound is reached.
 */
#include "source/center/setup/MotionSetupData.h"

#include "platform/setupfiles/CfgFile.h"
#include "source/center/common/AppUtil.h"
#include "source/center/setup/CameraSetupSchemas.h"
#include "source/center/setup/MotionRules.h"
#include "source/center/setup/RecordFile.h"
#include "source/center/setup/StillPreview.h"

#include <cstring>
#include <fstream>

namespace {

// Compares raw bytes, so it also works for the alarm and pre-alarm arrays, where T is the whole
// array type.
template <typename T> bool Differs(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) != 0;
}

// Compares the setup data behind the two objects, not the objects themselves.
bool SameSetup(const CMotionDetectionInfoEx& a, const CMotionDetectionInfoEx& b) {
    return std::memcmp(a.GetData(), b.GetData(), sizeof(MDSetupEx)) == 0;
}

// Reads a record file the site gave; the record is zero-filled when it did not come.
bool FetchRecord(const MotionSiteLink& link, const char* name, void* record, size_t size) {
    if (link.fetch(name) && ReadRecordFile(link.File(name), record, size))
        return true;
    ClearRecord(record, size);
    return false;
}

// Writes a record's file and uploads it; true when the site acknowledged it.
bool SendRecord(const MotionSiteLink& link, const char* name, const void* record, size_t size) {
    // The upload is tried only after the local file was written, so a failed write never sends an
    // older copy.
    return WriteRecordFile(link.File(name), record, size) && link.upload(name);
}

// Sends the record when it differs from its as-loaded copy, which moves only when the file
// reached the site.
template <typename T>
void SendIfChanged(const MotionSiteLink& link, const char* name, const T& record, T& loaded,
                   std::vector<std::string>& notSent) {
    if (!Differs(record, loaded))
        return;
    // After a failure the loaded copy stays old, so the record still differs and the next
    // SendChanged tries it again. The copy uses memcpy because T may be an array, which cannot be
    // assigned.
    if (SendRecord(link, name, &record, sizeof(T)))
        std::memcpy(&loaded, &record, sizeof(T));
    else
        notSent.push_back(name);
}

} // namespace

std::string MotionSiteLink::File(const std::string& name) const {
    return JoinSiteFile(folder, name);
}

CMotionSetupData::CMotionSetupData() = default;

MotionLoad CMotionSetupData::LoadAll(const MotionSiteLink& link) {
    // Fetch and upload are needed throughout, so they are checked once here; the optional
    // callbacks are tested where they are used.
    if (!link.connected || !link.fetch || !link.upload)
        return MotionLoad::NotConnected;
    // The hardware file is fetched only when the link can tell that the hardware data is not held
    // yet; without that callback the step is skipped.
    if (link.hardwareHeld && !link.hardwareHeld()) {
        if (!link.fetch(kMotionHwFile) || !link.loadHardware || !link.loadHardware(link.File(kMotionHwFile)))
            return MotionLoad::NoHardware;
    }

    if (link.extendedSite) {
        CfgFile file;
        if (!link.fetch(kCameraSetupFile) || file.Load(link.File(kCameraSetupFile), true) != CFG_OK)
            return MotionLoad::Failed;
        // A file that loads carries the areas even when its adjustment section does not read.
        m_bAreasFromIni = true;
        if (file.GetData(&adjust, AdjustExtSchema, AdjustExtSchemaCount, true) != CFG_OK)
            return MotionLoad::Failed;
        adjustLoaded = adjust;
        // Set only once the adjustment section has been read, so SendChanged cannot write an
        // adjustment that never came from the site.
        m_bExtended = true;
        if (!link.requestCapabilities || !link.requestCapabilities())
            return MotionLoad::Failed;
    }

    if (!LoadMotionAreas(link))
        return link.unitCode == kUnit360 || !m_bAreasFromIni ? MotionLoad::NoMotionAreas : MotionLoad::Failed;

    bool ok = FetchRecord(link, kWTimeFile, &wtime, sizeof wtime);
    // Copied before the result is tested: after a failed fetch both records are zero-filled and
    // equal, so a later SendChanged does not upload a blank schedule. The records below follow the
    // same order.
    wtimeLoaded = wtime;
    if (!ok)
        return MotionLoad::Failed;
    ok = FetchRecord(link, kMdsEtcFile, &mdsEtc, sizeof mdsEtc);
    mdsEtcLoaded = mdsEtc;
    if (!ok)
        return MotionLoad::Failed;
    ok = FetchRecord(link, kMdsAlarmFile, alarm, sizeof alarm);
    std::memcpy(alarmLoaded, alarm, sizeof alarm);
    if (!ok)
        return MotionLoad::Failed;
    ok = FetchRecord(link, kPreAlarmFile, preAlarm, sizeof preAlarm);
    std::memcpy(preAlarmLoaded, preAlarm, sizeof preAlarm);
    if (!ok)
        return MotionLoad::Failed;

    // The rotate time never fails the chain.
    if (link.fetch(kDCSetupFile)) {
        ReadRecordFile(link.File(kDCSetupFile), &dc, sizeof dc);
        // Copied whatever the read returned, so the two agree and dc is not taken for an edit.
        dcLoaded = dc;
    }
    if (!ReloadCapture(link))
        return MotionLoad::NoCapture;

    // Only a file that loads but whose section does not read fails the chain.
    CfgFile controlFile;
    if (link.fetch(kMotionControlFile) && controlFile.Load(link.File(kMotionControlFile), true) == CFG_OK) {
        if (controlFile.GetData(&control, MotionControlSchema, MotionControlSchemaCount, true) != CFG_OK)
            return MotionLoad::Failed;
        controlLoaded = control;
    }

    LoadObjectTracking(link);
    return MotionLoad::Loaded;
}

bool CMotionSetupData::LoadMotionAreas(const MotionSiteLink& link) {
    // The 360 unit always keeps its areas in the separate area file, even when the camera setup
    // file loaded.
    if (link.unitCode == kUnit360 || !m_bAreasFromIni) {
        const bool ok = link.fetch(kMDSetupFile) && motion.Read(link.File(kMDSetupFile).c_str());
        if (!ok)
            motion.CleanBuf();
        CMotionDetectionInfoEx::CopyData(motionLoaded.GetData(), motion.GetData());
        return ok;
    }
    // Dropped until the section has been read; after a failure, later loads and sends use the
    // separate area file.
    m_bAreasFromIni = false;
    CfgFile file;
    if (!link.fetch(kCameraSetupFile) || file.Load(link.File(kCameraSetupFile), true) != CFG_OK ||
        file.GetData(motion.GetData(), MDSetupExtSchema, MDSetupExtSchemaCount, true) != CFG_OK)
        return false;
    CMotionDetectionInfoEx::CopyData(motionLoaded.GetData(), motion.GetData());
    m_bAreasFromIni = true;
    return true;
}

bool CMotionSetupData::ReloadCapture(const MotionSiteLink& link) {
    if (!link.fetch(kCaptureFile))
        return false;
    std::ifstream in(LocalFilePath(link.File(kCaptureFile)), std::ios::binary);
    if (!in)
        return false;
    uint8_t bytes[kCaptureSetupSize] = {};
    in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    // The count of bytes really read is passed on, not the buffer size, so the zeros behind a
    // short file never reach the record. A 124-byte file marks the site as old, and SendChanged
    // then writes 124 bytes back.
    m_bOldCapture = ReadCaptureBytes(capture, bytes, static_cast<size_t>(in.gcount()));
    captureLoaded = capture;
    return true;
}

void CMotionSetupData::LoadObjectTracking(const MotionSiteLink& link) {
    if (!link.fetch(kObjectTrackFile))
        return;
    std::ifstream in(LocalFilePath(link.File(kObjectTrackFile)), std::ios::binary);
    if (!in)
        return;
    // Cleared only once the file is open, so a failed fetch keeps the earlier mask.
    m_wTracked = 0;
    std::vector<char> record(kObjectTrackRecordSize);
    for (int camera = 0; camera < 16; ++camera) {
        if (!in.read(record.data(), static_cast<std::streamsize>(record.size())))
            break; // a short file ends the reading
        // Bit n stands for camera n + 1: flags in the first and third records give 0x0005.
        if (record[kObjectTrackFlagOffset] != 0)
            m_wTracked = static_cast<uint16_t>(m_wTracked | 1u << camera);
    }
}

// Each changed file is tried on its own; a failure adds its name to notSent and the rest still go.
// While sizeReady is false the capture record and the separate area file are held back, and they
// stay different from their twins for a later call.
MotionSendResult CMotionSetupData::SendChanged(const MotionSiteLink& link, bool sizeReady) {
    MotionSendResult result;
    std::vector<std::string>& notSent = result.notSent;

    if (Differs(control, controlLoaded)) {
        CfgFile file;
        if (file.SetData(&control, MotionControlSchema, MotionControlSchemaCount) == CFG_OK &&
            file.Save(link.File(kMotionControlFile), true) == CFG_OK && link.upload(kMotionControlFile))
            controlLoaded = control;
        else
            notSent.push_back(kMotionControlFile);
    }
    SendIfChanged(link, kMdsEtcFile, mdsEtc, mdsEtcLoaded, notSent);
    SendIfChanged(link, kMdsAlarmFile, alarm, alarmLoaded, notSent);
    SendIfChanged(link, kPreAlarmFile, preAlarm, preAlarmLoaded, notSent);
    SendIfChanged(link, kDCSetupFile, dc, dcLoaded, notSent);

    // An old site keeps 124 bytes of the capture record.
    if (sizeReady && Differs(capture, captureLoaded)) {
        if (SendRecord(link, kCaptureFile, &capture,
                       m_bOldCapture ? kOldCaptureSetupSize : kCaptureSetupSize))
            captureLoaded = capture;
        else
            notSent.push_back(kCaptureFile);
    }

    // This must run before the extended block below, which sets adjustLoaded to adjust after an
    // upload and would hide the size change.
    for (int n = 0; n < 16; ++n) {
        if (adjust.anImageSizeX[n] != adjustLoaded.anImageSizeX[n] ||
            adjust.anImageSizeY[n] != adjustLoaded.anImageSizeY[n] ||
            adjust.abSize[n] != adjustLoaded.abSize[n])
            result.sizeChanged = true;
    }

    if (m_bExtended) {
        CfgFile file;
        const bool adjustChanged = Differs(adjust, adjustLoaded);
        bool saved = adjustChanged && file.SetData(&adjust, AdjustExtSchema, AdjustExtSchemaCount) == CFG_OK;
        // The areas follow each camera's capture size; the large size gives field-high areas.
        const bool unit360 = link.unitCode == kUnit360;
        for (int n = 0; n < 16; ++n) {
            if (adjust.abSize[n] == 2)
                motion.UpdateSize(unit360 ? 720 : 640, 240, 8, n);
            else
                motion.UpdateSize(unit360 ? 360 : 320, 240, 8, n);
        }
        // Tested after the loop, because UpdateSize may alter the areas even when nobody edited
        // them.
        const bool areasChanged = !unit360 && m_bAreasFromIni && !SameSetup(motion, motionLoaded);
        if (areasChanged && file.SetData(motion.GetData(), MDSetupExtSchema, MDSetupExtSchemaCount) == CFG_OK)
            saved = true;
        // Adjustment and areas share this file, so one save and one upload serve both.
        if (adjustChanged || areasChanged) {
            if (saved && file.Save(link.File(kCameraSetupFile), true) == CFG_OK &&
                link.upload(kCameraSetupFile)) {
                adjustLoaded = adjust;
                if (areasChanged)
                    CMotionDetectionInfoEx::CopyData(motionLoaded.GetData(), motion.GetData());
            } else {
                notSent.push_back(kCameraSetupFile);
            }
        }
    }

    // The exact opposite of the file choice in areasChanged above, so the areas travel by one
    // route only.
    if (sizeReady && (link.unitCode == kUnit360 || !m_bAreasFromIni) && !SameSetup(motion, motionLoaded)) {
        const std::string path = link.File(kMDSetupFile);
        // The 360 unit's file is written with Write, any other unit's with WriteOld.
        const BOOL written =
            link.unitCode == kUnit360 ? motion.Write(path.c_str()) : motion.WriteOld(path.c_str());
        if (written && link.upload(kMDSetupFile))
            CMotionDetectionInfoEx::CopyData(motionLoaded.GetData(), motion.GetData());
        else
            notSent.push_back(kMDSetupFile);
    }

    SendIfChanged(link, kWTimeFile, wtime, wtimeLoaded, notSent);
    return result;
}

// Resets the whole count, so a restart forgets an earlier wait, and returns the delay before the
// first poll.
uint32_t CSizeWait::Start() {
    m_bWaiting = true;
    m_elapsed = 0;
    m_interval = kFirstPollMs;
    return m_interval;
}

CSizeWait::Step CSizeWait::OnPoll(bool pictureCame) {
    // A poll that arrives after the wait has ended changes nothing.
    if (!m_bWaiting)
        return Step::Done;
    // Time is summed from the intervals, not read from a clock. The interval just ended must be
    // added before it is replaced below: after three polls the sum is kFirstPollMs + 2 x kPollMs.
    m_elapsed += m_interval;
    // Tested before the bound, so a picture that comes with the last poll still counts.
    if (pictureCame) {
        m_bWaiting = false;
        return Step::Done;
    }
    if (m_elapsed >= kBoundMs) {
        m_bWaiting = false;
        return Step::GiveUp;
    }
    m_interval = kPollMs;
    return Step::Again;
}
