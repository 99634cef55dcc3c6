// CVFTMsg, the message between the transfer client library and its owner: requests 101 to 110
// (owner to library, through CVFileTransClientMain::Process) and notices 201 to 213 (library to
// owner, through OnReceiveMsg), with the request and notice numbers and the records they carry.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <cstdint>

// Requests.
inline constexpr int32_t VFTMSG_NONE = 101;
inline constexpr int32_t VFTMSG_CONNECT = 102; // data: tagCONNECT_INFORMATION
inline constexpr int32_t VFTMSG_DISCONNECT = 103;
inline constexpr int32_t VFTMSG_DRIVE_LIST = 104;
inline constexpr int32_t VFTMSG_UPLOAD = 105; // data: tagUPLOAD_FILE_INFO
inline constexpr int32_t VFTMSG_CODEC_LIST = 106;
inline constexpr int32_t VFTMSG_AVI_INIT = 107;  // data: the AVI init record, destination a folder
inline constexpr int32_t VFTMSG_AVI_FRAME = 108; // data: one stored frame
inline constexpr int32_t VFTMSG_AVI_END = 109;
inline constexpr int32_t VFTMSG_AVI_INIT_FILE = 110; // data: the AVI init record, destination a file

// Notices; param1 is the connection (CVFTClientSocket*).
inline constexpr int32_t VFTMSG_CLOSED = 201;
inline constexpr int32_t VFTMSG_LOGIN_ACCEPTED = 202; // param2: the connection's handle; data 42 bytes
inline constexpr int32_t VFTMSG_LOGIN_REFUSED = 203;
inline constexpr int32_t VFTMSG_CONNECT_FAILED = 204;
inline constexpr int32_t VFTMSG_DRIVE_LIST_REPLY = 205; // data: tagVFT_DRIVE_ITEM records
inline constexpr int32_t VFTMSG_UPLOAD_DONE = 206;
inline constexpr int32_t VFTMSG_UPLOAD_FAILED = 207;
inline constexpr int32_t VFTMSG_CODEC_LIST_REPLY = 209; // data: list header (24) and entries (260 each)
inline constexpr int32_t VFTMSG_AVI_STOPPED = 210;
inline constexpr int32_t VFTMSG_AVI_NEXT = 212;
inline constexpr int32_t VFTMSG_AVI_FINISHED = 213;

#pragma pack(push, 1)

// The data of request 102.
struct tagCONNECT_INFORMATION {
    uint32_t threadTag; // handed back by CVFTClientSocket::GetThreadHandle
    char address[16];   // dotted address or host name
    char clientId[16];
    char title[64];
    char password[8];
    uint8_t unused[4];
};
static_assert(sizeof(tagCONNECT_INFORMATION) == 112);
static_assert(offsetof(tagCONNECT_INFORMATION, address) == 4);
static_assert(offsetof(tagCONNECT_INFORMATION, clientId) == 20);
static_assert(offsetof(tagCONNECT_INFORMATION, title) == 36);
static_assert(offsetof(tagCONNECT_INFORMATION, password) == 100);

// The data of request 105.
struct tagUPLOAD_FILE_INFO {
    char source[512];      // local path, NUL-terminated
    char destination[512]; // path on the server
    uint8_t overwrite;
};
static_assert(sizeof(tagUPLOAD_FILE_INFO) == 1025);

// One record of notice 205: the first holds the count in `zero`'s place, the others a drive.
struct tagVFT_DRIVE_ITEM {
    int32_t zero;
    int32_t index; // 0 = A:
    int32_t type;
    uint8_t reserved[8];
};
static_assert(sizeof(tagVFT_DRIVE_ITEM) == 20);

// The data of notice 202.
struct tagVFT_SERVER_INFO {
    char version[40];
    uint16_t reserved;
};
static_assert(sizeof(tagVFT_SERVER_INFO) == 42);

#pragma pack(pop)

class CVFTMsg {
public:
    CVFTMsg() = default;
    // Copies the fields and the data pointer, not the bytes.
    CVFTMsg(const CVFTMsg& other) = default;
    CVFTMsg& operator=(const CVFTMsg& other) = default;
    virtual ~CVFTMsg();

    // Clears an earlier message, stores the fields and, when length > 0, a copy of length bytes of
    // data (a null data pointer gives zeros).
    void CreateMsg(int32_t id, intptr_t param1, uint32_t param2, int length, const void* data, int autoFree);
    // Frees the data block, whatever the auto-free flag says, and zeroes every field.
    void Clear();

    int32_t m_nID = 0;
    intptr_t m_nParam1 = 0; // a connection pointer in notices, so pointer-wide
    uint32_t m_nParam2 = 0;
    int32_t m_nLength = 0;
    BYTE* m_pData = nullptr; // made with new BYTE[]
    int32_t m_bCreated = 0;
    int32_t m_bAutoFree = 0;
};
