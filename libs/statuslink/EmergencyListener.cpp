/*
 * Runs on window messages: WindowProc turns the sockets' notices and the sweep timer into
 * accepting, receiving, closing and idle checks. A received packet goes into m_recvPacket and its
 * peer's address into m_strSender; ProcessToRequest checks the sender, ProcessToEmergency checks
 * the record, and LogQuilla or LogAndList stores it and tells the owner before Answer replies.
 * Those two members serve one packet at a time, so m_nBusy guards them while the owner's handler
 * lets further messages in. Open connections fill m_clients from slot 0 without gaps, which
 * accepting, sweeping and destroying rely on.
 */
#include "libs/statuslink/EmergencyListener.h"

#include "libs/statuslink/EmergencyListManager.h"
#include "libs/statuslink/EmergencyProtocol.h"
#include "libs/statuslink/EmergencySettings.h"
#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/LinkMessages.h"
#include "libs/statuslink/LinkSettings.h"
#include "libs/statuslink/LocalClock.h"
#include "libs/statuslink/PacketSocket.h"
#include "libs/statuslink/ResultCodes.h"
#include "libs/statuslink/Util.h"
#include "libs/statuslink/VTrace.h"
#include "platform/base/Clock.h"

#include <algorithm>
#include <cstring>

using namespace osprane;

namespace {

constexpr uint16_t kSiteControlPort = 8080;
constexpr UINT_PTR kIdleTimerId = 1;
// How often the silent connections are looked for.
constexpr uint32_t kIdleSweepMs = 1000;

} // namespace

// Constructor and destructor are defined here because the header only forward-declares
// CPacketSocket, and the unique_ptrs in m_clients need the full type to delete their clients.
CEmergencyListener::CEmergencyListener() = default;

CEmergencyListener::~CEmergencyListener() {
    KillTimer(GetSafeHwnd(), kIdleTimerId);
    // Lines still held in the fold would be lost with the listener, so they are written out now.
    WriteTrace(m_traceFold.TakeAll());
    m_listenSocket.Close();
    for (auto& client : m_clients)
        client.reset();
    DestoryAllEventObject();
}

// Stops at the first step that fails, so the sweep timer runs only once the port is being listened
// on.
int CEmergencyListener::Create(uint16_t port) {
    if (!m_listenSocket.Create(port, EmergencyBindAddress(), CListenSocket::kBacklog))
        return kSocketNotCreated;
    // Accept notices come to this window's WindowProc, so the owner has to be known before
    // listening begins.
    m_listenSocket.SetOwner(this);
    if (!m_listenSocket.Listen())
        return kListenFailed;
    SetTimer(GetSafeHwnd(), kIdleTimerId, kIdleSweepMs);
    return kOk;
}

namespace {

// An address a site is reached at over the network (dotted or a host name), not a telephone number.
bool IsNetworkAddress(const std::string& text) {
    return IsNumericAddress(text) || plat::net::HostAddressCache::IsHostName(text);
}

// Keeps the order of the sites, because the indexes that Match returns for these addresses are
// used on the site list itself.
std::vector<std::string> AddressesOf(const std::vector<osprane::ListedSite>& sites) {
    std::vector<std::string> addresses;
    addresses.reserve(sites.size());
    for (const osprane::ListedSite& site : sites)
        addresses.push_back(site.address);
    return addresses;
}

} // namespace

