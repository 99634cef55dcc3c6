// The recording state of a site: 0 enabled, 1 recording, 2 not recording (the start), 3 disabled,
// with the times recording started and stopped. A change is sent to the message window at once.
#pragma once

#include "libs/statuslink/LinkProtocol.h"
#include "libs/statuslink/MsgWindow.h"
#include "libs/statuslink/Status.h"

#include <cstdint>
#include <string>

class CRecStatus {
public:
    static constexpr uint32_t kEnabled = 0;
    static constexpr uint32_t kRecording = 1;
    static constexpr uint32_t kNotRecording = 2;
    static constexpr uint32_t kDisabled = 3;

    CRecStatus();
    virtual ~CRecStatus() = default;
    CRecStatus(const CRecStatus&) = delete;
    CRecStatus& operator=(const CRecStatus&) = delete;

    void SetRecOn() { SetState(kRecording); }
    void SetRecOff() { SetState(kNotRecording); }
    void SetEnable() { SetState(kEnabled); }
    void SetDisable() { SetState(kDisabled); }
    // The state with its times, owned by the object and refreshed at every call.
    REC_STATUS* GetCurrentState();
    // Either pointer may be null.
    void GetTime(int32_t* start, int32_t* stop) const;
    void SetStartedTime(int32_t time) { m_tStarted = time; }
    void SetRecStopTime(int32_t time) { m_tStop = time; }
    // Stores times and state without telling the window; nothing for null.
    void SetStateAndDate(const REC_STATUS* status);
    // Tells the window (WM_STATE_CHANGED 4, 0) whatever the state.
    void ForceSendStatus();
    // A null window is ignored.
    void SetNotifyHWnd(osprane::MsgWindow* window);

private:
    void SetState(uint32_t state);

    REC_STATUS m_current{};
    std::string m_strName;
    osprane::HWND m_hWnd = 0;
    CStatus m_status;
    int32_t m_tStarted = 0;
    int32_t m_tStop = 0;
};
