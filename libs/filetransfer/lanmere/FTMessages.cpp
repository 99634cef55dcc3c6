/*
 * Turns the transfer protocol's commands and replies into bytes and back. An encoder fills a fixed
 * record, appends it to a byte vector and adds the variable part, if there is one. A decoder
 * checks the code and the size, copies the record out and returns nullopt when the payload does
 * not hold what it declares. The well-formed checks cover only the code and the smallest size, so
 * the decoders test lengths and counts themselves. Data blocks, AVI frames and compressor lists
 * are returned as views into the payload, which must outlive them.
 */
#include "libs/filetransfer/lanmere/FTMessages.h"

#include "platform/base/PortTable.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace ft {
namespace {

// The caller must have checked that the payload holds sizeof(T) bytes. Copying avoids reading a
// record in place at an address that may not be aligned for it.
template <typename T> T ReadRecord(View payload) {
    T record;
    std::memcpy(&record, payload.data(), sizeof(T));
    return record;
}

template <typename T> void Append(Bytes& out, const T& record) {
    // Grown, then copied into: GCC 12 takes a range insert into an empty vector for a write past
    // its end (-Wstringop-overflow) once it is inlined.
    const size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &record, sizeof(T));
}

FT_HEADER Header(uint16_t code) {
    return FT_HEADER{kMarker, code};
}

// The rest of the field is zeroed, so no stale bytes are sent. A text of N or more characters
// fills the field without a terminator, and readers therefore need a bounded read such as
// FieldText.
template <size_t N> void CopyText(char (&field)[N], std::string_view text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N));
}

const FT_CODE_SIZE* FindSize(std::span<const FT_CODE_SIZE> table, uint16_t code) {
    for (const auto& entry : table)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

// The table gives a minimum: a longer payload passes, since many messages carry data after their
// record. An unknown code fails.
bool IsWellFormed(View payload, std::span<const FT_CODE_SIZE> table) {
    const auto code = PayloadCode(payload);
    if (!code)
        return false;
    const FT_CODE_SIZE* size = FindSize(table, *code);
    return size && payload.size() >= size->size;
}

} // namespace

// Stops at the first zero byte or at the field's end, so a completely filled field needs no
// terminator.
std::string FieldText(const char* field, size_t size) {
    return std::string(field, ::strnlen(field, size));
}

// A value here also proves that the payload holds a whole FT_HEADER, which DecodeAviFrame relies
// on when it skips the header.
std::optional<uint16_t> PayloadCode(View payload) {
    if (payload.size() < sizeof(FT_HEADER))
        return std::nullopt;
    const auto header = ReadRecord<FT_HEADER>(payload);
    if (header.marker != kMarker)
        return std::nullopt;
    return header.code;
}

bool IsWellFormedCommand(View payload) {
    return IsWellFormed(payload, kCommandSizes);
}

bool IsWellFormedReply(View payload) {
    return IsWellFormed(payload, kReplySizes);
}

// Compared as text, character by character; the gate version itself is not enough.
bool VersionAllowsAvi(std::string_view serverVersion) {
    return serverVersion > kAviGateVersion;
}

// kLargeBlockVersion itself already gets the large block. An empty version sorts before any other
// text.
int BlockSizeFor(std::string_view serverVersion) {
    return serverVersion < kLargeBlockVersion ? kSmallBlock : kLargeBlock;
}

// True when that number is not zero: " -12" and "007" count as set, while "", "0" and "0.9" do
// not, because the scan ends at the point. No number is built, so a long row of digits cannot
// overflow.
bool VersionIsSet(std::string_view serverVersion) {
    // The leading decimal number, as atoi reads it: blanks, a sign, then digits.
    size_t i = 0;
    while (i < serverVersion.size() && (serverVersion[i] == ' ' || serverVersion[i] == '\t'))
        ++i;
    if (i < serverVersion.size() && (serverVersion[i] == '+' || serverVersion[i] == '-'))
        ++i;
    for (; i < serverVersion.size() && serverVersion[i] >= '0' && serverVersion[i] <= '9'; ++i)
        if (serverVersion[i] != '0')
            return true;
    return false;
}

uint16_t ReadTransferPort() {
    return plat::ReadPort(plat::PortId::CenterBackupServer);
}

Bytes EncodeHeader(uint16_t code) {
    Bytes out;
    Append(out, Header(code));
    return out;
}

// The array references fix the sizes at compile time, and the three fields are copied whole,
// including whatever follows a terminator inside them.
Bytes EncodeLogin(const char (&clientId)[16], const char (&title)[64], const char (&password)[8]) {
    FT_LOGIN login{};
    login.header = Header(kCmdLogin);
    CopyText(login.version, kClientVersion);
    std::memcpy(login.clientId, clientId, sizeof login.clientId);
    std::memcpy(login.title, title, sizeof login.title);
    std::memcpy(login.password, password, sizeof login.password);
    Bytes out;
    Append(out, login);
    return out;
}

