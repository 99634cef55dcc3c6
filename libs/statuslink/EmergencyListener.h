// The station's end of the emergency push: listens on the emergency port, takes the sites'
// connections (at most 15 at once; when every place is held, the connection heard from longest
// ago with nothing being handled gives its place to the new one), answers every pushed alarm,
// keeps the alarms in the emergency log with the address they came from, and tells its owner. In
// the Quilla edition only video-loss alarms are kept, and each one updates the matching site of
// the owner's check list.
//
// The push has no login, so the sender's address decides: a connection is kept only from the
// address of a site in the owner's site list (SetSiteList, SetListedSites) or of one the settings
// name (EmergencySettings.h), a site or sender entered by host name by the address its name gives;
// any other is closed at once and takes no place. In every edition an alarm is taken (and logged)
// only under the site ID of a listed site the sender matched (a sender the settings name also
// under an ID the lists do not hold on the network): a site cannot raise another's. In the Quilla
// edition an alarm updates that listed site.
// A connection silent for the idle time-out is closed, so silent peers cannot hold every place.
// What strangers make the listener trace is folded (plat::LineFold): each address's line once a
// period with its count, and at most kTraceLinesPerPeriod new lines a period in all, so a host
// that connects again and again, or many hosts at once, cannot grow the trace file without bound. A
// push whose body is not exactly one record is refused unread. A packet that arrives while an earlier
// one is being handled (the owner's handler runs a message loop) waits in a short queue and is
// handled right after, never inside the earlier one.
#pragma once

#include "libs/statuslink/EmergencyInfo.h"
#include "libs/statuslink/EmergencyTimeout.h"
#include "libs/statuslink/ListenSocket.h"
#include "libs/statuslink/MsgWindow.h"
#include "libs/statuslink/Packet.h"
#include "libs/statuslink/SiteRecords.h"
#include "platform/base/LineFold.h"
#include "platform/net/HostAddressCache.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CEmergencyListManager;
class CPacketSocket;

namespace osprane {
// A site of the owner's own site list: its address (dotted, a host name, or a telephone number)
// and its site ID.
struct ListedSite {
    std::string address;
    std::string siteId;
};
} // namespace osprane

// One alarm of the log and the address of the site that pushed it.
struct EmergencyLogItem {
    CEmergencyInfo record;
    std::string sender;
};
using CEmergencyLog = std::deque<EmergencyLogItem>;

class CEmergencyListener : public osprane::MsgWindow {
public:
    static constexpr int kSlots = 16;
    // Connections open at once: a place is always left for the accept to take.
    static constexpr int kMaxConnections = kSlots - 1;
    static constexpr int kMaxLogSize = 1024;
    // Packets that may wait while another is handled; beyond this they are dropped and traced.
    static constexpr size_t kMaxWaitingPackets = 64;
    // A site pushes at once and closes when done; a connection silent this long is dropped.
    static constexpr uint32_t kIdleTimeoutMs = osprane::kEmergencyIdleTimeoutMs;
    // New trace lines at most within a fold's period (plat::LineFold::kPeriod), whatever the peers.
    static constexpr size_t kTraceLinesPerPeriod = 32;
    // The sites of the owner's own site list, asked for at every connection and every alarm.
    using SiteSource = std::function<std::vector<osprane::ListedSite>()>;

    CEmergencyListener();
    ~CEmergencyListener() override;