// Built anew at each call, the check list's entries first and the source's after them, so a change
// in either counts from the next connection or alarm. Either part may be absent; with neither, the
// result is empty.
std::vector<osprane::ListedSite> CEmergencyListener::Listed() const {
    std::vector<osprane::ListedSite> sites;
    if (m_pSiteList)
        for (const CSiteAutoCheckInfo& entry : *m_pSiteList)
            sites.push_back(
                {ReadField(entry.SiteItem.SiteInfo.szAddress), ReadField(entry.SiteItem.SiteInfo.szSiteID)});
    if (m_listedSites) {
        std::vector<osprane::ListedSite> more = m_listedSites();
        sites.insert(sites.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    return sites;
}

bool CEmergencyListener::IsNamed(const std::string& sender) const {
    return m_senderNames.Names(EmergencySites(), sender);
}

bool CEmergencyListener::IsAdmitted(const std::string& address) const {
    if (address.empty())
        return false;
    if (IsNamed(address))
        return true;
    return !m_senderNames.Match(AddressesOf(Listed()), address).empty();
}

bool CEmergencyListener::MaySpeakFor(const std::string& sender, const std::string& siteId) const {
    if (sender.empty())
        return false;
    // One snapshot serves both tests below, so the indexes matched against its addresses stay
    // valid for sites.
    const std::vector<osprane::ListedSite> sites = Listed();
    // Several listed sites may share one address, so each match is looked at: with A and B both
    // listed at the sender's address, it may use either ID.
    for (const size_t index : m_senderNames.Match(AddressesOf(sites), sender))
        if (sites[index].siteId == siteId)
            return true;
    // A named sender speaks for sites the lists do not hold and for dial-up sites, never for a site
    // on the network: that site's alarms come from its own address.
    if (!IsNamed(sender))
        return false;
    // An ID that no entry holds passes, as does one listed only with a telephone number. An ID
    // listed at a host name or dotted address is refused here, since a sender at that address was
    // already allowed above.
    return std::none_of(sites.begin(), sites.end(), [&](const osprane::ListedSite& site) {
        return site.siteId == siteId && IsNetworkAddress(site.address);
    });
}

void CEmergencyListener::SetSiteList(CSiteAutoCheckInfoList* list) {
    if (list)
        m_pSiteList = list;
}

void CEmergencyListener::SetLogMaxSize(int size) {
    m_nLogMaxSize = (size > kMaxLogSize || size < 1) ? kMaxLogSize : size;
}

// The index is the row data LogAndList gave the list row; in a full log it is a ring position and
// says nothing about age. An index outside the log gives null, so the -1 of an empty selection can
// be passed straight in.
std::unique_ptr<CSiteInfo> CEmergencyListener::GetSiteInfo(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_log.size())
        return nullptr;
    const EmergencyLogItem& item = m_log[static_cast<size_t>(index)];
    const CEmergencyInfo& record = item.record;
    // The hand-over connects to where the alarm came from: the address text inside the record is
    // the sender's own claim and is never used.
    if (item.sender.empty())
        return nullptr;
    auto info = std::make_unique<CSiteInfo>();
    // Zeroed first so that the fields not filled below read as 0 or empty.
    std::memset(info.get(), 0, sizeof *info);
    info->wPort = kSiteControlPort;
    info->wPassword = record.wPassword;
    WriteField(info->szAddress, item.sender);
    WriteField(info->szSiteID, ReadField(record.szSiteID));
    WriteField(info->szSiteName, ReadField(record.szSiteName));
    return info;
}

// Both passes walk the same list in the same order, so addresses[i], the indexes in matched and
// the running index all mean entry i. An entry with the right ID but another network address does
// not end the search: if entries 0 and 3 share the ID and only 3 has the sender's address, 3 is
// returned.
int CEmergencyListener::FindInSiteList(const CEmergencyInfo* record, std::string_view sender) const {
    if (!m_pSiteList)
        return -2;
    if (!record || sender.empty())
        return -1;
    const std::string id = ReadField(record->szSiteID);
    // Only a dial-up site, whose entry holds its telephone number, is taken by ID alone, and only
    // from an address the settings name.
    const bool named = IsNamed(std::string(sender));
    std::vector<std::string> addresses;
    for (const CSiteAutoCheckInfo& entry : *m_pSiteList)
        addresses.push_back(ReadField(entry.SiteItem.SiteInfo.szAddress));
    const std::vector<size_t> matched = m_senderNames.Match(addresses, std::string(sender));
    int index = 0;
    for (const CSiteAutoCheckInfo& entry : *m_pSiteList) {
        if (ReadField(entry.SiteItem.SiteInfo.szSiteID) == id) {
            const bool own =
                std::find(matched.begin(), matched.end(), static_cast<size_t>(index)) != matched.end();
            if (own || (named && !IsNetworkAddress(addresses[static_cast<size_t>(index)])))
                return index;
        }
        ++index;
    }
    return -1;
}

// For close and receive notices wParam is the client's slot, so the slot a socket was given by
// SetSlot must stay equal to its index in m_clients.
LRESULT CEmergencyListener::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SOCKET_ACCEPT:
        return OnNotifyAccept(wParam, lParam);
    case WM_SOCKET_CLOSE:
        return OnNotifyClientClose(wParam, lParam);
    case WM_SOCKET_RECEIVE:
        return OnNotifyClientReceive(wParam, lParam);
    case WM_TIMER:
        if (wParam == kIdleTimerId)
            OnIdleTimer();
        return 0;
    default:
        return 0;
    }
}

