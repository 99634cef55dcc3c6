// The control ids of the main window's template 102 that its code and its parts name, and the
// messages other windows and the sites' links post to it. (The template's id lists are the shell's,
// shell/windows/MainWindowIds.h.)
#pragma once

#include "platform/ui/WinDefs.h"

// Control ids of template 102 that the skin code names.
inline constexpr int IDC_MAIN_CLOSE = 3;
inline constexpr int IDC_DIVISION_4 = 1000;
inline constexpr int IDC_DIVISION_9 = 1001;
inline constexpr int IDC_DIVISION_16 = 1002;
inline constexpr int IDC_SETUP = 1003;
inline constexpr int IDC_SEARCH = 1004;
inline constexpr int IDC_FULL_SCREEN = 1005;
inline constexpr int IDC_CONNECT = 1006;
inline constexpr int IDC_CURRENT_SCREEN = 1007;
inline constexpr int IDC_SITE_UP = 1008;
inline constexpr int IDC_SITE_DOWN = 1009;
inline constexpr int IDC_DISCONNECT = 1010;
inline constexpr int IDC_FAVORITES = 1011;
inline constexpr int IDC_CAMERA_FIRST = 1052; // 1052-1067
inline constexpr int IDC_SENSOR_FIRST = 1068; // 1068-1083
// 1084-1091: up, down, left, right, zoom in, zoom out, focus in, focus out
inline constexpr int IDC_PTZ_FIRST = 1084;
inline constexpr int IDC_AUX_FIRST = 1092;           // 1092-1095: C1-C4
inline constexpr int IDC_SEARCH_CAMERA_FIRST = 1096; // 1096-1111
inline constexpr int IDC_CALENDAR_FIRST = 1112;      // 1112, 1120-1125, 1127-1161
inline constexpr int IDC_DATE_LIST = 1113;
inline constexpr int IDC_DATE_SPINNER_FIRST = 1201; // 1201-1210
inline constexpr int IDC_SLIDE_OPEN = 1211;
inline constexpr int IDC_SLIDE_CLOSE = 1212;
inline constexpr int IDC_PLAY_FIRST = 1213;  // 1213-1219
inline constexpr int IDC_SPEED_FIRST = 1220; // 1220-1223
inline constexpr int IDC_PLAY_CAMERA = 1224;
inline constexpr int IDC_PLAY_TIME = 1225;
inline constexpr int IDC_TOOL_FIRST = 1226;                // 1226-1230
inline constexpr int IDC_SAVE_STILL = IDC_TOOL_FIRST + 2;  // 1228
inline constexpr int IDC_PRINT_STILL = IDC_TOOL_FIRST + 3; // 1229
inline constexpr int IDC_BACKUP = 1231;
inline constexpr int IDC_PRESET_FIRST = 1232; // 1232-1236, then 1238-1242
inline constexpr int IDC_PRESET_MODE = 1237;
inline constexpr int IDC_ALL_CAMERAS = 1248;
inline constexpr int IDC_SEARCH_SITE_DOWN = 1250;
inline constexpr int IDC_PTZ_SPEED_FIRST = 1251; // 1251-1254
inline constexpr int IDC_KEYPAD_FIRST = 1255;    // 1255-1257
inline constexpr int IDC_KEYPAD_DISPLAY = 1255;
inline constexpr int IDC_KEYPAD_SELECT_CAMERA = 1257;
inline constexpr int IDC_SHOW_TREE = 1261;
inline constexpr int IDC_KEYPAD_KEY_FIRST = 1280; // 1280-1286
inline constexpr int IDC_IRIS_OPEN = 1381;
inline constexpr int IDC_IRIS_CLOSE = 1382;
inline constexpr int IDC_AUDIO_PLAY_SET = 1405;
inline constexpr int IDC_PATTERN_COMBO = 1717;
inline constexpr int IDC_PATTERN_PRESET = 1798;
inline constexpr int IDC_MINIMIZE = 1191;
inline constexpr int IDC_MAXIMIZE = 1192;
inline constexpr int IDC_P2P = 1193;
inline constexpr int IDC_PROGRESS = 2088;
inline constexpr int IDC_CAPTION_CLOSE = 3000;
inline constexpr int IDC_TOP_TOOL_FIRST = 3001; // 3001-3005
inline constexpr int IDC_OUTPUT_FIRST = 3081;   // 3081-3096
inline constexpr int IDC_SITE_LIST = 4254;
inline constexpr int IDC_SEARCH_SITE_UP = 5249;
inline constexpr int IDC_ABOUT = 6252;
inline constexpr int IDC_HELP = 6253;
inline constexpr int IDC_SHOW_LOG = 6254;
inline constexpr int IDC_ALL_SEARCH_CAMERAS = 6256;

