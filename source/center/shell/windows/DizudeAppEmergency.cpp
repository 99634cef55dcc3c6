// The emergency-connect port of the application: a site pushes one 212-byte record per
// connection. Each connection gathers its own record (it may arrive in pieces) within
// kEmergencyRecordMs of its accept and is acted on once, when the record is whole, and then
// closed; the port's timer closes a connection whose time is up without its record, whether or not
// anyone else connects, so silent peers never hold places for long. The push has no login, so the
// sender decides: a connection from anyone but the sites of the address book and the senders the
// settings name (each matched by address, or by the address a host name gives) is closed at its
// accept and never holds a place, and an alarm or a backup notice is taken only under the site ID
// of the book's entry the sender matched (a refusal is logged). A backup notice is written into the
// set's descrpt.ini, an alarm goes to the main window, which connects to the address the alarm came
// from (never to the address the record claims) and shows the camera.
#include "source/center/shell/windows/DizudeApp.h"
#include "source/center/shell/windows/MainEmergency.h"

#include "platform/base/Clock.h"
#include "platform/base/PortTable.h"
#include "platform/base/Settings.h"
#include "platform/net/HostAddressCache.h"
#include "source/center/connect/ConnectProcedure.h"
#include "source/center/connect/SiteListFile.h"
#include "source/center/shell/windows/DizudeDlg.h"
#include "source/center/tools/backup/windows/MainBackup.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdio>