Bytes EncodeUploadRequest(uint32_t size, uint8_t mode, std::string_view path) {
    FT_UPLOAD_REQUEST request{};
    request.header = Header(kCmdUpload);
    request.size = size;
    // Capped before the cast to 16 bits, so the stored length and the bytes appended below agree.
    // The path goes out without a terminator, and an empty one gives a request that
    // DecodeUploadRequest refuses.
    const size_t length = std::min(path.size(), kMaxPathLength);
    request.pathLength = static_cast<uint16_t>(length);
    request.mode = mode;
    Bytes out;
    Append(out, request);
    out.insert(out.end(), path.begin(), path.begin() + static_cast<std::ptrdiff_t>(length));
    return out;
}

// Both codes carry the same record; the code alone tells whether a full file name or a folder is
// meant.
Bytes EncodeAviStart(bool fullName, const tagDIZUDE_AVI_BACKUP_INIT_INFO& init) {
    FT_AVI_START start{};
    start.header = Header(fullName ? kCmdAviStartFile : kCmdAviStartFolder);
    start.init = init;
    Bytes out;
    Append(out, start);
    return out;
}

Bytes EncodeAviFrame(View frame) {
    Bytes out = EncodeHeader(kCmdAviFrame);
    out.insert(out.end(), frame.begin(), frame.end());
    return out;
}

std::optional<LoginCommand> DecodeLogin(View payload) {
    // An empty optional is unequal to every code, so this one comparison also turns away short
    // payloads and wrong markers.
    if (PayloadCode(payload) != kCmdLogin || payload.size() < sizeof(FT_LOGIN))
        return std::nullopt;
    const auto login = ReadRecord<FT_LOGIN>(payload);
    LoginCommand out;
    out.clientId = FieldText(login.clientId, sizeof login.clientId);
    out.title = FieldText(login.title, sizeof login.title);
    // The password is read as a text from its field on: an 8-character one runs into the zero
    // bytes after it. The payload's end bounds the read.
    const size_t at = offsetof(FT_LOGIN, password);
    out.password = FieldText(reinterpret_cast<const char*>(payload.data() + at), payload.size() - at);
    // The bytes right after the header are also handed on raw, beside the texts taken from the
    // fields.
    std::memcpy(out.info, payload.data() + sizeof(FT_HEADER), sizeof out.info);
    return out;
}

std::optional<UploadRequest> DecodeUploadRequest(View payload) {
    if (PayloadCode(payload) != kCmdUpload || payload.size() < sizeof(FT_UPLOAD_REQUEST))
        return std::nullopt;
    const auto request = ReadRecord<FT_UPLOAD_REQUEST>(payload);
    const size_t length = request.pathLength;
    // The size check above keeps the subtraction from wrapping. Bytes after the path are ignored.
    if (length == 0 || length > kMaxPathLength || payload.size() - sizeof(FT_UPLOAD_REQUEST) < length)
        return std::nullopt;
    UploadRequest out;
    out.size = request.size;
    out.mode = request.mode;
    out.path.assign(reinterpret_cast<const char*>(payload.data() + sizeof(FT_UPLOAD_REQUEST)), length);
    // With a zero byte inside, code that goes by the length and code that reads C strings would
    // see two different paths.
    if (out.path.find('\0') != std::string::npos)
        return std::nullopt;
    return out;
}

// maxBlock must not be negative, because the cast would turn it into a huge limit. The offset is
// passed on unchecked; the caller has to hold it against the file's size.
std::optional<DataBlock> DecodeDataBlock(View payload, int maxBlock) {
    if (PayloadCode(payload) != kCmdData || payload.size() < sizeof(FT_DATA_BLOCK))
        return std::nullopt;
    const auto block = ReadRecord<FT_DATA_BLOCK>(payload);
    const size_t length = block.length;
    if (length == 0 || length > static_cast<size_t>(maxBlock) ||
        payload.size() - sizeof(FT_DATA_BLOCK) < length)
        return std::nullopt;
    return DataBlock{block.offset, payload.subspan(sizeof(FT_DATA_BLOCK), length)};
}

// The result does not tell which of the two start codes came; a caller that needs it asks
// PayloadCode.
std::optional<tagDIZUDE_AVI_BACKUP_INIT_INFO> DecodeAviStart(View payload) {
    const auto code = PayloadCode(payload);
    if ((code != kCmdAviStartFolder && code != kCmdAviStartFile) || payload.size() < sizeof(FT_AVI_START))
        return std::nullopt;
    return ReadRecord<FT_AVI_START>(payload).init;
}

std::optional<View> DecodeAviFrame(View payload) {
    if (PayloadCode(payload) != kCmdAviFrame)
        return std::nullopt;
    return payload.subspan(sizeof(FT_HEADER));
}

