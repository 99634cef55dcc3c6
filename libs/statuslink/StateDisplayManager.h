// Mirrors a site's states into picture controls: one bitmap per camera, per control output and
// for recording, chosen by state. Bitmaps are the program's resources, named by id here.
#pragma once

#include "libs/statuslink/LinkProtocol.h"
#include "libs/statuslink/MsgWindow.h"
#include "libs/statuslink/StatePicture.h"

#include <array>

class CStateDisplayManager {
public:
    static constexpr int kPictures = 16;

    CStateDisplayManager() = default;
    virtual ~CStateDisplayManager() = default;
    CStateDisplayManager(const CStateDisplayManager&) = delete;
    CStateDisplayManager& operator=(const CStateDisplayManager&) = delete;

    // Bitmaps of camera states 2 (video loss), 1 (on), 3 (disabled) and 4 (unknown), in this order.
    void SetCameraBitMapID(int videoLoss, int on, int disabled, int unknown);
    // Bitmaps of control states 1, 2, 3 and 4.
    void SetControlBitMapID(int on, int off, int disabled, int unset);
    void SetRecBitMapID(int recording, int notRecording);
    // 0 for an index outside 0 to 15 (nothing stored), else 100 with the control stored.
    int SetCamStaticObject(int index, osprane::StatePicture* picture);
    int SetCtrlStaticObject(int index, osprane::StatePicture* picture);
    // 0 when the control is not null, 100 when it is; stored in both cases.
    int SetRecStaticObject(osprane::StatePicture* picture);
    // false for null; else the window that gets WM_RECORDING_ON and WM_RECORDING_OFF.
    bool SetHWnd(osprane::MsgWindow* window);

    // States 1 to 4 show their bitmap; any other state leaves the picture as it is. 0, or 100 for an
    // index outside 0 to 15.
    int SetCameraState(int state, int index);
    int SetControlState(int state, int index);
    // State 1 shows the recording bitmap and sends WM_RECORDING_ON, state 2 the not-recording bitmap
    // with WM_RECORDING_OFF; other states change nothing. 100 for null, else 0.
    int SetRecState(const REC_STATUS* status);
    // Every camera and control picture to state 4, the recording picture to not recording.
    void Clear();

private:
    static int Show(osprane::StatePicture* picture, int bitmap);

    std::array<int, 4> m_cameraBitmaps{}; // by state 1 to 4
    std::array<int, 4> m_controlBitmaps{};
    int m_recordingBitmap = 0;
    int m_notRecordingBitmap = 0;
    std::array<osprane::StatePicture*, kPictures> m_cameraPictures{};
    std::array<osprane::StatePicture*, kPictures> m_controlPictures{};
    osprane::StatePicture* m_recPicture = nullptr;
    osprane::HWND m_hWnd = 0;
};
