/*
 * Encodes raw camera pictures and sends them one of two ways: into the camera's pre-alarm buffer
 * or straight to the writer. SetFrame makes that choice, and SetPreAlarmFrame later moves the
 * buffered frames to the same writer. Create has to succeed before frames can be written. Motion
 * detection runs beside this path and shares only the encode managers with it, asking them whether
 * a camera is still at its first picture.
 */
#include "libs/engine/ControllerSiteWrite2.h"

#include "libs/engine/BufferCodes.h"
#include "libs/engine/VThreadWriteManager2.h"
#include "libs/engine/WriteCodes.h"
#include "platform/imaging/MotionDetectionInfoEx.h"
#include "platform/storerecords/VFrame2.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr long kRingOptions = 1;
constexpr uint32_t kLow24 = 0x00FFFFFF;

bool ValidCamera(long camera) {
    return camera >= 0 && camera < CWriteController2::kCameras;
}

} // namespace

CControllerSiteWrite2::CControllerSiteWrite2() = default;

CControllerSiteWrite2::~CControllerSiteWrite2() {
    CControllerSiteWrite2::Destroy();
}

void CControllerSiteWrite2::_InitMember() {
    m_nMotionAttribute[0] = 6;
    m_nMotionAttribute[1] = 4;
    for (auto& buffer : m_MotionBuffer)
        buffer.clear();
}

long CControllerSiteWrite2::Create(CConstitutionData2* boxList, CTotalIndexManager2* index, long boxIndexSize,
                                   long boxDataSize, CVIFManager* site) {
    long rc = CWriteController2::Create(boxList);
    if (rc != WR_OK)
        return rc;
    if (!m_pWriter)
        m_pWriter = std::make_unique<CVThreadWriteManager2>();
    return m_pWriter->Create(boxList, index, boxIndexSize, boxDataSize, kRingOptions, 0, site);
}

long CControllerSiteWrite2::Destroy() {
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    for (auto& buffer : m_MotionBuffer)
        std::vector<BYTE>().swap(buffer);
    CWriteController2::Destroy();
    if (m_pWriter) {
        m_pWriter->Destroy();
        m_pWriter.reset();
    }
    return WR_OK;
}

long CControllerSiteWrite2::SetFrame(tagWriteControllerFrame* f) {
    if (!f)
        return WR_ERR_BAD_ARGUMENT;
    CWriteEncodeManager2* manager = GetEncodeManager(f->lCamera);
    if (!manager)
        return WR_ERR_NO_MANAGER;
    // A flagged picture whose lRecord is, say, 2 is not held back but goes to the writer like an
    // unflagged one. lMakeFrame has to be set before the manager's SetFrame, which receives it in
    // f.
    const bool preAlarm = f->lRecord == 0 && (f->dwFlags & VF_FLAG_PREALARM);
    f->lMakeFrame = preAlarm ? 1 : 0;
    if (manager->SetFrame(f) != WR_OK)
        return WR_ERR_ENCODE;
    if (preAlarm) {
        // The time is rebuilt from the low 24 bits of the two ID words; an ID word of 0x03000010
        // gives 0x10.
        CVTime time(static_cast<int32_t>(f->dwFrameID1 & kLow24),
                    static_cast<int32_t>(f->dwFrameID2 & kLow24));
        if (manager->PreAlarmProcess(time) == WR_OK)
            return WR_OK;
        manager->ClearKFrame();
        return WR_ERR_WRITE;
    }
    if (!m_pWriter || m_pWriter->PutFrame(manager->GetCompressedFrameGroup()) != WR_OK)
        return WR_ERR_WRITE;
    return WR_OK;
}

long CControllerSiteWrite2::SetPreAlarmFrame(long camera) {
    CWriteEncodeManager2* manager = GetEncodeManager(camera);
    if (!manager)
        return WR_OK; // nothing buffered
    CVFrame2* frame = nullptr;
    // Remove hands over one frame per call, and this loop then owns it: the frame must be
    // destroyed and deleted here whether or not there is a writer. Clearing the pointer keeps a
    // freed frame from being seen in the next round.
    while (manager->GetPreAlarmBuffer()->Remove(&frame) == BUF_OK) {
        if (m_pWriter)
            m_pWriter->PutFrame(frame);
        frame->Destroy();
        delete frame;
        frame = nullptr;
    }
    return WR_OK;
}

