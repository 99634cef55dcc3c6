// The base of the write controllers: one encode manager per camera (16). The now-screen and site
// controllers add where the frames go.
#pragma once

#include "libs/engine/WriteEncodeManager2.h"
#include "platform/imaging/ImageTypes.h"

#include <cstdint>
#include <memory>

class CConstitutionData2;

class CWriteController2 {
public:
    static constexpr int kCameras = 16;

    CWriteController2();
    CWriteController2(const CWriteController2&) = delete;
    CWriteController2& operator=(const CWriteController2&) = delete;
    virtual ~CWriteController2();

    // Replaces the encode managers by sixteen new ones, none encoding yet (the box list is not
    // used here). 0, or 2201 when they cannot be made.
    virtual long Create(CConstitutionData2* boxList);
    // Deletes the sixteen managers. 0.
    virtual long Destroy();
    // Restarts the camera's encoder for a new size. 0.
    virtual long UpdateSize(long camera, const char* path, int width, int height, int x);

    // The manager's Create result, or 1802 when the camera has no manager.
    long CreateEncodeManager(IMGSIZE size, long camera, long codec, long quality, long scanMode,
                             int motionThreshold);
    // Releases the camera's encoder. 0, or 1802.
    long DestroyEncodeManager(long camera);
    // Encoder quality of one camera, or of every camera.
    long SetAttrQS(long camera, int quality, int reserved);
    long SetAttrQS(int quality, int reserved);
    void SetKWaveFormat(uint8_t format, uint8_t format2);
    long SetEncoderMDThreshold(long camera, int threshold);

    // The camera's manager; null for a camera outside 0..15 or before Create.
    CWriteEncodeManager2* GetEncodeManager(long camera) const;

protected:
    std::unique_ptr<CWriteEncodeManager2> m_pManager[kCameras];
};
