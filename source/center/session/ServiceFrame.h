// The service channel's frame: a 12-byte little-endian header (message code, text length, binary
// length) followed by the text part and the binary part. Nothing else delimits frames, so a
// reader that cannot trust a header has to end the link.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct tagSVC_FRAME_HEADER {
    int32_t nCode;       // message code
    int32_t nTextLength; // bytes of the text part, 0 when there is none
    int32_t nBinLength;  // bytes of the binary part, 0 when there is none
};
#pragma pack(pop)
static_assert(sizeof(tagSVC_FRAME_HEADER) == 12);
static_assert(offsetof(tagSVC_FRAME_HEADER, nCode) == 0);
static_assert(offsetof(tagSVC_FRAME_HEADER, nTextLength) == 4);
static_assert(offsetof(tagSVC_FRAME_HEADER, nBinLength) == 8);

inline constexpr int32_t kSvcHeaderSize = 12;

// The largest frame body (text and binary parts together) a link accepts from a site. The biggest
// bodies the client asks for are setup and data files, stored frames and the 192,000-byte day map;
// this leaves ample room above all of them. A header promising more ends the link: nothing that
// long can be legitimate, and reading on would tie the client's memory to the peer's word.
inline constexpr int32_t kMaxSvcFrameBody = 64 * 1024 * 1024;
static_assert(kMaxSvcFrameBody > 192000);

// Socket reads and writes of the service channel move at most this many bytes per call.
inline constexpr int32_t kSvcSocketPiece = 4096;
