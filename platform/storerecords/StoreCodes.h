// Result codes of the video store core. 0 is success for every operation that answers a code.
// The record checks below report why bytes from a site or a file were refused; nothing is read
// past the bytes given while they are checked.
#pragma once

inline constexpr long VS_OK = 0;
inline constexpr long VS_ERR_BAD_ARGUMENT = 1003;   // null or out-of-range argument
inline constexpr long VS_ERR_SITEINFO_READ = 1109;  // site information not readable
inline constexpr long VS_ERR_SITEINFO_WRITE = 1110; // site information not writable
inline constexpr long VS_ERR_FRAME_SHORT = 1121;    // fewer bytes than the frame's index header
inline constexpr long VS_ERR_FRAME_LENGTH = 1122;   // a length word points past the frame's bytes
inline constexpr long VS_ERR_BLOCK_INDEX = 1123;    // block-size index outside its table
inline constexpr long VS_ERR_FRAME_VERSION = 1124;  // frame version neither 0x100 nor 0x200
inline constexpr long VS_ERR_WATERMARK = 1125;      // watermark flag on video shorter than its trailer
inline constexpr long VS_ERR_SITEINFO_SIZE = 1126;  // vsinfo.vif of a size no form has
inline constexpr long VS_ERR_SITEINFO_TEXT = 1127;  // text field of vsinfo.vif without its terminator
