// The file-transfer protocol between the transfer client and the backup server: frames of a u32
// length (counting itself) and a payload that starts with the marker 250 and a code, the commands
// and replies with their fixed-width little-endian records, the version texts and their gates,
// and the limits a receiver holds a peer to.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ft {

inline constexpr uint16_t kMarker = 250;
// Where both ends find the port: HKLM SOFTWARE\ZER4\PORT, string value CenterBackupServer.
inline constexpr std::string_view kPortKey = "SOFTWARE\\ZER4\\PORT\\";
inline constexpr std::string_view kPortValue = "CenterBackupServer";

// Commands, client to server.
inline constexpr uint16_t kCmdLogin = 21;
inline constexpr uint16_t kCmdDriveList = 22;
inline constexpr uint16_t kCmdUpload = 23;
inline constexpr uint16_t kCmdData = 24;
inline constexpr uint16_t kCmdEndOfFile = 25;
inline constexpr uint16_t kCmdCodecList = 26;
inline constexpr uint16_t kCmdAviStartFolder = 27;
inline constexpr uint16_t kCmdAviFrame = 28;
inline constexpr uint16_t kCmdAviEnd = 29;
inline constexpr uint16_t kCmdAviStartFile = 30;

// Replies, server to client. 9 is never sent; 11 is taken like 14.
inline constexpr uint16_t kRepDriveList = 1;
inline constexpr uint16_t kRepLoginAccepted = 2;
inline constexpr uint16_t kRepLoginRefused = 3;
inline constexpr uint16_t kRepUploadComplete = 4;
inline constexpr uint16_t kRepUploadFailed = 5;
inline constexpr uint16_t kRepUploadAllowed = 6;
inline constexpr uint16_t kRepUploadNotAllowed = 7;
inline constexpr uint16_t kRepDiskSpace = 8;
inline constexpr uint16_t kRepCodecList = 10;
inline constexpr uint16_t kRepAviNext11 = 11;
inline constexpr uint16_t kRepAviStopped = 12;
inline constexpr uint16_t kRepAviNoSpace = 13;
inline constexpr uint16_t kRepAviNext = 14;
inline constexpr uint16_t kRepAviIdle = 15;

// Version texts: what the client sends, what this server answers, and the two gates.
inline constexpr std::string_view kClientVersion = "1.003";
inline constexpr std::string_view kServerVersion = "1.008";
inline constexpr std::string_view kAviGateVersion = "1.002";    // AVI commands need a greater one
inline constexpr std::string_view kLargeBlockVersion = "1.008"; // 4096-byte blocks from here on

inline constexpr int kSmallBlock = 1024;
inline constexpr int kLargeBlock = 4096;
inline constexpr uint32_t kMaxDrives = 26;
inline constexpr uint32_t kMaxCodecs = 100;
inline constexpr size_t kVersionTextSize = 40;

// Upload mode byte.
inline constexpr uint8_t kModeMakeRoom = 0x80; // clean up old data first
inline constexpr uint8_t kModeNoOverwrite = 2; // exactly 2: keep an existing file
inline constexpr uint8_t kModeOverwrite = 1;   // what the client sends to overwrite

// Limits a receiver holds its peer to. A frame over its side's limit ends the connection.
// The largest command is an AVI frame: one stored frame as the recorders keep it.
inline constexpr uint32_t kMaxCommandPayload = 8u * 1024 * 1024;
// The largest reply is the compressor list of 100 entries.
inline constexpr uint32_t kMaxReplyPayload = 64u * 1024;
// Destination paths: the client's request record holds 512 bytes.
inline constexpr size_t kMaxPathLength = 512;
// Complete payloads waiting for a connection's worker before its reader stops reading.
inline constexpr int kMaxPendingPayloads = 64;

#pragma pack(push, 1)

struct FT_HEADER {
    uint16_t marker;
    uint16_t code;
};
static_assert(sizeof(FT_HEADER) == 4);

