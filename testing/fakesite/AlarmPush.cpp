/*
 * Fills the fixed-layout records of the emergency-connect port and writes them to an IPv4 TCP
 * connection. The two Make functions only build a record; an AlarmPush owns one socket, which
 * Connect opens, Send and SendRecord write to and Close gives back. PushRecord runs the whole
 * sequence for a caller that needs nothing in between.
 */
#include "testing/fakesite/AlarmPush.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace fakesite {

EMERGENCY_RECORD MakeAlarmRecord(const std::string& siteId, const std::string& addressText, int32_t password,
                                 int32_t displaySecs, int32_t camera) {
    // Zeroed first, so the backup fields that an alarm leaves unset go out as zeros; nKind is 0
    // for an alarm and 1 for a backup notice.
    EMERGENCY_RECORD record{};
    SetRecordText(record.szSiteID, siteId);
    SetRecordText(record.szAddress, addressText);
    record.nPassword = password;
    record.nDisplaySecs = displaySecs;
    record.nCamera = camera;
    record.nKind = 0;
    return record;
}

EMERGENCY_RECORD MakeBackupNotice(const std::string& stationAddress, const std::string& drive,
                                  const std::string& folder, const std::string& siteCode,
                                  const std::string& siteAddress, const std::string& location,
                                  const CVTime& start, const CVTime& end) {
    EMERGENCY_RECORD record{};
    record.nKind = 1;
    SetRecordText(record.szStationAddress, stationAddress);
    SetRecordText(record.szDrive, drive);
    SetRecordText(record.szSetFolder, folder);
    SetRecordText(record.szSiteCode, siteCode);
    SetRecordText(record.szSiteAddress, siteAddress);
    SetRecordText(record.szLocation, location);
    record.start = MakeRecordTime(start);
    record.end = MakeRecordTime(end);
    return record;
}

AlarmPush::~AlarmPush() {
    Close();
}

bool AlarmPush::Connect(const std::string& host, uint16_t port, const std::string& localAddress) {
    Close();
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    // Takes numeric addresses only: a host name fails here, before there is a socket to give back.
    if (inet_pton(AF_INET, host.c_str(), &to.sin_addr) != 1)
        return false;
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return false;
    if (!localAddress.empty()) {
        // The port stays 0, so the system picks the source port and only the address is fixed.
        sockaddr_in from{};
        from.sin_family = AF_INET;
        if (inet_pton(AF_INET, localAddress.c_str(), &from.sin_addr) != 1 ||
            bind(m_fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
            Close();
            return false;
        }
    }
    if (connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        Close();
        return false;
    }
    return true;
}

bool AlarmPush::Send(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0 && m_fd >= 0) {
        // One call may take only part of the bytes, so the loop moves on by what was taken.
        // MSG_NOSIGNAL turns a broken connection into an error instead of a SIGPIPE that would end
        // the process.
        const ssize_t n = send(m_fd, bytes, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return size == 0;
}

bool AlarmPush::SendRecord(const EMERGENCY_RECORD& record, const std::vector<size_t>& pieces) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    size_t at = 0;
    for (const size_t piece : pieces) {
        // Sizes beyond the record are cut: pieces of 100 and 200 for 212 bytes give 100, then 112,
        // and the last Send gets 0 bytes and succeeds at once.
        const size_t n = std::min(piece, sizeof record - at);
        if (!Send(bytes + at, n))
            return false;
        at += n;
    }
    return Send(bytes + at, sizeof record - at);
}

bool AlarmPush::PeerHasClosed() const {
    if (m_fd < 0)
        return false;
    char byte;
    // Peeked, so a waiting byte stays for a later read; 0 is the end of the stream, and a
    // would-block error means the connection still stands.
    const ssize_t n = recv(m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

bool AlarmPush::EndSending() {
    return m_fd >= 0 && shutdown(m_fd, SHUT_WR) == 0;
}

void AlarmPush::Close() {
    if (m_fd >= 0) {
        close(m_fd);
        // Lets the destructor follow an explicit Close without closing a descriptor that may by
        // then belong to someone else.
        m_fd = -1;
    }
}

bool PushRecord(const std::string& host, uint16_t port, const EMERGENCY_RECORD& record,
                const std::string& localAddress, const std::vector<size_t>& pieces) {
    AlarmPush push;
    return push.Connect(host, port, localAddress) && push.SendRecord(record, pieces);
}

} // namespace fakesite