int CEmergencyListener::OnNotifyAccept(WPARAM, LPARAM) {
    if (m_nConnect >= kSlots)
        return kFailed;
    auto socket = std::make_unique<CPacketSocket>();
    std::string refused;
    // Accept runs the admission test on the peer's address before the socket gets a place. A
    // refused peer's address comes back for the trace; an accept that fails without one is passed
    // over quietly.
    if (!m_listenSocket.Accept(
            *socket, [this](const std::string& peer) { return IsAdmitted(peer); }, refused)) {
        if (!refused.empty())
            Trace("a connection from " + refused + " was closed: not a listed site");
        return kOk;
    }
    if (m_nConnect >= kMaxConnections) {
        // Every place is held: the connection heard from longest ago that has nothing being
        // handled gives its place up, so that connections held open and silent, whoever holds
        // them, never keep a site's alarm out. Its site sends what it still holds at its next push.
        const int idle = IdlestSlot();
        if (idle < 0) {
            socket->Close(); // every place has a packet being handled
            return kOk;
        }
        Trace("the idle connection from " + m_clients[static_cast<size_t>(idle)]->GetPeerAddress() +
              " gave its place up");
        m_clients[static_cast<size_t>(idle)]->Close();
        Destroy(idle);
    }
    // Destroy has lowered m_nConnect, so this slot is free after an eviction too: with 15
    // connections and slot 3 given up, the client of slot 14 moves to 3, m_nConnect becomes 14 and
    // the newcomer takes slot 14.
    const int slot = m_nConnect;
    socket->SetSlot(slot);
    socket->SetOwner(this);
    m_clients[static_cast<size_t>(slot)] = std::move(socket);
    // A new client counts as heard from on arrival; otherwise the zero or the old tick left in
    // this slot could make the next sweep close it before it sends anything.
    m_lastHeard[static_cast<size_t>(slot)] = plat::GetTickCount();
    IncreaseConnect();
    return kOk;
}

int CEmergencyListener::IdlestSlot() const {
    const uint32_t now = plat::GetTickCount();
    int idlest = -1;
    for (int slot = 0; slot < m_nConnect && slot < kSlots; ++slot) {
        const auto& client = m_clients[static_cast<size_t>(slot)];
        if (!client)
            continue;
        const HWND socket = client->GetSafeHwnd();
        // A client with a packet in hand or waiting keeps its place, because the answer still has
        // to go out on that connection.
        if (socket == m_hHandling || std::any_of(m_waiting.begin(), m_waiting.end(),
                                                 [&](const WaitingPacket& w) { return w.socket == socket; }))
            continue;
        // Ages are compared as unsigned differences, which stay right when the tick count turns
        // over: last heard at 0xFFFFFF00 and now 0x100 gives 0x200, an age of 512 ms. Equal ages
        // keep the lower slot.
        if (idlest < 0 ||
            now - m_lastHeard[static_cast<size_t>(slot)] > now - m_lastHeard[static_cast<size_t>(idlest)])
            idlest = slot;
    }
    return idlest;
}

int CEmergencyListener::OnNotifyClientClose(WPARAM wParam, LPARAM) {
    return Destroy(static_cast<int>(wParam));
}

// Finds a client again after slots may have shifted: the window handle stays with its connection,
// while a slot number can pass to another client.
int CEmergencyListener::SlotOf(HWND socket) const {
    for (int slot = 0; slot < m_nConnect && slot < kSlots; ++slot)
        if (m_clients[static_cast<size_t>(slot)] &&
            m_clients[static_cast<size_t>(slot)]->GetSafeHwnd() == socket)
            return slot;
    return -1;
}

