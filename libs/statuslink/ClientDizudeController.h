// The station's end of one status link: connects to a site's status server, sends the requests,
// feeds the answers into the attached state store, collects the memos and system-log entries it
// receives (newest first) and tells one user window about everything that happens. Everything
// runs on the thread that made the object.
#pragma once

#include "libs/statuslink/ActivityMonitor.h"
#include "libs/statuslink/LinkProtocol.h"
#include "libs/statuslink/MsgWindow.h"
#include "libs/statuslink/Packet.h"
#include "libs/statuslink/PacketSocket.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>

class CDizudeStateManager;
class CRasController;

class CClientDizudeController : public osprane::MsgWindow {
public:
    // The fixed address of a site at the far end of a dial-up link.
    static constexpr const char* kDialUpSiteAddress = "192.168.55.1";
    // Received records kept per list; a site that sends more is not believed and the rest is dropped.
    static constexpr size_t kMaxReceivedRecords = 65536;

    CClientDizudeController();
    ~CClientDizudeController() override;

    // A null window is ignored.
    void SetNotifyHWnd(osprane::MsgWindow* window);
    // 0 when the connect is under way (the outcome comes as WM_SOCKET_CONNECT), 90 without a notify
    // window, 120 while an attempt is under way, 106 when the dial or the connect fails at once. A
    // dial-up connect dials the number with the dial-up account (DialUpAccount.h) and connects to
    // the far end of the link, whatever address is passed; a failed dial stays marked as under way
    // until Disconnect. The dial keeps this thread's messages flowing.
    int ConnectTo(const std::string& address, uint16_t port, osprane::MsgWindow* notify, int dialUp,
                  const std::string& phoneNumber);
    bool IsConnected() const { return m_bConnected; }
    bool IsConnecting() const { return m_bConnecting; }
    // Ends the link in any state and frees the received records; no message.
    void Disconnect();

    // Requests: 0 when sent, 100 when the send fails.
    int RequestCameraStatus(int value);
    int RequestCtrlStatus(int value);
    int RequestRecStatus();
    int SendWriteMemo(MEMO memo);
    int RequestMemoList();
    int RequestMemoCancel();
    int RequestMemoDel(int id);
    int RequestSystemLog(const SEARCH_TIME_NET* range);
    int RequestSysLogSendCancel();
    int RequestSysLogDel(int id);
    int RequestHeartBeat();

    // The received records, newest first; the caller may remove entries.
    std::list<MEMO>& GetMemoList() { return m_memos; }
    std::list<SYSTEM_LOG>& GetSysLogList() { return m_logs; }
    void RemoveMemoData() { m_memos.clear(); }
    void RemoveSysteLogData() { m_logs.clear(); }
    // 0 for null; else attaches the store (not owned) and gives 1.
    int SetStateMonitor(CDizudeStateManager* store);
    CActivityMonitor* GetActiveMonitor() { return &m_activity; }

    osprane::LRESULT WindowProc(osprane::UINT message, osprane::WPARAM wParam,
                                osprane::LPARAM lParam) override;
    // Takes one answer the site sent apart: the states into the attached store, memos and log
    // entries into their lists, the ends and heartbeats to the notify window. A body shorter than
    // its command's record is not read.
    void TakeAnswer(const CPacket& packet);

private:
    int SendPacket(uint8_t command, const void* body, uint32_t length);
    void OnNotifyConnected(int error);
    void OnNotifyClientClose(osprane::WPARAM wParam, osprane::LPARAM lParam);
    void OnRecvPacket();
    void OnSendedPacket();
    void Notify(osprane::UINT message);
    void HangUpDialUp();

    CActivityMonitor m_activity;
    // While a dial-up link is held. Shared with ConnectTo's own frame: the dial keeps this thread's
    // messages flowing, and a handler that disconnects meanwhile must not free the controller
    // under the dial.
    std::shared_ptr<CRasController> m_pRasController;
    CDizudeStateManager* m_pStateManager = nullptr;
    CPacket m_recvPacket;
    CPacket m_reqPacket;
    CPacketSocket m_socket;
    bool m_bConnected = false;
    bool m_bConnecting = false;
    std::list<MEMO> m_memos;
    std::list<SYSTEM_LOG> m_logs;
    osprane::HWND m_hNotify = 0;
};
