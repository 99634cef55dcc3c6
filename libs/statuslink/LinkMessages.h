// Window messages by which the status-link sockets and objects report to their owner windows.
// Two pairs share a value, as they always have: the listening socket's accept notice and the state
// sets' change notice go to different windows, and so do the two close notices.
#pragma once

#include "libs/statuslink/MsgWindow.h"

namespace osprane {

inline constexpr UINT WM_USER = 0x400;

inline constexpr UINT WM_SOCKET_ACCEPT = 0x464;    // (0, 0): a connection waits to be accepted
inline constexpr UINT WM_STATE_CHANGED = 0x464;    // (kind, index): a state of a site's set changed
inline constexpr UINT WM_SOCKET_CLOSE = 0x465;     // (slot or listener error, 0): the connection closed
inline constexpr UINT WM_SOCKET_SENT = 0x466;      // (slot, 0): the socket can send again
inline constexpr UINT WM_SOCKET_RECEIVE = 0x467;   // (slot, 0): one whole packet was read
inline constexpr UINT WM_SOCKET_CONNECT = 0x468;   // (0 or socket error, 0): the connect ended
inline constexpr UINT WM_LINK_MEMO = 0x46e;        // a memo was received
inline constexpr UINT WM_LINK_SYSLOG = 0x46f;      // a log entry was received
inline constexpr UINT WM_RECORDING_ON = 0x470;     // the site records
inline constexpr UINT WM_RECORDING_OFF = 0x471;    // the site does not record
inline constexpr UINT WM_STATE_CAMERA = 0x472;     // the camera states were replaced
inline constexpr UINT WM_STATE_CONTROL = 0x473;    // the control states were replaced
inline constexpr UINT WM_STATE_RECORD = 0x474;     // the record state was replaced
inline constexpr UINT WM_LINK_MEMO_END = 0x475;    // end of the memo list
inline constexpr UINT WM_LINK_MEMO_NONE = 0x476;   // the site has no memos
inline constexpr UINT WM_LINK_SYSLOG_END = 0x477;  // end of the log transfer
inline constexpr UINT WM_LINK_SYSLOG_NONE = 0x478; // the site has no log entries
inline constexpr UINT WM_CHECK_SITE_DONE = 0x47a;  // (index in the check list): one site was checked
inline constexpr UINT WM_CHECK_RUN_DONE = 0x47b;   // the whole check list was checked
inline constexpr UINT WM_LINK_HEARTBEAT = 0x47c;   // the site answered the heartbeat request

// Sent to a running program to bring it to the front (it then reads its hand-over file).
inline constexpr UINT WM_ACTIVATE_PROGRAM = 1724;

// Kinds of WM_STATE_CHANGED.
inline constexpr int kStateKindSensor = 1;
inline constexpr int kStateKindCamera = 2;
inline constexpr int kStateKindControl = 3;
inline constexpr int kStateKindRecord = 4;
inline constexpr int kStateKindMotion = 5;

} // namespace osprane
