// The records and texts of the older sites' command links: the LAN link's command, acknowledgement,
// data-port and current-screen headers, and the event words that both the LAN and the modem link
// receive. Everything a peer sends is judged here before it is used: lengths, counts and names.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Command header, followed by the command text without terminator.
struct tagLAN_COMMAND_HEADER {
    uint16_t wCommand; // 1-16, 18, 100, 101
    uint16_t wParam;   // the client's data port for commands that move a file, else 0
    uint16_t wLength;  // text length in bytes
    uint16_t wExtra;   // camera mask of the current-screen request (command 3), else 0
};
static_assert(sizeof(tagLAN_COMMAND_HEADER) == 8);
static_assert(offsetof(tagLAN_COMMAND_HEADER, wParam) == 2);
static_assert(offsetof(tagLAN_COMMAND_HEADER, wLength) == 4);
static_assert(offsetof(tagLAN_COMMAND_HEADER, wExtra) == 6);

// Acknowledgement header; the body follows.
struct tagLAN_ACK_HEADER {
    uint16_t wCode;
    uint16_t wLength;
};
static_assert(sizeof(tagLAN_ACK_HEADER) == 4);
static_assert(offsetof(tagLAN_ACK_HEADER, wLength) == 2);

// Data-port file header: the size, then a NUL-padded name (or a word that says no file follows).
struct tagLAN_DATA_HEADER {
    int32_t nSize;
    char szName[32];
};
static_assert(sizeof(tagLAN_DATA_HEADER) == 36);
static_assert(offsetof(tagLAN_DATA_HEADER, szName) == 4);

// Current-screen header; the pictures follow one after the other.
inline constexpr int kLanMaxScreenPictures = 16;
struct tagLAN_SCREEN_HEADER {
    uint16_t wCount;
    uint8_t abReserved[2];
    uint32_t adwSize[kLanMaxScreenPictures];
    char aszName[kLanMaxScreenPictures][32];
};
static_assert(sizeof(tagLAN_SCREEN_HEADER) == 580);
static_assert(offsetof(tagLAN_SCREEN_HEADER, adwSize) == 4);
static_assert(offsetof(tagLAN_SCREEN_HEADER, aszName) == 68);

namespace legacy {

// Command numbers.
inline constexpr uint16_t kCmdFetchFile = 1;
inline constexpr uint16_t kCmdFetchCodec = 2;
inline constexpr uint16_t kCmdScreen = 3; // also the second form of a file request
inline constexpr uint16_t kCmdLogin = 4;
inline constexpr uint16_t kCmdUpload = 5;
inline constexpr uint16_t kCmdDataPort = 6;
inline constexpr uint16_t kCmdPtzStatus = 7;
inline constexpr uint16_t kCmdControlStatus = 8;
inline constexpr uint16_t kCmdSwitchOutput = 9;
inline constexpr uint16_t kCmdNotice = 10;
inline constexpr uint16_t kCmdPtz = 14;
inline constexpr uint16_t kCmdText = 15;
inline constexpr uint16_t kCmdFetchPicture = 18;
inline constexpr uint16_t kCmdVersion = 100;
inline constexpr uint16_t kCmdSiteInfo = 101;

// A command and its text leave in one write of at most this many bytes.
inline constexpr size_t kCommandBlock = 256;
inline constexpr size_t kMaxCommandText = kCommandBlock - sizeof(tagLAN_COMMAND_HEADER);
// The part of an acknowledgement body that is kept; the rest is read and dropped.
inline constexpr size_t kMaxAckBody = 4096;
// The largest file a data port or a current screen may announce; a bigger one ends the transfer.
inline constexpr int64_t kMaxDataFileBytes = 64 * 1024 * 1024;
inline constexpr uint32_t kMaxScreenPictureBytes = 8 * 1024 * 1024;
// The site's fixed part of the log-in number (the password plus the month plus this).
inline constexpr int kLoginAddend = 1357;

// Transfer kinds of the data port.
inline constexpr int kKindConfig = 6031;
inline constexpr int kKindPicture = 6032;
inline constexpr int kKindUpload = 6033;
inline constexpr int kKindIndex = 6034;
inline constexpr int kKindCodec = 6035;

// The command block: header and text in one zeroed 256-byte buffer; the bytes to write. Empty when
// the text does not fit.
std::optional<std::string> BuildCommand(uint16_t command, uint16_t param, std::string_view text,
                                        uint16_t extra = 0);
tagLAN_COMMAND_HEADER ReadCommandHeader(const uint8_t* bytes);

// Whether an acknowledgement code is one the client takes as an answer (3, 4, 7, 8, 16, 100, 101).
bool IsAnswerCode(uint16_t code);
tagLAN_ACK_HEADER ReadAckHeader(const uint8_t* bytes);

// What a data-port header announces for a transfer kind.
struct DataHeaderVerdict {
    enum Kind { kFile, kNoFile, kBad };
    Kind kind = kBad;
    int64_t size = 0;
    std::string name; // kFile: the file name as sent
};
DataHeaderVerdict JudgeDataHeader(const uint8_t* bytes, int transferKind);

// A current-screen header that holds up: at most 16 pictures, each of a size within its limit and
// with a plain file name.
struct ScreenHeaderVerdict {
    bool ok = false;
    int count = 0;
    uint32_t sizes[kLanMaxScreenPictures] = {};
    std::string names[kLanMaxScreenPictures];
};
ScreenHeaderVerdict JudgeScreenHeader(const uint8_t* bytes);

// A fixed text field read up to its bound.
std::string FieldText(const char* field, size_t size);
template <size_t N> std::string FieldText(const char (&field)[N]) {
    return FieldText(field, N);
}

// The five-digit log-in number: the password read as a decimal number (0 when empty or not a
// number) plus the month (1-12) plus kLoginAddend.
int LoginNumber(std::string_view password, int month);

// The folder of today inside an alarm's site folder ("20240131").
std::string DateFolderName(std::chrono::system_clock::time_point now);

// A site event: what one line of the site says after "SITE_" (or the LAN link's event text).
struct SiteEvent {
    enum Kind {
        kNone,
        kContinue,  // CONTI
        kAlarm,     // BSANG, DOORS, POWER
        kInputs,    // ADATA + 8 flags
        kVersion,   // VERSION + 4 digits
        kPtz,       // PTCON + camera + 4 flags
        kMessage,   // SEN / SITE_SEN + two digits
        kNoCapture, // NO_CAP + camera + 19 characters
        kStop,      // SNDKIL
    };
    Kind kind = kNone;
    std::string word;        // the event word
    std::string siteCode;    // kAlarm: the 7 characters after the word (may be short)
    uint8_t flags = 0;       // kInputs: bit n set for a '1' at n; kPtz: the 4 flags as bits
    std::string flagText;    // kPtz: the 4 flag characters
    int camera = 0;          // kPtz, kNoCapture
    int number = 0;          // kMessage: n; kVersion: the version
    std::string text;        // kNoCapture: the 19 characters
    bool hasVersion = false; // kInputs: a following "VERSION" with 4 digits
    int version = 0;
};
// Reads one event text; kNone for one the client does not know.
SiteEvent ParseSiteEvent(std::string_view text);

// The site folder an alarm's site code names below base, or nothing when the code is no plain
// folder name (it came from the line).
std::optional<std::filesystem::path> SiteFolderFor(const std::filesystem::path& base,
                                                   std::string_view siteCode);

} // namespace legacy