long CControllerSiteWrite2::ClearPreAlarmBuffer(int camera) {
    if (camera < -1 || camera >= kCameras)
        return WR_ERR_BAD_ARGUMENT;
    for (long c = 0; c < kCameras; ++c) {
        if (camera != -1 && c != camera)
            continue;
        if (CWriteEncodeManager2* manager = GetEncodeManager(c))
            manager->GetPreAlarmBuffer()->RemoveAll(nullptr);
    }
    return WR_OK;
}

void CControllerSiteWrite2::SetWaterMarkStatus(int status, int camera) {
    if (camera < -1 || camera >= kCameras)
        return;
    for (long c = 0; c < kCameras; ++c)
        if ((camera == -1 || c == camera) && GetEncodeManager(c))
            GetEncodeManager(c)->SetWaterMarkStatus(status);
}

// Sizes the camera's buffer at two bytes per pixel from the detector's current setup, so a new
// setup must be copied in first. A setup of 704 by 480 gives 675840 bytes. Negative sizes count as
// 0, because cast to size_t they would become huge; the empty buffer that results makes
// MotionDetect answer false.
void CControllerSiteWrite2::MakeMotionBuffer(long camera) {
    const MDSetupEx* setup = m_Motion.GetSetup();
    const size_t bytes = static_cast<size_t>(std::max(setup->nWidth[camera], 0)) *
                         static_cast<size_t>(std::max(setup->nHeight[camera], 0)) * 2;
    std::vector<BYTE>(bytes).swap(m_MotionBuffer[camera]);
}

long CControllerSiteWrite2::MotionInit(long camera, const char* path, int x) {
    if (!ValidCamera(camera))
        return WR_ERR_MOTION_REFUSED;
    CMotionDetectionInfoEx info;
    if (!path || !info.Read(path))
        return WR_ERR_MOTION_UNREADABLE;
    CMotionDetectionInfoEx::CopyData(m_Motion.GetSetup(), info.GetData());
    MakeMotionBuffer(camera);
    return m_Motion.InitMotionDetect(x, static_cast<int>(camera)) ? WR_OK : WR_ERR_MOTION_REFUSED;
}

bool CControllerSiteWrite2::MotionDetect(unsigned char* picture, unsigned char camera, IMGRECT* area) {
    if (!picture || !ValidCamera(camera) || m_MotionBuffer[camera].empty())
        return false;
    const CWriteEncodeManager2* manager = GetEncodeManager(camera);
    if (manager && manager->IsFirstFrame()) {
        // The first picture is the detector's reference; recording starts as if it moved.
        std::vector<BYTE>& copy = m_MotionBuffer[camera];
        // The length comes from the setup, not from the picture, so the caller's picture must hold
        // at least width * height * 2 bytes. On this path area is left unwritten.
        std::memcpy(copy.data(), picture, copy.size());
        m_Motion.MotionDetect(copy.data(), camera, nullptr, kMotionLevel);
        return true;
    }
    return m_Motion.MotionDetect(picture, camera, area, kMotionLevel) != FALSE;
}

long CControllerSiteWrite2::UpdateSize(long camera, const char* path, int width, int height, int x) {
    CWriteEncodeManager2* manager = GetEncodeManager(camera);
    if (!manager)
        return WR_ERR_SIZE_UNCHANGED;
    const IMGSIZE size = manager->GetImageSize();
    if (size.cx == width && size.cy == height)
        return WR_ERR_SIZE_UNCHANGED;
    if (!manager->RestartCompress(camera, IMGSIZE{width, height}))
        return WR_ERR_SIZE_UNCHANGED;
    CMotionDetectionInfoEx info;
    // The new size is tried on a copy of the setup, so the detector's own setup stays as it was
    // when UpdateSize refuses it.
    CMotionDetectionInfoEx::CopyData(info.GetData(), m_Motion.GetSetup());
    if (!info.UpdateSize(width, height, x, static_cast<int>(camera)))
        return WR_ERR_SIZE_UNCHANGED;
    if (path)
        info.Write(path);
    CMotionDetectionInfoEx::CopyData(m_Motion.GetSetup(), info.GetData());
    MakeMotionBuffer(camera);
    return m_Motion.InitMotionDetect(x, static_cast<int>(camera)) ? WR_OK : WR_ERR_SIZE_UNCHANGED;
}

void CControllerSiteWrite2::SetMotionAttributes(int first, int second) {
    m_nMotionAttribute[0] = first;
    m_nMotionAttribute[1] = second;
}
