// The recording controller of one site: every raw camera picture of the recorder is encoded
// through the per-camera encode managers; pre-alarm pictures wait in the managers' pre-alarm
// buffers until an alarm asks for them, every other frame goes to the store through the
// controller's writer thread. Motion detection runs on the raw pictures, and the watermark is
// switched per camera. One recording thread drives the controller.
#pragma once

#include "libs/engine/WriteController2.h"
#include "platform/imaging/ImageTypes.h"
#include "platform/imaging/MotionDetectionEx.h"

#include <memory>
#include <vector>

class CConstitutionData2;
class CTotalIndexManager2;
class CVIFManager;
class CVThreadWriteManager2;

class CControllerSiteWrite2 : public CWriteController2 {
public:
    static constexpr int kMotionLevel = 10; // changed blocks an area needs to report motion

    CControllerSiteWrite2();
    ~CControllerSiteWrite2() override;

    using CWriteController2::Create;
    // Makes the sixteen encode managers and opens the store for writing (a ring of boxes:
    // options 1, no reserve). 0, or the writer's error: the managers are made all the same, but
    // no frame is written until a Create succeeds.
    long Create(CConstitutionData2* boxList, CTotalIndexManager2* index, long boxIndexSize, long boxDataSize,
                CVIFManager* site);
    // Frees the motion buffers, the encode managers and the writer (which closes its box). 0.
    long Destroy() override;
    // A new picture size for a camera: the encoder is restarted, the motion setup follows the
    // size and is written to path. 0, or 2101 (no size change, or the detector refused).
    long UpdateSize(long camera, const char* path, int width, int height, int x) override;
    virtual void _InitMember();

    // Encodes a picture: a pre-alarm picture (flag 0x4 with record word 0) is kept in its
    // camera's pre-alarm buffer, any other written. 0, 1802 (no manager), 1803 (encoding failed),
    // 1804 (the frame could not be buffered or written).
    long SetFrame(tagWriteControllerFrame* frame);
    // An alarm starts: the camera's buffered frames are written, oldest first. 0.
    long SetPreAlarmFrame(long camera);
    // Empties the camera's pre-alarm buffer, or every camera's for -1. 0, or 1003.
    long ClearPreAlarmBuffer(int camera);
    // Watermark on (non-zero) or off for a camera 0..15, or for every camera with -1.
    void SetWaterMarkStatus(int status, int camera);
    // Reads the motion setup (path) for a camera and starts its detector in blocks of x pixels.
    // 0, 2302 (the file could not be read), 2301 (the detector refused the setup).
    long MotionInit(long camera, const char* path, int x);
    // True when the camera's picture shows motion in its areas; area receives where.
    bool MotionDetect(unsigned char* picture, unsigned char camera, IMGRECT* area);
    void SetMotionAttributes(int first, int second);
    CVThreadWriteManager2* GetWriteManager() { return m_pWriter.get(); }
    void Close(int) {}

private:
    void MakeMotionBuffer(long camera);

    CMotionDetectionEx m_Motion;
    int m_nMotionAttribute[2] = {6, 4}; // stored for the recorder; nothing reads them
    std::vector<BYTE> m_MotionBuffer[kCameras];
    std::unique_ptr<CVThreadWriteManager2> m_pWriter;
};
