// Building and reading the payloads of the file-transfer protocol. Every reader checks the
// marker, the code and every length against the payload's size before it reads a field, and
// answers nothing (std::nullopt) for a payload that does not hold what its code needs.
#pragma once

#include "libs/filetransfer/lanmere/FTProtocol.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ft {

using Bytes = std::vector<uint8_t>;
using View = std::span<const uint8_t>;

// A text field read up to its first NUL, never past its size.
std::string FieldText(const char* field, size_t size);

// The code of a payload that starts with the marker, else nothing.
std::optional<uint16_t> PayloadCode(View payload);
// True when the payload carries the marker, a code of its direction and at least the bytes that
// code needs.
bool IsWellFormedCommand(View payload);
bool IsWellFormedReply(View payload);

// Version gates, on version texts compared byte by byte.
bool VersionAllowsAvi(std::string_view serverVersion); // greater than "1.002"
int BlockSizeFor(std::string_view serverVersion);      // 4096 from "1.008" on, else 1024
bool VersionIsSet(std::string_view serverVersion);     // leading decimal number is not 0

// The backup server's port, read through the station's port table.
uint16_t ReadTransferPort();

// --- commands (client to server) ---
Bytes EncodeHeader(uint16_t code);
// Client id (16), title (64) and password (8) as the connect record holds them.
Bytes EncodeLogin(const char (&clientId)[16], const char (&title)[64], const char (&password)[8]);
Bytes EncodeUploadRequest(uint32_t size, uint8_t mode, std::string_view path);
Bytes EncodeAviStart(bool fullName, const tagDIZUDE_AVI_BACKUP_INIT_INFO& init);
Bytes EncodeAviFrame(View frame);

struct LoginCommand {
    std::string clientId;
    std::string title;
    std::string password; // up to the first NUL of the field and what follows it in the payload
    uint8_t info[130];    // payload bytes 4 to 133, kept with the session
};
std::optional<LoginCommand> DecodeLogin(View payload);

struct UploadRequest {
    uint32_t size = 0;
    uint8_t mode = 0;
    std::string path;
};
// Refuses a path that is empty, longer than kMaxPathLength, outside the payload or holds a NUL.
std::optional<UploadRequest> DecodeUploadRequest(View payload);

struct DataBlock {
    uint32_t offset = 0;
    View bytes;
};
// Refuses a block of 0 bytes, of more than maxBlock bytes, or longer than the payload.
std::optional<DataBlock> DecodeDataBlock(View payload, int maxBlock = kLargeBlock);
std::optional<tagDIZUDE_AVI_BACKUP_INIT_INFO> DecodeAviStart(View payload);
// The frame bytes after the header (may be empty).
std::optional<View> DecodeAviFrame(View payload);

// --- replies (server to client) ---
Bytes EncodeLoginReply(bool accepted, std::string_view version);
Bytes EncodeDriveList(std::span<const FT_DRIVE> drives);
Bytes EncodeDiskSpace(uint32_t totalMb, uint32_t freeMb);
Bytes EncodeCodecList(const std::vector<std::string>& descriptions);

struct LoginReply {
    bool accepted = false;
    char version[kVersionTextSize] = {};
    uint16_t reserved = 0;
};
std::optional<LoginReply> DecodeLoginReply(View payload);
// The count is read from the low byte of its field; the drives must all be in the payload.
std::optional<std::vector<FT_DRIVE>> DecodeDriveList(View payload);
std::optional<FT_DISK_SPACE> DecodeDiskSpace(View payload);
// The reply from its byte 4 on (24-byte list header and its entries), checked: a count of at most
// 100, all of whose entries are in the payload.
std::optional<View> DecodeCodecList(View payload);

} // namespace ft
