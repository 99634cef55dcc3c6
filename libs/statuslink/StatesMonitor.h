// The site's watcher of its own states: the recorder attaches its state sets, and every change
// they report is broadcast to the connected stations through the status server; a change that the
// recorder marked as an alarm becomes an emergency record, which the monitor's own emergency
// sender pushes to the stations given with SetCenterInfo.
#pragma once

#include "libs/statuslink/EmergencyInfo.h"
#include "libs/statuslink/EmergencyManager.h"
#include "libs/statuslink/LinkProtocol.h"
#include "libs/statuslink/MsgWindow.h"

#include <array>
#include <cstdint>
#include <string_view>

class CCameraStatus;
class CControlStatus;
class CDizudeController;
class CMotionStatus;
class CRecStatus;
class CSensorStatus;

class CStatesMonitor : public osprane::MsgWindow {
public:
    CStatesMonitor();
    ~CStatesMonitor() override = default;

    // Attach a set (not owned) and make the monitor its message window: 0, or 109 for null.
    int SetCameraStateObject(CCameraStatus* set);
    int SetControlObject(CControlStatus* set);
    int SetRecObjct(CRecStatus* set);
    int SetMotionObject(CMotionStatus* set);
    int SetSensorObject(CSensorStatus* set);
    // Attaches the server (not owned) and the monitor to it; null is ignored.
    void SetNetworkSub(CDizudeController* server);
    bool IsEnableNetwork() const { return m_pServer != nullptr; }
    // The stations' view of a kind: 16 entries of 3; for cameras (2) and control outputs (3) the
    // set's states from the first on, up to and including the first 100 (beyond the set).
    void GetState(int32_t* values, uint8_t kind) const;
    // 100 without a recording state, else copies it: 0.
    int GetRecStatus(REC_STATUS* status) const;
    // The site's identity in the emergency records, each text cut to its field.
    void SetSiteInfo(std::string_view siteId, std::string_view address, uint16_t password,
                     std::string_view siteName, std::string_view extra);
    // A station to alarm, handed to the monitor's emergency sender.
    void SetCenterInfo(std::string_view address, uint16_t port, int dialUp, std::string_view phoneNumber);
    void ClearCenterInfo();
    // The alarm tables (16 entries each; entry n non-zero marks channel n+1; null clears a table);
    // sets the emergency flag.
    void SetEmergencyRef(const int32_t* videoLoss, const int32_t* motion, const int32_t* sensor);
    void ClearEmergencyRef();
    int IsSetEmergency() const { return m_nEmergency; }

    osprane::LRESULT WindowProc(osprane::UINT message, osprane::WPARAM wParam,
                                osprane::LPARAM lParam) override;

protected:
    // The monitor's emergency sender, which pushes the alarm records to the stations.
    CEmergencyManager m_sender;

private:
    void OnChangeState(int kind, osprane::LPARAM index);
    bool IsAlarm(int kind, unsigned index) const;

    CCameraStatus* m_pCamera = nullptr;
    CControlStatus* m_pControl = nullptr;
    CRecStatus* m_pRec = nullptr;
    CMotionStatus* m_pMotion = nullptr;
    CSensorStatus* m_pSensor = nullptr;
    CDizudeController* m_pServer = nullptr;
    CEmergencyInfo m_emergency{};
    int32_t m_nEmergency = 0;
    std::array<int32_t, kStateEntries> m_sensorRef{};
    std::array<int32_t, kStateEntries> m_motionRef{};
    std::array<int32_t, kStateEntries> m_videoLossRef{};
};