// The template's owner-drawn buttons, every one a skinned button of the main window.
inline constexpr int kMainSkinButtons = 207;

// Messages of the main window.
// WM_NOW_SCREEN_PICTURE (9026) is the live view's current-screen notice (MultiSiteControl.h).
inline constexpr UINT WM_COMM_EVENT = 9124;       // lparam: the command link's event
inline constexpr UINT WM_VIDEO_CELL_CLICK = 9424; // lparam: kind << 16 | site << 8 | camera
inline constexpr UINT WM_BOOKMARKS = 2025;
inline constexpr UINT WM_SET_USER_CHECK = 3029;
inline constexpr UINT WM_IGNORED_5036 = 5036;
inline constexpr UINT WM_VIEWER_CELL_SELECTED = 5684;
inline constexpr int IDC_PLAY_STOP = 1214;

// The main window's timers (DizudeDlgTimers.cpp holds the table of them all) and the messages its
// own workers and the session post to it.
namespace mainwnd {
inline constexpr UINT_PTR kClockTimer = 100;
inline constexpr UINT_PTR kSensorTimerFirst = 217; // 217-232: sensors 1-16
inline constexpr UINT_PTR kEmergencyEndTimer = 300;
inline constexpr UINT_PTR kCenterConnectTimer = 301; // armed by the application for "/D"
inline constexpr UINT_PTR kPtSpeedUpTimer = 320;     // 320-323: the PTZ speed buttons held
inline constexpr UINT_PTR kAlarmSoundTimer = 324;
inline constexpr UINT_PTR kOutputStateTimer = 400;
inline constexpr UINT kOutputStateTimerMs = 100;
inline constexpr UINT_PTR kMosaicReturnTimer = 512;
// In the command-line connect mode the Connect command follows the window's start after 5 s: a
// one-shot timer instead of a wait that would stop the window for that long.
inline constexpr UINT_PTR kWebConnectTimer = 1006;
inline constexpr UINT_PTR kSlideTimer = 1412;
inline constexpr UINT_PTR kSessionClosedRetryTimer = 9474;
inline constexpr UINT kSessionClosedRetryMs = 200;
inline constexpr UINT_PTR kUserValidityTimer = 12345;
inline constexpr UINT kUserValidityTimerMs = 60000;
inline constexpr UINT_PTR kRepaintTimer = 123123112;
// Presses of a site step that a camera pick makes at most to reach a slot: one per slot.
inline constexpr int kMaxSiteStepPresses = 16;
// Posted to the window by its own workers and by the session: arm the timer wParam with the period
// lParam (timers are set on the window's thread).
inline constexpr UINT WM_MAIN_ARM_TIMER = 0x7E10;
// The session's pieces for the window (PTZ levels, AUX states, preset pulse, AUX list): stored
// under the window's lock, applied on the window's thread.
inline constexpr UINT WM_MAIN_SESSION_STATE = 0x7E11;
// Posted to the window by itself when its connect road has ended while requests wait for it.
inline constexpr UINT WM_MAIN_ROAD_FREE = 0x7E12;
} // namespace mainwnd
