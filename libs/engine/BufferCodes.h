// Result codes of the engine's frame buffers. 0 is success.
#pragma once

inline constexpr long BUF_OK = 0;
inline constexpr long BUF_ERR_NOT_SUPPORTED = 1002; // item positions: no buffer offers them
inline constexpr long BUF_ERR_BAD_ARGUMENT = 1003;  // maximum <= 0, item size 0, unknown status kind
inline constexpr long BUF_ERR_NOT_CREATED = 1004;   // no slot array (also item size or capacity 0)
inline constexpr long BUF_ERR_NULL = 1005;          // null item, null out-pointer, no comparison
inline constexpr long BUF_ERR_NO_MEMORY = 1402;     // no memory for the slot array
inline constexpr long BUF_ERR_EMPTY = 2401;         // nothing to take
inline constexpr long BUF_ERR_FULL = 2402;          // no room (the play queues: nearly full too)
inline constexpr long BUF_ERR_BELOW_COUNT = 2403;   // new maximum below the items held

// Status kinds of GetBufferStatus and SetBufferStatus.
inline constexpr long BUF_STATUS_EMPTY = 0;   // 1 when empty
inline constexpr long BUF_STATUS_FULL = 1;    // 1 when full
inline constexpr long BUF_STATUS_COUNT = 2;   // items held
inline constexpr long BUF_STATUS_MAXIMUM = 4; // items the buffer can hold (settable)
