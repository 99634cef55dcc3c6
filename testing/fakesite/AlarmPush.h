// The site's side of the emergency-connect port: a site connects to the client, sends one
// 212-byte record (an alarm or a backup notice) and closes. The push can leave from a chosen local
// address (127.0.0.2 on the loopback network, so the client sees a sender other than itself) and
// can send the record whole or in pieces, so tests see what the client does with each piece.
#pragma once

#include "source/center/common/EmergencyRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fakesite {

// An alarm record: the site ID, the address text the record claims (the client must not use it),
// the site's password, the display seconds and the camera index.
EMERGENCY_RECORD MakeAlarmRecord(const std::string& siteId, const std::string& addressText, int32_t password,
                                 int32_t displaySecs, int32_t camera);
// A backup notice for the station address: the set on drive ("D:") in folder, with the site's code,
// address and location and the period start..end.
EMERGENCY_RECORD MakeBackupNotice(const std::string& stationAddress, const std::string& drive,
                                  const std::string& folder, const std::string& siteCode,
                                  const std::string& siteAddress, const std::string& location,
                                  const CVTime& start, const CVTime& end);

class AlarmPush {
public:
    AlarmPush() = default;
    ~AlarmPush();
    AlarmPush(const AlarmPush&) = delete;
    AlarmPush& operator=(const AlarmPush&) = delete;

    // Connects to host:port (dotted addresses), leaving from localAddress when one is given.
    bool Connect(const std::string& host, uint16_t port, const std::string& localAddress = {});
    // Sends every byte; false when the connection is gone.
    bool Send(const void* data, size_t size);
    // The record in pieces of the given sizes (the last piece takes the rest; none: whole).
    bool SendRecord(const EMERGENCY_RECORD& record, const std::vector<size_t>& pieces = {});
    void Close();
    // The site is done sending (the client reads the end of the stream) but keeps its end open, so
    // that PeerHasClosed can tell when the client closes.
    bool EndSending();
    bool IsOpen() const { return m_fd >= 0; }
    // Whether the client has closed its end (looked at without waiting).
    bool PeerHasClosed() const;

private:
    int m_fd = -1;
};

// One whole push: connect, the record (in pieces when given), close.
bool PushRecord(const std::string& host, uint16_t port, const EMERGENCY_RECORD& record,
                const std::string& localAddress = {}, const std::vector<size_t>& pieces = {});

} // namespace fakesite
