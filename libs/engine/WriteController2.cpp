/*
 * Keeps one encode manager per camera and passes each call on to the one the camera number picks,
 * looked up through GetEncodeManager. Create has to run first: until then every slot is null and
 * the per-camera setters answer WR_ERR_NO_MANAGER. Even then a manager has no encoder before
 * CreateEncodeManager gives it one.
 */
#include "libs/engine/WriteController2.h"

#include "libs/engine/WriteCodes.h"

#include <new>

CWriteController2::CWriteController2() = default;

CWriteController2::~CWriteController2() {
    CWriteController2::Destroy();
}

long CWriteController2::Create(CConstitutionData2* /*boxList*/) {
    // Named with its class so that no override in a derived class runs here.
    CWriteController2::Destroy();
    for (auto& manager : m_pManager) {
        manager.reset(new (std::nothrow) CWriteEncodeManager2);
        if (!manager) {
            // Managers made before the failure go too, so the slots are either all filled or all
            // null.
            CWriteController2::Destroy();
            return WR_ERR_CONTROLLER;
        }
    }
    return WR_OK;
}

long CWriteController2::Destroy() {
    for (auto& manager : m_pManager)
        manager.reset();
    return WR_OK;
}

CWriteEncodeManager2* CWriteController2::GetEncodeManager(long camera) const {
    if (camera < 0 || camera >= kCameras)
        return nullptr;
    return m_pManager[camera].get();
}

long CWriteController2::UpdateSize(long camera, const char* /*path*/, int width, int height, int /*x*/) {
    if (CWriteEncodeManager2* manager = GetEncodeManager(camera)) {
        // An unchanged size leaves the encoder running, since a restart also begins the frame
        // count of the second anew.
        const IMGSIZE size = manager->GetImageSize();
        if (size.cx != width || size.cy != height)
            manager->RestartCompress(camera, IMGSIZE{width, height});
    }
    return WR_OK;
}

long CWriteController2::CreateEncodeManager(IMGSIZE size, long camera, long codec, long quality,
                                            long scanMode, int motionThreshold) {
    CWriteEncodeManager2* manager = GetEncodeManager(camera);
    if (!manager)
        return WR_ERR_NO_MANAGER;
    return manager->Create(size, camera, codec, quality, scanMode, motionThreshold);
}

long CWriteController2::DestroyEncodeManager(long camera) {
    CWriteEncodeManager2* manager = GetEncodeManager(camera);
    if (!manager)
        return WR_ERR_NO_MANAGER;
    return manager->Destroy();
}

long CWriteController2::SetAttrQS(long camera, int quality, int /*reserved*/) {
    CWriteEncodeManager2* manager = GetEncodeManager(camera);
    if (!manager)
        return WR_ERR_NO_MANAGER;
    return manager->SetStatus(0, quality);
}

long CWriteController2::SetAttrQS(int quality, int /*reserved*/) {
    // A manager without an encoder refuses the quality and does not remember it, so this reaches
    // only cameras already encoding.
    for (auto& manager : m_pManager)
        if (manager)
            manager->SetStatus(0, quality);
    return WR_OK;
}

void CWriteController2::SetKWaveFormat(uint8_t format, uint8_t format2) {
    for (auto& manager : m_pManager)
        if (manager)
            manager->SetKWaveFormat(format, format2);
}

long CWriteController2::SetEncoderMDThreshold(long camera, int threshold) {
    CWriteEncodeManager2* manager = GetEncodeManager(camera);
    if (!manager)
        return WR_ERR_NO_MANAGER;
    manager->SetMDThreshold(threshold);
    return WR_OK;
}