    // Listens on the port at the settings' address: 0, 102 when the port cannot be opened, 104 when
    // listening cannot start.
    int Create(uint16_t port);
    // The port listened on (the one chosen when 0 was asked for).
    uint16_t GetPort() const { return m_listenSocket.GetPort(); }
    void SetNotifyHWnd(osprane::MsgWindow* window) { m_hNotify = osprane::HandleOf(window); }
    void SetListManager(CEmergencyListManager* manager) { m_pListManager = manager; }
    // Null keeps the list set before. The addresses of its entries are admitted.
    void SetSiteList(CSiteAutoCheckInfoList* list);
    void SetListedSites(SiteSource source) { m_listedSites = std::move(source); }
    // Whether a connection from this address is kept (see above).
    bool IsAdmitted(const std::string& address) const;
    // Whether an alarm from the sender may carry the site ID: the ID of a listed site whose address
    // is the sender's, or, from a sender the settings name, an ID that no listed site holds with a
    // network address.
    bool MaySpeakFor(const std::string& sender, const std::string& siteId) const;
    // Values above 1024 or below 1 give 1024.
    void SetLogMaxSize(int size);
    int GetLogMaxSize() const { return m_nLogMaxSize; }
    const CEmergencyLog& GetEmergencyLog() const { return m_log; }
    // A site record for the alarm at that log index (control port 8080) with the address the alarm
    // came from, or null.
    std::unique_ptr<CSiteInfo> GetSiteInfo(int index) const;
    // The index of the first listed site with the record's site ID that the sender may speak for:
    // the entry's address (or the address its host name gives) is the sender's, or the entry holds a
    // telephone number (a dial-up site) and the settings name the sender. -1 none, -2 without a list.
    int FindInSiteList(const CEmergencyInfo* record, std::string_view sender) const;
    // Handles the push in the receive packet: 0 taken (or nothing to take), 100 refused.
    int ProcessToEmergency();
    // Handles one packet from sender as a connection's packets are handled, when its connection
    // has gone (no answer goes back): the alarm record is checked, logged and told as any other.
    // Ignored while another packet is being handled.
    void HandlePacket(const PACKET_HEADER& header, const uint8_t* body, const std::string& sender);
    int GetConnectNum() const { return m_nConnect; }
    // Frees the client of the slot and moves the last one into its place: 0, 100 for a bad slot.
    int Destroy(int slot);
    int DestroyAll(bool unused);
    // Frees every logged alarm.
    void DestoryAllEventObject();

    osprane::LRESULT WindowProc(osprane::UINT message, osprane::WPARAM wParam,
                                osprane::LPARAM lParam) override;

protected:
    int OnNotifyAccept(osprane::WPARAM wParam, osprane::LPARAM lParam);
    int OnNotifyClientClose(osprane::WPARAM wParam, osprane::LPARAM lParam);
    int OnNotifyClientReceive(osprane::WPARAM wParam, osprane::LPARAM lParam);
    // Closes the connections silent for the idle time-out.
    void OnIdleTimer();
    // Answers the packet in the receive packet on the client of the slot (-1: the client is gone,
    // the packet is still handled).
    int ProcessToRequest(int slot);
    void ReAllocPointer(int slot);
    void IncreaseConnect() { ++m_nConnect; }
    void DecreaseConnect() { m_nConnect = m_nConnect > 0 ? m_nConnect - 1 : 0; }

private:
    struct WaitingPacket {
        osprane::HWND socket; // the client it came on (handles are never reused)
        PACKET_HEADER header;
        std::vector<uint8_t> body;
    };
    int SlotOf(osprane::HWND socket) const;
    void HandleWaiting();
    int LogQuilla(const CEmergencyInfo& record);
    int LogAndList(const CEmergencyInfo& record);
    void Answer(osprane::HWND socket, uint8_t command);

    // Every listed site, of the site list and of the source.
    std::vector<osprane::ListedSite> Listed() const;
    // Whether the settings name the sender, by address or host name, or name every sender.
    bool IsNamed(const std::string& sender) const;
    // The slot of the connection heard from longest ago whose packet is neither being handled nor
    // waiting; -1 when none is.
    int IdlestSlot() const;
    // Traces a line of what a peer made the listener do, folded; writes lines to the trace file.
    void Trace(const std::string& line);
    static void WriteTrace(const std::vector<std::string>& lines);
    // The fold's clock: the tick count's steps added up.
    plat::LineFold::Clock::time_point TraceNow();

    CSiteAutoCheckInfoList* m_pSiteList = nullptr;
    SiteSource m_listedSites;
    mutable plat::net::HostAddressCache m_senderNames; // the listed host names' addresses
    int m_nRingPos = 0;
    int m_nLogMaxSize = 0;
    int m_nBusy = 0;
    CEmergencyLog m_log;
    CEmergencyListManager* m_pListManager = nullptr;
    osprane::HWND m_hNotify = 0;
    int m_nConnect = 0;
    CPacket m_recvPacket;
    std::string m_strSender;       // of the packet being handled
    osprane::HWND m_hHandling = 0; // the client whose packet is being handled, 0 when none
    std::deque<WaitingPacket> m_waiting;
    std::array<std::unique_ptr<CPacketSocket>, kSlots> m_clients;
    std::array<uint32_t, kSlots> m_lastHeard{}; // tick count of the client's last packet, by slot
    CListenSocket m_listenSocket;
    bool m_traceTickSeen = false;
    uint32_t m_traceTick = 0;
    std::chrono::milliseconds m_traceElapsed{0};
    plat::LineFold m_traceFold{[this] { return TraceNow(); }, kTraceLinesPerPeriod};
};
