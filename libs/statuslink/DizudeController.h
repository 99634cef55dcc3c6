// The site's end of the status link: listens on the status-link port, serves up to 15 stations at
// once, answers their requests, pushes every state change to all of them and streams memos and
// system-log entries one record per can-send notice. The protocol has no login: the settings store
// names the address to listen on and the stations that are served (LinkSettings.h).
#pragma once

#include "libs/statuslink/ListenSocket.h"
#include "libs/statuslink/MemoManager.h"
#include "libs/statuslink/MsgWindow.h"
#include "libs/statuslink/Packet.h"
#include "libs/statuslink/PacketSocket.h"

#include <array>
#include <cstdint>
#include <memory>

class CDaoDatabase;
class CStatesMonitor;
class CSystemLogManager;

class CDizudeController : public osprane::MsgWindow {
public:
    static constexpr unsigned kSlots = 16;
    // Connections kept open; one more is accepted and closed at once.
    static constexpr unsigned kMaxStations = 15;

    CDizudeController();
    ~CDizudeController() override;

    // Listens on the port (0: any free port, see GetListenPort) at the configured address and opens
    // the memo store on the database (its result is not looked at). 0; 102 when the port cannot be
    // opened, 104 when listening cannot start.
    int Create(uint16_t port, CDaoDatabase* db);
    // Closes the connection of the slot and releases the slot (the last connection moves into it).
    // 0; 100 for a slot outside the table.
    int Destroy(int slot);
    // Closes every connection. 0.
    int DestroyAll(bool unused = false);
    unsigned GetConnectNum() const { return m_nConnectNum; }
    uint16_t GetListenPort() const { return m_listen.GetPort(); }

    // A null monitor is ignored.
    void SetMonitor(CStatesMonitor* monitor);
    bool IsEnableMonitor() const { return m_pMonitor != nullptr; }
    // Null detaches.
    void SetSysLogManager(CSystemLogManager* logs) { m_pSysLog = logs; }

    // ANS_CAMERA_STATUS to every station; 110 without a monitor.
    int SendCameraStatus();
    // The answer of a state kind (1 sensor, 2 camera, 3 control, 4 record) to every station; other
    // kinds send nothing. 0; 110 without a monitor; 111 when a station had to be dropped because a
    // send to it failed (the others still get the answer).
    int SendStatus(int kind);
    // ANS_MEMO or ANS_SYSLOG to one station, then a can-send notice is asked for. 0, or 100 when the
    // send fails or the slot is empty.
    int SendMemo(const MEMO* memo, unsigned slot);
    int SendSystemLog(const SYSTEM_LOG* entry, unsigned slot);
    // Raw bytes to one station: the count or -1; 0 for an empty slot.
    int Send(const void* data, int length, unsigned slot);
    int IsSendAvail(unsigned slot) const;

    osprane::LRESULT WindowProc(osprane::UINT message, osprane::WPARAM wParam,
                                osprane::LPARAM lParam) override;
    // Answers one request a station sent on the socket of the slot (the socket keeps the state of
    // its memo and log transfers). A body shorter than its command's record is not read.
    void HandleRequest(unsigned slot, CPacketSocket& socket, const CPacket& packet);

private:
    void OnNotifyAccept();
    int OnNotifyClientClose(unsigned slot);
    int OnNotifyClientReceive(unsigned slot);
    void OnNotifySendedPacket(unsigned slot);
    void ReleaseSlot(unsigned slot);
    int SendAnswer(unsigned slot, uint8_t command, const void* body, uint32_t length);
    int Broadcast(uint8_t command, const void* body, uint32_t length);
    CPacketSocket* SocketAt(unsigned slot) const;

    std::array<std::unique_ptr<CPacketSocket>, kSlots> m_sockets;
    CListenSocket m_listen;
    CPacket m_recvPacket;
    CStatesMonitor* m_pMonitor = nullptr;
    CMemoManager m_memo;
    CSystemLogManager* m_pSysLog = nullptr;
    unsigned m_nConnectNum = 0;
};
