// The status link's wire format: the 8-byte packet header, the command set with the body each
// command carries, and the records that travel as bodies. Little-endian, fixed widths; times are
// 32-bit time_t values (seconds since 1970) of the site's clock.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "records are copied to the wire as they stand");

// The header in front of every packet, in wire order.
struct PACKET_HEADER {
    uint8_t byCommand; // 0xFF: no command
    uint8_t byPad[3];  // left as it is by senders, ignored by readers
    uint32_t dwLength; // body bytes that follow
};
static_assert(sizeof(PACKET_HEADER) == 8);
static_assert(offsetof(PACKET_HEADER, dwLength) == 4);

inline constexpr uint8_t kNoCommand = 0xFF;

// Commands. Requests go from the station to the site, answers back; a site also sends the four
// state answers unasked when a state changes.
enum : uint8_t {
    REQ_CAMERA_STATUS = 0x10,
    REQ_CONTROL_STATUS = 0x11,
    REQ_SENSOR_STATUS = 0x12,
    REQ_RECORD_STATUS = 0x13,
    ANS_CAMERA_STATUS = 0x20,
    ANS_CONTROL_STATUS = 0x21,
    ANS_SENSOR_STATUS = 0x22,
    ANS_RECORD_STATUS = 0x23,
    REQ_MEMO_LIST = 0x30,
    REQ_MEMO_WRITE = 0x31,
    REQ_MEMO_DELETE = 0x32,
    REQ_MEMO_STOP = 0x33,
    ANS_MEMO = 0x40,
    ANS_MEMO_DELETED = 0x42,
    ANS_MEMO_END = 0x43,
    ANS_MEMO_NONE = 0x44,
    REQ_SYSLOG = 0x51,
    REQ_SYSLOG_DELETE = 0x52,
    REQ_SYSLOG_STOP = 0x53,
    ANS_SYSLOG = 0x61,
    ANS_SYSLOG_END = 0x62,
    ANS_SYSLOG_NONE = 0x63,
    ANS_SYSLOG_DELETED = 0x64,
    ANS_SYSLOG_NOT_DELETED = 0x65,
    REQ_HEARTBEAT = 0x70,
    ANS_HEARTBEAT = 0x71,
};

// One channel state per entry, entry n for channel n+1.
inline constexpr int kStateEntries = 16;
inline constexpr uint32_t kStateArrayBytes = kStateEntries * 4;

// One memo of the site's memo store.
struct MEMO {
    int32_t tTime;       // write time
    int32_t nID;         // record number in the site's memo table
    char szComment[255]; // NUL-terminated when shorter
    char szSubject[55];  // NUL-terminated when shorter
    uint8_t byPad[2];
};
static_assert(sizeof(MEMO) == 320);
static_assert(offsetof(MEMO, nID) == 4);
static_assert(offsetof(MEMO, szComment) == 8);
static_assert(offsetof(MEMO, szSubject) == 263);
static_assert(offsetof(MEMO, byPad) == 318);

// One entry of the site's system log.
struct SYSTEM_LOG {
    char szComment[255]; // NUL-terminated when shorter
    uint8_t byPad;
    int32_t tTime;      // write time
    int32_t nEventType; // event code (CSystemLogManager::ConvertEventToString)
    int32_t nID;        // record number
};
static_assert(sizeof(SYSTEM_LOG) == 268);
static_assert(offsetof(SYSTEM_LOG, tTime) == 256);
static_assert(offsetof(SYSTEM_LOG, nEventType) == 260);
static_assert(offsetof(SYSTEM_LOG, nID) == 264);

// The recording state of a site.
struct REC_STATUS {
    int32_t tStart; // when recording started, 0 unknown
    int32_t tStop;  // when recording stopped, 0 unknown
    int32_t nState; // 0 enabled, 1 recording, 2 not recording, 3 disabled
};
static_assert(sizeof(REC_STATUS) == 12);
static_assert(offsetof(REC_STATUS, tStop) == 4);
static_assert(offsetof(REC_STATUS, nState) == 8);

// The time range of a system-log request; 0 leaves that end open.
struct SEARCH_TIME_NET {
    int32_t tFrom;
    int32_t tTo;
};
static_assert(sizeof(SEARCH_TIME_NET) == 8);
static_assert(offsetof(SEARCH_TIME_NET, tTo) == 4);

namespace osprane {

// The longest body any command carries (the emergency record). Longer announced bodies end the
// connection.
inline constexpr uint32_t kLongestBodyInUse = 384;
inline constexpr uint32_t kMaxBodyLength = 4096;
static_assert(kMaxBodyLength >= kLongestBodyInUse);

// The body bytes a reader needs to take a command's body; a shorter body is refused. 0 for
// commands whose body is not read.
uint32_t RequiredBodyLength(uint8_t command);

} // namespace osprane
