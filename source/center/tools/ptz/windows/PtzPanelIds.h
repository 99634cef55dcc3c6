// The control ids of the PTZ panel's buttons in the main window's template 102.
#pragma once

// 1084-1091: up, down, left, right, zoom in, zoom out, focus in, focus out
inline constexpr int IDC_PTZ_FIRST = 1084;
inline constexpr int IDC_AUX_FIRST = 1092;    // 1092-1095: C1-C4
inline constexpr int IDC_PRESET_FIRST = 1232; // 1232-1236, then 1238-1242
inline constexpr int IDC_PRESET_MODE = 1237;
inline constexpr int IDC_PTZ_SPEED_FIRST = 1251; // 1251-1254
inline constexpr int IDC_KEYPAD_FIRST = 1255;    // 1255-1257
inline constexpr int IDC_KEYPAD_DISPLAY = 1255;
inline constexpr int IDC_KEYPAD_SELECT_CAMERA = 1257;
inline constexpr int IDC_KEYPAD_KEY_FIRST = 1280; // 1280-1286
inline constexpr int IDC_IRIS_OPEN = 1381;
inline constexpr int IDC_IRIS_CLOSE = 1382;
inline constexpr int IDC_PATTERN_COMBO = 1717;
inline constexpr int IDC_PATTERN_PRESET = 1798;
