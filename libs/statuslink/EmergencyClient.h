// One emergency connection of a site to a station: connects over the LAN, or dials the station
// first and connects to the far end of the link, pushes alarm records one at a time and ends with
// EMG_CLOSE. It reports the connect outcome and each finished send to the emergency manager.
#pragma once

#include "libs/statuslink/EmergencyInfo.h"
#include "libs/statuslink/MsgWindow.h"
#include "libs/statuslink/Packet.h"
#include "libs/statuslink/PacketSocket.h"

#include <cstdint>
#include <memory>
#include <string>

class CRasController;

namespace osprane {
// Posted to the manager when the station has closed the connection (wParam 0, lParam the index).
inline constexpr UINT kEmergencyClientClosed = 0x7F20;
} // namespace osprane

class CEmergencyClient : public osprane::MsgWindow {
public:
    CEmergencyClient();
    ~CEmergencyClient() override;

    void SetNotifyHWnd(osprane::HWND window) { m_hNotify = window; }
    void SetIndex(int index) { m_nIndex = index; }
    int GetIndex() const { return m_nIndex; }
    int IsConnected() const { return m_nConnected; }
    int IsConnecting() const { return m_nConnecting; }
    // Whether a dial-up call of this client is up or being made.
    bool HoldsCall() const { return m_pRasController != nullptr; }
    // 0 when the connect started (or one is under way already), 90 without a notify window, 106
    // when the dial or the connect failed at once. A dial-up connect dials the number with the
    // dial-up account and connects to the far end of the link, whatever address is passed.
    int Connect(const std::string& address, uint16_t port, osprane::HWND notify, int dialUp,
                const std::string& phoneNumber);
    // Pushes one record: 0, or 100 when not connected or the send failed.
    int Send(const CEmergencyInfo* record);
    // 0 when sent, 106 when the send failed.
    int SendClose();
    // Ends the connection and hangs up its call.
    void Close();

    osprane::LRESULT WindowProc(osprane::UINT message, osprane::WPARAM wParam,
                                osprane::LPARAM lParam) override;

private:
    int SendPacket(uint8_t command, const void* body, uint32_t length);
    void OnConnect(int error);
    void OnClose();
    void OnReceive();
    void OnSent(int error);

    int m_nSending = 0;
    int m_nIndex = -1;
    // Shared with Connect's own frame: the dial keeps this thread's messages flowing, and a handler
    // that closes the client meanwhile must not free the controller under the dial.
    std::shared_ptr<CRasController> m_pRasController;
    osprane::HWND m_hNotify = 0;
    int m_nConnecting = 0;
    int m_nConnected = 0;
    CPacket m_packet;
    CPacketSocket m_socket;
};