int CEmergencyListener::OnNotifyClientReceive(WPARAM wParam, LPARAM) {
    const int slot = static_cast<int>(wParam);
    if (slot < 0 || slot >= kSlots || !m_clients[static_cast<size_t>(slot)])
        return kFailed;
    CPacketSocket& socket = *m_clients[static_cast<size_t>(slot)];
    m_lastHeard[static_cast<size_t>(slot)] = plat::GetTickCount();
    if (m_nBusy) {
        // Inside the handling of an earlier packet: keep this one for afterwards.
        CPacket packet;
        std::unique_ptr<uint8_t[]> body;
        PACKET_HEADER header{};
        // Read into a local packet, since m_recvPacket is still in use by the outer call. One that
        // cannot be read is passed over.
        if (socket.GetPacket(&packet) != kOk || packet.GetArgument(header, body) != kOk)
            return kOk;
        if (m_waiting.size() >= kMaxWaitingPackets) {
            Trace("a packet from " + socket.GetPeerAddress() + " was dropped: too many waiting");
            return kOk;
        }
        WaitingPacket waiting{socket.GetSafeHwnd(), header, {}};
        if (body)
            waiting.body.assign(body.get(), body.get() + header.dwLength);
        m_waiting.push_back(std::move(waiting));
        return kOk;
    }
    // Set before the packet is read and cleared only after the waiting ones are done, so a notice
    // arriving in between takes the branch above and does not overwrite m_recvPacket, m_strSender
    // or m_hHandling.
    m_nBusy = 1;
    if (socket.GetPacket(&m_recvPacket) == kOk) {
        m_strSender = socket.GetPeerAddress();
        m_hHandling = socket.GetSafeHwnd();
        // The client may be destroyed in here, for one by EMG_CLOSE, so the reference socket must
        // not be used after this call.
        ProcessToRequest(slot);
    }
    HandleWaiting();
    m_hHandling = 0;
    m_nBusy = 0;
    return kOk;
}

plat::LineFold::Clock::time_point CEmergencyListener::TraceNow() {
    // The tick count turns over every 49 days: the fold's clock adds its steps, so it only goes on.
    const uint32_t tick = plat::GetTickCount();
    if (!m_traceTickSeen) {
        m_traceTickSeen = true;
        m_traceTick = tick;
    }
    // The unsigned difference is the true step even across a turnover, as long as calls come less
    // than 49 days apart. The first call adds 0, because m_traceTick was just set to tick.
    m_traceElapsed += std::chrono::milliseconds(tick - m_traceTick);
    m_traceTick = tick;
    return plat::LineFold::Clock::time_point{} + m_traceElapsed;
}

void CEmergencyListener::Trace(const std::string& line) {
    WriteTrace(m_traceFold.Add("CEmergencyListener - " + line));
}

void CEmergencyListener::WriteTrace(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        CVTrace::VTrace("%s\n", line.c_str());
}

void CEmergencyListener::OnIdleTimer() {
    // Folded lines that have come due are written even while a packet is being handled, as this
    // touches no slot.
    WriteTrace(m_traceFold.TakeDue());
    // Inside the handling of a packet the slots must stay where they are; the next sweep comes soon.
    if (m_nBusy)
        return;
    const uint32_t now = plat::GetTickCount();
    // Goes from the last slot down because Destroy moves the last client into the freed slot: of
    // slots 0 to 4, closing 2 brings the client of 4 there, and that one has already been looked
    // at. Going upwards would skip it.
    for (int slot = std::min(m_nConnect, kSlots) - 1; slot >= 0; --slot) {
        auto& client = m_clients[static_cast<size_t>(slot)];
        if (!client || now - m_lastHeard[static_cast<size_t>(slot)] < kIdleTimeoutMs)
            continue;
        Trace("the silent connection from " + client->GetPeerAddress() + " was closed");
        client->Close();
        Destroy(slot);
    }
}

void CEmergencyListener::HandleWaiting() {
    while (!m_waiting.empty()) {
        // Taken off the queue before it is handled, because packets arriving meanwhile are
        // appended to m_waiting; the loop goes on until those are done as well. The caller must
        // keep m_nBusy set throughout.
        WaitingPacket waiting = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (m_recvPacket.SetArgument(waiting.header, waiting.body.empty() ? nullptr : waiting.body.data()) !=
            kOk)
            continue;
        const int slot = SlotOf(waiting.socket);
        m_strSender = slot >= 0 ? m_clients[static_cast<size_t>(slot)]->GetPeerAddress() : std::string();
        m_hHandling = waiting.socket;
        ProcessToRequest(slot);
    }
}