// Command 21.
struct FT_LOGIN {
    FT_HEADER header;
    char version[6];
    char clientId[16];
    char title[64];
    char password[8]; // NUL-padded; not terminated when 8 characters long
    uint8_t reserved[36];
};
static_assert(sizeof(FT_LOGIN) == 134);
static_assert(offsetof(FT_LOGIN, version) == 4);
static_assert(offsetof(FT_LOGIN, clientId) == 10);
static_assert(offsetof(FT_LOGIN, title) == 26);
static_assert(offsetof(FT_LOGIN, password) == 90);
static_assert(offsetof(FT_LOGIN, reserved) == 98);

// Replies 2 and 3.
struct FT_LOGIN_REPLY {
    FT_HEADER header;
    char version[40];
    uint16_t reserved;
};
static_assert(sizeof(FT_LOGIN_REPLY) == 46);
static_assert(offsetof(FT_LOGIN_REPLY, reserved) == 44);

// One drive of reply 1.
struct FT_DRIVE {
    uint32_t index; // 0 for A:
    uint32_t type;  // 2 removable, 3 fixed, 4 remote, 5 CD-ROM
    uint8_t reserved[8];
};
static_assert(sizeof(FT_DRIVE) == 16);

// Reply 1, followed by count drives.
struct FT_DRIVE_LIST {
    FT_HEADER header;
    uint32_t count;
};
static_assert(sizeof(FT_DRIVE_LIST) == 8);

// Command 23, followed by pathLength bytes of destination path (no NUL).
struct FT_UPLOAD_REQUEST {
    FT_HEADER header;
    uint32_t size;
    uint16_t reserved;
    uint16_t pathLength;
    uint8_t mode;
    uint8_t reserved2[3];
};
static_assert(sizeof(FT_UPLOAD_REQUEST) == 16);
static_assert(offsetof(FT_UPLOAD_REQUEST, pathLength) == 10);
static_assert(offsetof(FT_UPLOAD_REQUEST, mode) == 12);

// Command 24, followed by length bytes of the file.
struct FT_DATA_BLOCK {
    FT_HEADER header;
    uint32_t offset;
    uint16_t length;
    uint16_t reserved;
};
static_assert(sizeof(FT_DATA_BLOCK) == 12);

// Reply 8.
struct FT_DISK_SPACE {
    FT_HEADER header;
    uint32_t totalMb;
    uint32_t freeMb;
};
static_assert(sizeof(FT_DISK_SPACE) == 12);

// Reply 10, followed by count entries.
struct FT_CODEC_LIST {
    FT_HEADER header;
    uint32_t headerSize; // 24, this header from its byte 4
    uint32_t count;
    uint8_t zero[16];
};
static_assert(sizeof(FT_CODEC_LIST) == 28);

struct FT_CODEC_ENTRY {
    uint32_t size; // 260
    char description[256];
};
static_assert(sizeof(FT_CODEC_ENTRY) == 260);