// A refusal uses the same record and also carries the version text it is given.
Bytes EncodeLoginReply(bool accepted, std::string_view version) {
    FT_LOGIN_REPLY reply{};
    reply.header = Header(accepted ? kRepLoginAccepted : kRepLoginRefused);
    CopyText(reply.version, version);
    Bytes out;
    Append(out, reply);
    return out;
}

Bytes EncodeDriveList(std::span<const FT_DRIVE> drives) {
    FT_DRIVE_LIST head{};
    head.header = Header(kRepDriveList);
    head.count = static_cast<uint32_t>(drives.size());
    Bytes out;
    Append(out, head);
    for (const auto& drive : drives)
        Append(out, drive);
    return out;
}

Bytes EncodeDiskSpace(uint32_t totalMb, uint32_t freeMb) {
    FT_DISK_SPACE reply{};
    reply.header = Header(kRepDiskSpace);
    reply.totalMb = totalMb;
    reply.freeMb = freeMb;
    Bytes out;
    Append(out, reply);
    return out;
}

Bytes EncodeCodecList(const std::vector<std::string>& descriptions) {
    const size_t count = std::min<size_t>(descriptions.size(), kMaxCodecs);
    FT_CODEC_LIST head{};
    head.header = Header(kRepCodecList);
    // The size excludes the protocol header in front, and DecodeCodecList accepts no other value.
    head.headerSize = sizeof(FT_CODEC_LIST) - sizeof(FT_HEADER);
    head.count = static_cast<uint32_t>(count);
    Bytes out;
    Append(out, head);
    for (size_t i = 0; i < count; ++i) {
        FT_CODEC_ENTRY entry{};
        entry.size = sizeof(FT_CODEC_ENTRY);
        // Terminated inside its field: at most 255 characters.
        CopyText(entry.description,
                 std::string_view(descriptions[i]).substr(0, sizeof entry.description - 1));
        Append(out, entry);
    }
    return out;
}

std::optional<LoginReply> DecodeLoginReply(View payload) {
    const auto code = PayloadCode(payload);
    if ((code != kRepLoginAccepted && code != kRepLoginRefused) || payload.size() < sizeof(FT_LOGIN_REPLY))
        return std::nullopt;
    const auto reply = ReadRecord<FT_LOGIN_REPLY>(payload);
    LoginReply out;
    out.accepted = code == kRepLoginAccepted;
    // Copied as received, so a terminator is not certain and the text needs a bounded read.
    std::memcpy(out.version, reply.version, sizeof out.version);
    out.reserved = reply.reserved;
    return out;
}

std::optional<std::vector<FT_DRIVE>> DecodeDriveList(View payload) {
    if (PayloadCode(payload) != kRepDriveList || payload.size() < sizeof(FT_DRIVE_LIST))
        return std::nullopt;
    // Only the low byte counts: 0x103 is read as 3 drives.
    const uint32_t count = ReadRecord<FT_DRIVE_LIST>(payload).count & 0xFF;
    // Dividing the room that is left avoids a product that could overflow, and a partial drive at
    // the end does not count.
    if ((payload.size() - sizeof(FT_DRIVE_LIST)) / sizeof(FT_DRIVE) < count)
        return std::nullopt;
    std::vector<FT_DRIVE> drives(count);
    // An empty vector may have a null data pointer, which memcpy must not be given.
    if (count > 0)
        std::memcpy(drives.data(), payload.data() + sizeof(FT_DRIVE_LIST), count * sizeof(FT_DRIVE));
    return drives;
}

std::optional<FT_DISK_SPACE> DecodeDiskSpace(View payload) {
    if (PayloadCode(payload) != kRepDiskSpace || payload.size() < sizeof(FT_DISK_SPACE))
        return std::nullopt;
    return ReadRecord<FT_DISK_SPACE>(payload);
}

std::optional<View> DecodeCodecList(View payload) {
    if (PayloadCode(payload) != kRepCodecList || payload.size() < sizeof(FT_CODEC_LIST))
        return std::nullopt;
    const FT_CODEC_LIST head = ReadRecord<FT_CODEC_LIST>(payload);
    // The list header has one size: the owner is handed it and the entries after it as they stand,
    // so a list that says its header is longer or shorter is not one it can read.
    if (head.headerSize != sizeof(FT_CODEC_LIST) - sizeof(FT_HEADER))
        return std::nullopt;
    const uint32_t count = head.count;
    if (count > kMaxCodecs || (payload.size() - sizeof(FT_CODEC_LIST)) / sizeof(FT_CODEC_ENTRY) < count)
        return std::nullopt;
    // The view starts after the protocol header and ends with the last counted entry, so trailing
    // bytes are left out. With a 24-byte list header and 260-byte entries, 3 entries give 24 + 3 *
    // 260 = 804 bytes.
    return payload.subspan(sizeof(FT_HEADER),
                           sizeof(FT_CODEC_LIST) - sizeof(FT_HEADER) + count * sizeof(FT_CODEC_ENTRY));
}

} // namespace ft
