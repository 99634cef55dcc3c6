// The 212-byte record that a site pushes to the client's emergency-connect port: an alarm (kind 0)
// that asks the client to connect and show a camera, or a backup notice (any other kind) that
// announces a backup set written onto a drive of this station. The gatherer collects one record
// from a connection that may deliver it in pieces; the backup-notice writer appends the set's
// description to descrpt.ini of the set's folder.
#pragma once

#include "platform/tools/VTime.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CIniStore;

// A time as the site writes it into the record: the 12-byte memory form of its time value, whose
// first 4 bytes are the object's table pointer (meaningless here and skipped), then the day number
// and then the hundredths of a second of that day. The reader below and the fake site's sender
// both use this one definition.
struct VTIME_MEMORY_FORM {
    uint32_t dwTablePointer;
    int32_t nDay;
    int32_t nCSecPDay;
};
static_assert(sizeof(VTIME_MEMORY_FORM) == 12);
static_assert(offsetof(VTIME_MEMORY_FORM, nDay) == 4);
static_assert(offsetof(VTIME_MEMORY_FORM, nCSecPDay) == 8);

struct EMERGENCY_RECORD {
    char szSiteID[8];   // zero-terminated, at most 7 characters
    char szAddress[16]; // overwritten with the sender's address on receipt
    int32_t nPassword;  // the site's numeric password
    int32_t nReserved1;
    int32_t nDisplaySecs; // > 0: the emergency display ends after that many seconds
    int32_t nCamera;      // 0 to 15: the camera to latch and show
    uint8_t abReserved2[8];
    int32_t nKind;             // 0 alarm, anything else a backup notice
    char szStationAddress[16]; // backup notice: the station the notice is meant for
    char szDrive[3];           // "D:"
    char szSetFolder[50];      // the backup set's folder name
    char szSiteCode[8];
    char szSiteAddress[16];
    char szLocation[43];
    VTIME_MEMORY_FORM start;
    VTIME_MEMORY_FORM end;
};
static_assert(sizeof(EMERGENCY_RECORD) == 212);
static_assert(offsetof(EMERGENCY_RECORD, szAddress) == 8);
static_assert(offsetof(EMERGENCY_RECORD, nPassword) == 24);
static_assert(offsetof(EMERGENCY_RECORD, nDisplaySecs) == 32);
static_assert(offsetof(EMERGENCY_RECORD, nCamera) == 36);
static_assert(offsetof(EMERGENCY_RECORD, nKind) == 48);
static_assert(offsetof(EMERGENCY_RECORD, szStationAddress) == 52);
static_assert(offsetof(EMERGENCY_RECORD, szDrive) == 68);
static_assert(offsetof(EMERGENCY_RECORD, szSetFolder) == 71);
static_assert(offsetof(EMERGENCY_RECORD, szSiteCode) == 121);
static_assert(offsetof(EMERGENCY_RECORD, szSiteAddress) == 129);
static_assert(offsetof(EMERGENCY_RECORD, szLocation) == 145);
static_assert(offsetof(EMERGENCY_RECORD, start) == 188);
static_assert(offsetof(EMERGENCY_RECORD, end) == 200);

inline constexpr size_t kEmergencyRecordSize = sizeof(EMERGENCY_RECORD);

// A fixed text field up to its first zero byte, never past its bound.
template <size_t N> std::string RecordText(const char (&field)[N]) {
    size_t n = 0;
    while (n < N && field[n] != '\0')
        ++n;
    return std::string(field, n);
}
// Writes text into a fixed field, cut to N - 1 characters and zero-filled.
template <size_t N> void SetRecordText(char (&field)[N], std::string_view text) {
    size_t n = 0;
    for (; n + 1 < N && n < text.size(); ++n)
        field[n] = text[n];
    for (; n < N; ++n)
        field[n] = '\0';
}

// The time of a record field: false for a day outside 1..kMaxRecordDay or hundredths outside
// 0..8,639,999 (the value is then left as it was).
inline constexpr int32_t kMaxRecordDay = 0xFFFFFF;
bool ReadRecordTime(const VTIME_MEMORY_FORM& form, CVTime& time);
VTIME_MEMORY_FORM MakeRecordTime(const CVTime& time);

// A display or sound time of the record in seconds as a timer period in milliseconds: 0 for 0 or
// less, at most the longest period a window timer takes (2^31 - 1 ms, about 24.8 days: a longer
// one falls due at once) instead of a wrapped value.
inline constexpr int64_t kMaxTimerSeconds = INT32_MAX / 1000;
uint32_t EmergencyTimerMs(int64_t seconds);

// Collects the bytes of one connection until one whole record has arrived; bytes beyond it are
// ignored (a site sends one record per connection).
class CEmergencyRecordGatherer {
public:
    // Takes what fits of the bytes; answers how many were taken.
    size_t Feed(const void* data, size_t size);
    bool IsComplete() const { return m_nGot == kEmergencyRecordSize; }
    size_t Received() const { return m_nGot; }
    // The record once complete (zeroes where nothing arrived yet).
    const EMERGENCY_RECORD& Record() const { return m_record; }

private:
    EMERGENCY_RECORD m_record{};
    size_t m_nGot = 0;
};

// What became of a backup notice.
enum class BackupNoticeResult {
    Written,              // the description was appended
    WrittenOldestDropped, // appended; the oldest sets' sections went to make room (see below)
    NotForStation,        // the station address is none of this station's
    BadDrive,             // not one letter and a colon, or a letter whose folder does not exist
    BadSetFolder,         // not one plain folder name
    BadTime,              // a day or hundredths out of range
    Full,                 // the file is larger than this writer ever makes it: not read, left as it is
    WriteFailed,          // the folder or the file could not be written (the old file is kept)
};

// The most sets one descrpt.ini lists. The search panel lists the sets present in the order of
// their numbers, so every set stays findable up to this many; a notice beyond it drops the oldest
// set's section and moves the others up one number, so the newest sets are always listed. Each
// notice reads and rewrites the whole file on the user interface thread: 4096 sections of the
// longest texts are about 1.5 MB, years of daily backups into one set folder.
inline constexpr int kMaxBackupNoticeSections = 4096;
// The largest descrpt.ini a notice reads: well above what kMaxBackupNoticeSections sections of the
// longest texts take (hex doubles them). A larger one was not written here and is left alone.
inline constexpr uintmax_t kMaxBackupNoticeFileBytes = 4u << 20;

// A set of descrpt.ini is a section named by its number as "%d" writes it ("0", "17"); its
// number, or none for a section of any other name. Numbers have at most this many digits.
inline constexpr size_t kMaxDescriptionSetDigits = 9;
std::optional<int> DescriptionSetNumber(std::string_view name);
// The numbers of the sets the file holds, in order: the order they were written in. A set removed
// by hand leaves a gap that nothing is listed for.
std::vector<int> DescriptionSets(const CIniStore& store);

// Appends the notice's description to <drive>\vdb\backup\<set folder>\descrpt.ini as a new
// section named by the number of sets the file held (after the oldest were dropped at
// kMaxBackupNoticeSections, or the sets renumbered "0" .. n-1 in order when their numbers had
// gaps): the start and end day and hundredths,
// the site code, the location and the site address. localAddresses are this station's IPv4
// addresses in dotted form; the notice's station address must equal one of them (case ignored).
// The file is rewritten whole, so a failure leaves the one that was there.
// The caller has checked the sender first: the notice creates folders on a drive of this station.
BackupNoticeResult WriteBackupNotice(const EMERGENCY_RECORD& record,
                                     const std::vector<std::string>& localAddresses);