namespace {

// What one notice reads of a connection before the rest waits for the next notice.
constexpr int kReceiveChunk = 256;

std::string EmergencySetting(const char* name) {
    return plat::Settings::GetString(plat::Hive::LocalMachine, plat::kPortTableKey, name, "");
}

// The addresses the host names of the book and of the setting gave. The checks run on the
// user-interface thread: a look-up keeps its loop turning.
plat::net::HostAddressCache& SenderNames() {
    static plat::net::HostAddressCache cache(plat::net::HostAddressCache::Wait::Pumping);
    return cache;
}

// Whether the EmergencyConnectSites value names the sender (by its address, or by a host name
// that gives it, as the book's entries are matched), or "*" every sender.
bool IsNamedSender(std::string_view address) {
    const std::string list = EmergencySetting(CDizudeApp::kEmergencySitesValue);
    std::vector<std::string> senders;
    std::string item;
    for (const char c : list + " ") {
        if (c == ' ' || c == ',' || c == ';' || c == '\t') {
            if (!item.empty())
                senders.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    return SenderNames().Names(senders, std::string(address));
}

// What the address book says of a sender: the site IDs of the LAN sites whose address (or the
// address their host name gives) is the sender's, and every site ID the book holds.
struct BookSender {
    std::vector<std::string> matchedIds;
    std::vector<std::string> listedIds;
};

BookSender ReadBookFor(const std::string& sender) {
    BookSender result;
    CSiteItemList book;
    if (CSiteListFile::ReadList(CSiteListFile::kLanList, book) != 0)
        return result;
    std::vector<std::string> addresses;
    for (const CSiteItem& entry : book) {
        if (entry.nKind != CSiteItem::kSite)
            continue;
        addresses.push_back(CSiteListFile::Text(entry.SiteInfo.szAddress));
        result.listedIds.push_back(CSiteListFile::Text(entry.SiteInfo.szSiteID));
    }
    for (const size_t index : SenderNames().Match(addresses, sender))
        result.matchedIds.push_back(result.listedIds[index]);
    return result;
}

// A text from the peer as a log line may show it: anything but printable ASCII becomes '?'.
std::string Printable(std::string text) {
    for (char& c : text)
        if (c < 0x20 || c > 0x7E)
            c = '?';
    return text;
}

bool Holds(const std::vector<std::string>& ids, std::string_view id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

bool CDizudeApp::StartEmergencyListener() {
    const uint16_t port = plat::ReadPort(plat::PortId::EmergencyConnect);
    return StartEmergencyListener(port, EmergencySetting(kEmergencyBindAddressValue));
}

bool CDizudeApp::StartEmergencyListener(uint16_t port, const std::string& bindAddress) {
    StopEmergencyListener();
    auto listener = std::make_unique<CEmergencyListenSocket>(this);
    if (!listener->Create(port, SOCK_STREAM, FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE,
                          bindAddress.empty() ? nullptr : bindAddress.c_str()) ||
        !listener->Listen(5))
        return false;
    m_pEmergencyListener = std::move(listener);
    return true;
}

void CDizudeApp::StopEmergencyListener() {
    m_pEmergencyListener.reset();
    m_emergencySockets.clear();
    if (m_nEmergencyDepth == 0)
        m_closedEmergencySockets.clear();
}

uint16_t CDizudeApp::GetEmergencyPort() const {
    std::string address;
    UINT port = 0;
    return m_pEmergencyListener && m_pEmergencyListener->GetSockName(address, port)
               ? static_cast<uint16_t>(port)
               : 0;
}

void CDizudeApp::DropClosedEmergencySockets() {
    if (m_nEmergencyDepth == 0)
        m_closedEmergencySockets.clear();
}

void CDizudeApp::CloseEmergencyConnection(CEmergencySocket* socket) {
    const auto it = std::find_if(m_emergencySockets.begin(), m_emergencySockets.end(),
                                 [&](const auto& s) { return s.get() == socket; });
    if (it == m_emergencySockets.end())
        return;
    (*it)->Close();
    // Its notice may still be running further up the stack: the object goes later.
    m_closedEmergencySockets.push_back(std::move(*it));
    m_emergencySockets.erase(it);
}

bool CDizudeApp::IsEmergencyOverdue(const CEmergencySocket& socket, uint32_t now) {
    return !socket.m_bActed && now - socket.m_dwAcceptTick >= kEmergencyRecordMs;
}

void CDizudeApp::ExpireEmergencyConnections() {
    if (!m_pEmergencyListener)
        return;
    DropClosedEmergencySockets();
    // Connections that did not deliver their record in time give their place up.
    const uint32_t now = plat::GetTickCount();
    std::vector<CEmergencySocket*> expired;
    for (const auto& s : m_emergencySockets)
        if (IsEmergencyOverdue(*s, now))
            expired.push_back(s.get());
    for (CEmergencySocket* s : expired)
        CloseEmergencyConnection(s);
    SetEmergencyExpiry();
}

void CDizudeApp::SetEmergencyExpiry() {
    if (!m_pEmergencyListener)
        return;
    const uint32_t now = plat::GetTickCount();
    bool waiting = false;
    uint32_t next = kEmergencyRecordMs;
    for (const auto& s : m_emergencySockets) {
        if (s->m_bActed)
            continue; // being carried out: it goes when that ends
        waiting = true;
        const uint32_t elapsed = now - s->m_dwAcceptTick;
        next = std::min(next, elapsed >= kEmergencyRecordMs ? 0 : kEmergencyRecordMs - elapsed);
    }
    if (waiting)
        m_pEmergencyListener->SetExpiryTimer(next);
    else
        m_pEmergencyListener->KillExpiryTimer();
}

int CDizudeApp::AcceptEmergency() {
    if (!m_pEmergencyListener)
        return FALSE;
    ExpireEmergencyConnections();

    auto socket = std::make_unique<CEmergencySocket>(this);
    if (!m_pEmergencyListener->Accept(*socket))
        return FALSE;
    // A stranger is closed at once and holds no place; only a sender that may push a record waits
    // for it. The check may look a name up, turning the loop: closed connections stay until it ends.
    std::string peer;
    UINT peerPort = 0;
    ++m_nEmergencyDepth;
    const bool admitted = socket->GetPeerName(peer, peerPort) && IsEmergencySenderAllowed(peer);
    --m_nEmergencyDepth;
    if (!admitted) {
        socket->Close();
        return FALSE;
    }
    // No room: the oldest connection that is still waiting for its record gives its place up, so
    // that connections held open without a record never keep a site's alarm out.
    if (m_emergencySockets.size() >= kMaxEmergencyConnections) {
        const auto oldest = std::find_if(m_emergencySockets.begin(), m_emergencySockets.end(),
                                         [](const auto& s) { return !s->m_bActed; });
        if (oldest == m_emergencySockets.end()) {
            socket->Close(); // every place holds an alarm being carried out
            return FALSE;
        }
        CloseEmergencyConnection(oldest->get());
    }
    socket->m_dwAcceptTick = plat::GetTickCount();
    CEmergencySocket* const accepted = socket.get();
    m_emergencySockets.push_back(std::move(socket));
    SetEmergencyExpiry();
    // While the check turned the loop (a site the book names by host name), the connection's read
    // notice, or its close, may have come and gone for a socket not listed yet. A read notice comes
    // again only after a read, so the socket reads now what is waiting: without this, a record sent
    // at once would stay unread until the connection's time is up.
    OnEmergencyAlarm(accepted);
    return TRUE;
}

void CDizudeApp::CloseEmergencySocket(CEmergencySocket* socket) {
    CloseEmergencyConnection(socket);
}

void CDizudeApp::OnEmergencyAlarm(CEmergencySocket* socket) {
    const auto known = std::find_if(m_emergencySockets.begin(), m_emergencySockets.end(),
                                    [&](const auto& s) { return s.get() == socket; });
    if (known == m_emergencySockets.end())
        return;
    // Everything waiting is read; what goes past the record is of no use.
    uint8_t buffer[kReceiveChunk];
    bool peerClosed = false;
    for (;;) {
        const int n = socket->Receive(buffer, sizeof buffer);
        peerClosed = n == 0;
        if (n <= 0)
            break;
        socket->m_gatherer.Feed(buffer, static_cast<size_t>(n));
    }
    if (socket->m_bActed)
        return;
    if (peerClosed && !socket->m_gatherer.IsComplete()) {
        // The sender has gone with part of a record, which does nothing; its close notice may have
        // come before the socket was listed.
        CloseEmergencyConnection(socket);
        return;
    }
    if (IsEmergencyOverdue(*socket, plat::GetTickCount())) {
        // Too late, though the timer has not come round yet: a record that took this long is not
        // acted on.
        CloseEmergencyConnection(socket);
        return;
    }
    if (!socket->m_gatherer.IsComplete())
        return; // a short record does nothing
    socket->m_bActed = true;
    EMERGENCY_RECORD record = socket->m_gatherer.Record();
    std::string peer;
    UINT peerPort = 0;
    if (!socket->GetPeerName(peer, peerPort)) {
        CloseEmergencyConnection(socket);
        return;
    }
    // A sender that is not admitted (the book or the setting may have changed since the accept) has
    // nothing written and nothing connected: backup notices create folders and files on this
    // station, alarms connect to the sender. Either is taken only under a site ID the sender may
    // speak for (a backup notice names its site by its site code, an alarm by its site ID), so that
    // no site has another's backup listed or another's alarm raised. The checks may turn the loop.
    ++m_nEmergencyDepth;
    const bool alarm = record.nKind == 0;
    const std::string claimed = alarm ? RecordText(record.szSiteID) : RecordText(record.szSiteCode);
    const bool admitted = IsEmergencySenderAllowed(peer);
    const bool ownId = admitted && MaySpeakFor(peer, claimed);
    const bool notice = ownId && HandleBackupNotice(record);
    --m_nEmergencyDepth;
    if (admitted && !ownId)
        std::fprintf(stderr,
                     "emergency port: %s from %s under site ID \"%s\" refused: not the sender's own site\n",
                     alarm ? "an alarm" : "a backup notice", peer.c_str(), Printable(claimed).c_str());
    if (!ownId || notice) {
        CloseEmergencyConnection(socket);
        return;
    }
    CDizudeDlg* main = g_pDizudeDlg;
    // A site ID that names no site folder, no window, or a window in its search layout: the alarm
    // is not carried out and its connection goes.
    if (!CConnectProcedure::IsPlainSiteId(RecordText(record.szSiteID)) || !main ||
        main->IsSearchPanelShown()) {
        CloseEmergencyConnection(socket);
        return;
    }
    // The client connects only to where the alarm came from.
    SetRecordText(record.szAddress, peer);
    ++m_nEmergencyDepth;
    main->Emergency().CarryOut(record);
    --m_nEmergencyDepth;
    // The record is carried out: the connection has served (a site sends one record per
    // connection) and gives its place up, whether or not the site closes it. The object itself
    // goes at the next accept, as its notice is still running.
    CloseEmergencyConnection(socket);
}

int CDizudeApp::HandleBackupNotice(const EMERGENCY_RECORD& record) {
    if (record.nKind == 0)
        return 0;
    const BackupNoticeResult written = WriteBackupNotice(record, GetLocalAddresses());
    // The set is whole on this station: the window tells whoever asked for it.
    if ((written == BackupNoticeResult::Written || written == BackupNoticeResult::WrittenOldestDropped) &&
        g_pDizudeDlg)
        g_pDizudeDlg->Backup().OnSetAnnounced(RecordText(record.szDrive), RecordText(record.szSetFolder));
    return 1;
}

std::vector<std::string> CDizudeApp::GetLocalAddresses() {
    std::vector<std::string> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return addresses;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) &&
            std::find(addresses.begin(), addresses.end(), text) == addresses.end())
            addresses.push_back(text);
    }
    freeifaddrs(list);
    return addresses;
}

std::string CDizudeApp::GetLocalAddressText() {
    std::string text;
    for (const std::string& address : GetLocalAddresses())
        text += address;
    return text;
}

bool CDizudeApp::IsEmergencySenderAllowed(std::string_view address) {
    if (address.empty())
        return false;
    // The setting's entries: further senders, or "*" for every sender.
    if (IsNamedSender(address))
        return true;
    // The sites of the address book, which the auto-login entries of autolink.dat name too.
    return !ReadBookFor(std::string(address)).matchedIds.empty();
}

bool CDizudeApp::MaySpeakFor(std::string_view address, std::string_view siteId) {
    if (address.empty())
        return false;
    const BookSender book = ReadBookFor(std::string(address));
    if (Holds(book.matchedIds, siteId))
        return true;
    // A sender the setting names speaks for sites the book does not hold, never for one it does:
    // that site's alarms come from its own address.
    return IsNamedSender(address) && !Holds(book.listedIds, siteId);
}
