// The ids by which the monitor's frame and panes talk: commands, the messages the frame sends its
// panes, and the timers.
#pragma once

#include <cstdint>

namespace corvina {

inline constexpr uint32_t ID_ZUZERA = 32807;
inline constexpr uint32_t ID_EMERGENCY = 32808;
inline constexpr uint32_t ID_CONNECT = 32809;
inline constexpr uint32_t ID_DISCONNECT = 32810;
inline constexpr uint32_t ID_SETUP = 32811;
inline constexpr uint32_t ID_EXIT = 32812;
inline constexpr uint32_t ID_AUTOCHECK = 32814;
// The class library's About command; no menu item sends it.
inline constexpr uint32_t ID_APP_ABOUT = 0xE140;

// To the site tree: wParam 1 disables it (a link is up), 2 enables it.
inline constexpr uint32_t WM_TREE_ENABLE = 0x4d2;
inline constexpr uint32_t kTreeDisable = 1;
inline constexpr uint32_t kTreeEnable = 2;
// To the site tree: wParam 0 reloads the list, 1 follows a changed connection type.
inline constexpr uint32_t WM_TREE_RELOAD = 0x4d3;
inline constexpr uint32_t kReloadList = 0;
inline constexpr uint32_t kFollowConnectionType = 1;

// From the client: its site lists, or its dial-up settings, changed.
inline constexpr uint32_t WM_SITE_LIST_CHANGED = 1725;
inline constexpr uint32_t WM_MODEM_SITE_LIST_CHANGED = 1726;
// From the alarm monitor: connect to the site of the direct-connect file.
inline constexpr uint32_t WM_DIRECT_CONNECT = 1727;

inline constexpr uintptr_t kRecordTimer = 10002; // the camera-status pane's second
inline constexpr uintptr_t kCheckTimer = 10010;  // the automatic check schedule
inline constexpr uintptr_t kPollTimer = 10011;   // the poll of a link
inline constexpr uint32_t kRecordTimerMs = 1000;
inline constexpr uint32_t kPollTimerMs = 10000;
inline constexpr int kProgressCloseMs = 3000;

// The unattended edition's views: the operation state view tells the frame that it drew a site's
// row (wParam: check-list index), which the frame passes to the error state view; the error state
// view tells the operation state view that the site's fault was mailed.
inline constexpr uint32_t WM_ERR_STATE_UPDATE = 0x4d0;
inline constexpr uint32_t WM_ERR_NOTIFIED = 0x4d1;
inline constexpr uint32_t kCheckTimerMs = 1000;
// The automatic check visits one site of the list each this often.
inline constexpr int kCheckSiteMs = 1000;

} // namespace corvina
