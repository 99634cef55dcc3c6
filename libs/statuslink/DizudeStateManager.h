// The station's store of the states a site reports: 16 camera states, 16 control output states and
// the recording state. The status client feeds it; an attached display manager shows every value;
// the notify window hears when a whole set was replaced.
#pragma once

#include "libs/statuslink/CameraStatus.h"
#include "libs/statuslink/ControlStatus.h"
#include "libs/statuslink/LinkProtocol.h"
#include "libs/statuslink/MsgWindow.h"
#include "libs/statuslink/RecStatus.h"

#include <cstdint>

class CStateDisplayManager;

class CDizudeStateManager {
public:
    CDizudeStateManager();
    virtual ~CDizudeStateManager() = default;
    CDizudeStateManager(const CDizudeStateManager&) = delete;
    CDizudeStateManager& operator=(const CDizudeStateManager&) = delete;

    // 1 on, 2 video loss, 3 disabled; any other value keeps the stored state. The display manager
    // is told the value in every case.
    void SetCameraState(int index, int state);
    // 1 on, 2 off, 3 disabled; others keep the stored state.
    void SetControlState(int index, int state);
    // The first count values (at most 16) of a 16-value array as above, then WM_STATE_CAMERA. 100
    // for null, else 0.
    int SetCameraState(const int32_t* values, int count);
    int SetControlState(const int32_t* values, int count);
    // Stores times and state as they stand, shows them, then WM_STATE_RECORD. 100 for null, else 0.
    int SetRecState(const REC_STATUS* status);
    // The stored state, owned by the store and refreshed at every call.
    REC_STATUS* GetRecState();
    // Copies it into out too (when not null).
    REC_STATUS* GetRecState(REC_STATUS* out);
    // Copy the 16 stored states; nothing for null.
    void GetCameraStatus(int32_t* out) const;
    void GetCtrlStatus(int32_t* out) const;
    // 109 for null, else 0.
    int SetDisplayManager(CStateDisplayManager* display);
    void SetNotifyHWnd(osprane::MsgWindow* window) { m_hNotify = osprane::HandleOf(window); }

private:
    CStateDisplayManager* m_pDisplay = nullptr;
    CCameraStatus m_camera;
    CControlStatus m_control;
    CRecStatus m_rec;
    osprane::HWND m_hNotify = 0;
};