// The init record of an AVI export (commands 27 and 30): one camera of a backup range.
struct tagDIZUDE_AVI_BACKUP_INIT_INFO {
    uint32_t size;                  // 984
    char destination[256];          // folder (27) or file name (30), Windows form
    TIME_ZONE_INFORMATION timeZone; // the site's zone
    uint32_t cameraMask;            // bit n = camera n + 1
    uint32_t reserved436;
    uint32_t cameraNumber; // 1..16
    int32_t startDay;
    int32_t startCsec;
    int32_t endDay;
    int32_t endCsec;
    char compressor[256];
    uint32_t partMinutes;
    uint8_t flags720[4]; // bit 7 of the first byte: make room first
    uint16_t textX;
    uint16_t textY;
    int32_t positionMode;
    char overlayTemplate[32];
    char cameraName[32];
    uint32_t width;
    uint32_t height;
    uint8_t reserved804[180];
};
static_assert(sizeof(tagDIZUDE_AVI_BACKUP_INIT_INFO) == 984);
static_assert(offsetof(tagDIZUDE_AVI_BACKUP_INIT_INFO, destination) == 4);
static_assert(offsetof(tagDIZUDE_AVI_BACKUP_INIT_INFO, timeZone) == 260);
static_assert(offsetof(tagDIZUDE_AVI_BACKUP_INIT_INFO, cameraMask) == 432);
static_assert(offsetof(tagDIZUDE_AVI_BACKUP_INIT_INFO, cameraNumber) == 440);
static_assert(offsetof(tagDIZUDE_AVI_BACKUP_INIT_INFO, startDay) == 444);
static_assert(offsetof(tagDIZUDE_AVI_BACKUP_INIT_INFO, endCsec) == 456);
static_assert(offsetof(tagDIZUDE_AVI_BACKUP_INIT_INFO, compressor) == 460);
static_assert(offsetof(tagDIZUDE_AVI_BACKUP_INIT_INFO, partMinutes) == 716);
static_assert(offsetof(tagDIZUDE_AVI_BACKUP_INIT_INFO, flags720) == 720);
static_assert(offsetof(tagDIZUDE_AVI_BACKUP_INIT_INFO, textX) == 724);
static_assert(offsetof(tagDIZUDE_AVI_BACKUP_INIT_INFO, textY) == 726);
static_assert(offsetof(tagDIZUDE_AVI_BACKUP_INIT_INFO, positionMode) == 728);
static_assert(offsetof(tagDIZUDE_AVI_BACKUP_INIT_INFO, overlayTemplate) == 732);
static_assert(offsetof(tagDIZUDE_AVI_BACKUP_INIT_INFO, cameraName) == 764);
static_assert(offsetof(tagDIZUDE_AVI_BACKUP_INIT_INFO, width) == 796);
static_assert(offsetof(tagDIZUDE_AVI_BACKUP_INIT_INFO, height) == 800);

// Commands 27 and 30.
struct FT_AVI_START {
    FT_HEADER header;
    tagDIZUDE_AVI_BACKUP_INIT_INFO init;
};
static_assert(sizeof(FT_AVI_START) == 988);

#pragma pack(pop)

// The payload sizes the codes allow, as the protocol's tables give them: a fixed size, or a
// minimum for the codes whose payload goes on (a path, a block, a frame, a list).
struct FT_CODE_SIZE {
    uint16_t code;
    uint32_t size;
    bool variable; // size is the minimum
};

inline constexpr FT_CODE_SIZE kCommandSizes[] = {
    {kCmdLogin, sizeof(FT_LOGIN), false},
    {kCmdDriveList, sizeof(FT_HEADER), false},
    {kCmdUpload, sizeof(FT_UPLOAD_REQUEST), true},
    {kCmdData, sizeof(FT_DATA_BLOCK) + 1, true},
    {kCmdEndOfFile, sizeof(FT_HEADER), false},
    {kCmdCodecList, sizeof(FT_HEADER), false},
    {kCmdAviStartFolder, sizeof(FT_AVI_START), false},
    {kCmdAviFrame, sizeof(FT_HEADER), true},
    {kCmdAviEnd, sizeof(FT_HEADER), false},
    {kCmdAviStartFile, sizeof(FT_AVI_START), false},
};

inline constexpr FT_CODE_SIZE kReplySizes[] = {
    {kRepDriveList, sizeof(FT_DRIVE_LIST), true},      {kRepLoginAccepted, sizeof(FT_LOGIN_REPLY), false},
    {kRepLoginRefused, sizeof(FT_LOGIN_REPLY), false}, {kRepUploadComplete, sizeof(FT_HEADER), false},
    {kRepUploadFailed, sizeof(FT_HEADER), false},      {kRepUploadAllowed, sizeof(FT_HEADER), false},
    {kRepUploadNotAllowed, sizeof(FT_HEADER), false},  {kRepDiskSpace, sizeof(FT_DISK_SPACE), false},
    {kRepCodecList, sizeof(FT_CODEC_LIST), true},      {kRepAviNext11, sizeof(FT_HEADER), false},
    {kRepAviStopped, sizeof(FT_HEADER), false},        {kRepAviNoSpace, sizeof(FT_HEADER), false},
    {kRepAviNext, sizeof(FT_HEADER), false},           {kRepAviIdle, sizeof(FT_HEADER), false},
};

} // namespace ft