void CEmergencyListener::HandlePacket(const PACKET_HEADER& header, const uint8_t* body,
                                      const std::string& sender) {
    if (m_nBusy)
        return;
    m_nBusy = 1;
    if (m_recvPacket.SetArgument(header, body) == kOk) {
        m_strSender = sender;
        ProcessToRequest(-1);
    }
    m_nBusy = 0;
}

void CEmergencyListener::Answer(HWND socket, uint8_t command) {
    // The client may have moved slot or gone while the owner handled the alarm.
    const int slot = SlotOf(socket);
    if (slot < 0)
        return;
    PACKET_HEADER header{};
    CPacket::InitHeader(&header);
    header.byCommand = command;
    // The answer is a bare header, so its length says that no body follows.
    header.dwLength = 0;
    m_clients[static_cast<size_t>(slot)]->Send(&header, sizeof header);
}

int CEmergencyListener::ProcessToRequest(int slot) {
    // The handle is taken before any handling, since the slot can belong to another client once
    // the owner's message loop has run. Answer and the close request look the slot up afresh from
    // it.
    const HWND socket = slot >= 0 && slot < kSlots && m_clients[static_cast<size_t>(slot)]
                            ? m_clients[static_cast<size_t>(slot)]->GetSafeHwnd()
                            : 0;
    switch (m_recvPacket.GetCommand()) {
    case EMG_PUSH: {
        int result = kFailed;
        // Tested again although the accept already did: the lists may have changed since, and a
        // packet given to HandlePacket has not come through the accept at all.
        if (IsAdmitted(m_strSender))
            result = ProcessToEmergency();
        else
            Trace("an alarm from " + m_strSender + " was refused: not a listed site");
        // The answer waits for logging and for the owner's handling. Accepted need not mean
        // logged: kOk also stands for an empty push and, in the Quilla edition, for alarm kinds it
        // does not keep.
        Answer(socket, result != kOk ? EMG_REFUSED : EMG_ACCEPTED);
        break;
    }
    case EMG_CLOSE: {
        const int current = SlotOf(socket);
        if (current >= 0) {
            m_clients[static_cast<size_t>(current)]->Close();
            Destroy(current);
        }
        break;
    }
    default:
        break;
    }
    return kOk;
}

int CEmergencyListener::ProcessToEmergency() {
    const uint32_t length = m_recvPacket.GetPacketLength();
    const uint8_t* body = m_recvPacket.GetBody();
    if (length == 0 || !body)
        return kOk; // nothing to take
    // The copy below reads sizeof record bytes, so a shorter body must not get past here; a longer
    // one is refused as well.
    if (length != sizeof(CEmergencyInfo)) {
        Trace("a push of " + std::to_string(length) + " bytes from " + m_strSender + " was refused");
        return kFailed;
    }
    CEmergencyInfo record;
    // Copied into a record of its own, so the fields can be read whatever the alignment of the
    // body.
    std::memcpy(&record, body, sizeof record);
    // In every edition an alarm is logged only under an ID the sender may speak for.
    if (!MaySpeakFor(m_strSender, ReadField(record.szSiteID))) {
        Trace("an alarm from " + m_strSender + " under another site's ID was refused");
        return kFailed;
    }
    if (CUtil::IsQuilla())
        return LogQuilla(record); // the site it updates is matched by ID and sender there
    return LogAndList(record);
}

// Stores at the front, so index 0 is the newest alarm here, while LogAndList appends. Storing
// comes before matching: an alarm that fits no entry of the check list stays in the log, yet its
// push is answered as refused.
int CEmergencyListener::LogQuilla(const CEmergencyInfo& record) {
    if (record.nEventType != kAlarmVideoLoss)
        return kOk;
    m_log.push_front({record, m_strSender});
    // This edition's log keeps the newest alarms up to the same bound as the others'.
    while (m_log.size() > static_cast<size_t>(kMaxLogSize))
        m_log.pop_back();
    const int index = FindInSiteList(&record, m_strSender);
    if (index < 0)
        return kFailed;
    // An index of 0 or more also proves that m_pSiteList is set, as FindInSiteList gives -2
    // without a list.
    auto entry = m_pSiteList->begin();
    std::advance(entry, index);
    entry->tOccurrence = static_cast<int32_t>(CurrentTime());
    entry->tNotified = 0;
    entry->nConnected = 1;
    std::memcpy(entry->nCameraState, record.nCameraState, sizeof entry->nCameraState);
    // Sent after the entry is updated, so the owner finds the new state when it handles the
    // message.
    if (m_hNotify != 0)
        SendMessage(m_hNotify, WM_CHECK_SITE_DONE, static_cast<WPARAM>(index), 0);
    return kOk;
}

