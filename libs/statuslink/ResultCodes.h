// Results of the status-link library: integers, never exceptions.
#pragma once

namespace osprane {

inline constexpr int kOk = 0;
inline constexpr int kNoNotifyWindow = 90;
inline constexpr int kFailed = 100; // the operation failed or is not possible now
inline constexpr int kSocketNotCreated = 102;
inline constexpr int kListenFailed = 104;
inline constexpr int kConnectFailed = 106; // connect or dial failed
inline constexpr int kNoMemory = 107;
inline constexpr int kBadData = 108;    // unreadable or too short data
inline constexpr int kNullObject = 109; // null object or no list control
inline constexpr int kNoStateMonitor = 110;
inline constexpr int kAlreadyOrSendFailed = 111; // already created, or a send failed
inline constexpr int kNoDatabase = 112;
inline constexpr int kTableNotOpened = 113;
inline constexpr int kRowNotAdded = 114;
inline constexpr int kStoreNotOpen = 115;
inline constexpr int kConnectUnderWay = 120;
inline constexpr int kNotListControl = 200;

} // namespace osprane