int CEmergencyListener::LogAndList(const CEmergencyInfo& record) {
    // Without a limit set yet, the log keeps the largest number of alarms.
    const size_t limit = static_cast<size_t>(m_nLogMaxSize > 0 ? m_nLogMaxSize : kMaxLogSize);
    int logIndex;
    if (m_log.size() >= limit) {
        // A full log is used as a ring: with a limit of 3 and alarms A, B and C stored, D replaces
        // A at 0 and E replaces B at 1, and past the end the position returns to 0. Stored alarms
        // never shift, which the row data in the list depends on.
        if (m_nRingPos < 0 || static_cast<size_t>(m_nRingPos) >= m_log.size())
            m_nRingPos = 0;
        m_log[static_cast<size_t>(m_nRingPos)] = {record, m_strSender};
        if (m_pListManager) {
            // The owner keeps a status line of its own as the bottom row.
            const int rows = m_pListManager->GetItemCount();
            // Rows run newest first, so rows - 2 is the oldest alarm: of 4 rows, three alarms and
            // the status line, row 2 goes. Fewer than 2 rows, or the -1 of a missing list control,
            // leave no alarm to remove.
            if (rows >= 2)
                m_pListManager->RemoveAt(rows - 2);
        }
        logIndex = m_nRingPos++;
    } else {
        m_log.push_back({record, m_strSender});
        logIndex = static_cast<int>(m_log.size() - 1);
    }
    if (m_pListManager) {
        m_pListManager->InsertItem(record.nEventType, ReadField(record.szSiteID), ReadField(record.szComment),
                                   CUtil::TimeStringGenerate(record.tEventTime, TIME_FORMAT_YMD), logIndex);
        // A nonzero reply from the owner makes the push be answered as refused, though the alarm
        // stays logged and listed.
        if (m_hNotify != 0 && SendMessage(m_hNotify, WM_EMERGENCY_NEW, 0, 0) != 0)
            return kFailed;
    }
    return kOk;
}

// Closes the gap with the last client: freeing slot 1 of 5 moves the client of slot 4 to slot 1
// and leaves m_nConnect at 4. Freeing the last slot moves nothing.
void CEmergencyListener::ReAllocPointer(int slot) {
    if (slot < 0 || slot >= kSlots)
        return;
    const int last = m_nConnect - 1;
    m_clients[static_cast<size_t>(slot)].reset();
    if (last > slot && last < kSlots && m_clients[static_cast<size_t>(last)]) {
        m_clients[static_cast<size_t>(slot)] = std::move(m_clients[static_cast<size_t>(last)]);
        // Later notices of the moved client then carry its new slot. Its last-heard tick has to
        // move with it, or the idle checks would judge it by the freed client's silence.
        m_clients[static_cast<size_t>(slot)]->SetSlot(slot);
        m_lastHeard[static_cast<size_t>(slot)] = m_lastHeard[static_cast<size_t>(last)];
    }
    DecreaseConnect();
}

int CEmergencyListener::Destroy(int slot) {
    // Slots at or above m_nConnect are refused, so the count goes down only for a place that was
    // in use.
    if (slot < 0 || slot >= kSlots || slot >= m_nConnect)
        return kFailed;
    ReAllocPointer(slot);
    return kOk;
}

int CEmergencyListener::DestroyAll(bool) {
    for (int slot = 0; slot < m_nConnect - 1 && slot < kSlots; ++slot) {
        if (m_clients[static_cast<size_t>(slot)])
            m_clients[static_cast<size_t>(slot)]->Close();
        ReAllocPointer(slot);
    }
    return kOk;
}

void CEmergencyListener::DestoryAllEventObject() {
    m_log.clear();
    // The ring starts over with the emptied log, so that the first alarm replaced once it fills
    // again is the oldest one.
    m_nRingPos = 0;
}
