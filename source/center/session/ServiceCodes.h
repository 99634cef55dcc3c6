// Message codes of the service channel. Codes to the site are sent by the session's requests,
// codes from the site are handled by the session's dispatcher; a session treats a code the same
// way whichever of its two links it arrives on.
#pragma once

#include <cstdint>

// Live video and still frames.
inline constexpr int32_t SVC_LIVE_START = 100;    // to site: 16-bit camera mask
inline constexpr int32_t SVC_LIVE_STOP = 101;     // to site: "Version" = "1.0", without NUL
inline constexpr int32_t SVC_LIVE_FRAME = 103;    // from site: one stored frame
inline constexpr int32_t SVC_STILL_REQUEST = 105; // to site: 32-bit camera number
inline constexpr int32_t SVC_STILL_NONE = 106;    // from site: no still frame
inline constexpr int32_t SVC_STILL_FRAME = 107;   // from site: frame bytes

// Login.
inline constexpr int32_t SVC_LOGIN = 200;          // to site: Version, SiteCode, Passwd, with NUL
inline constexpr int32_t SVC_LOGIN_OK = 201;       // from site: keys, SUID and time zone
inline constexpr int32_t SVC_LOGIN_REFUSED1 = 206; // from site: refusals, bodies not read
inline constexpr int32_t SVC_LOGIN_REFUSED2 = 207;
inline constexpr int32_t SVC_LOGIN_REFUSED3 = 208;

// Recorded index (video link).
inline constexpr int32_t SVC_INDEX_FAIL = 304;
inline constexpr int32_t SVC_INDEX_BOX_HEADER_REQ = 305;
inline constexpr int32_t SVC_INDEX_BOX_HEADER = 306;
inline constexpr int32_t SVC_INDEX_FRAME_REQ = 307;
inline constexpr int32_t SVC_INDEX_FRAME = 308;
inline constexpr int32_t SVC_INDEX_BOX_INDEX_REQ = 309;
inline constexpr int32_t SVC_INDEX_BOX_INDEX = 310;
inline constexpr int32_t SVC_INDEX_FRAME_ID_REQ = 311;
inline constexpr int32_t SVC_INDEX_FRAME_ID = 312;
inline constexpr int32_t SVC_INDEX_NUMBER_REQ = 313;
inline constexpr int32_t SVC_INDEX_NUMBER = 314;
inline constexpr int32_t SVC_INDEX_DAY_MAP_REQ = 655;
inline constexpr int32_t SVC_INDEX_DAY_MAP = 656;

// Setup and data files (control link).
inline constexpr int32_t SVC_FILE_GET = 400;
inline constexpr int32_t SVC_FILE_DATA = 401;
inline constexpr int32_t SVC_FILE_FAIL = 402;
inline constexpr int32_t SVC_FILE_PUT = 403;
inline constexpr int32_t SVC_FILE_PUT_OK = 404;
inline constexpr int32_t SVC_FILE_GET_EX = 405;
inline constexpr int32_t SVC_FILE_PUT_RAW = 406;
inline constexpr int32_t SVC_FILE_DATA_GET = 420;
inline constexpr int32_t SVC_FILE_TEXT_QUERY = 421;
inline constexpr int32_t SVC_FILE_QTX_GET = 422;
inline constexpr int32_t SVC_FILE_QTX_PACKAGE_GET = 423;
inline constexpr int32_t SVC_FILE_DATA_FAIL = 424;
inline constexpr int32_t SVC_FILE_NOTICE = 432;     // from site: data for the main window
inline constexpr int32_t SVC_FILE_QTX_ID_REQ = 433; // to site: no body
inline constexpr int32_t SVC_FILE_QTX_ID = 434;     // from site: the QTX ID text
inline constexpr int32_t SVC_FILE_LOG_LIST_GET = 435;
inline constexpr int32_t SVC_FILE_LOG_GET = 436;

// Camera control (control link).
inline constexpr int32_t SVC_PTZ_AUX_COMMAND = 430;    // to site: caller's bytes, priority
inline constexpr int32_t SVC_PTZ_PATTERN = 431;        // to site: caller's bytes
inline constexpr int32_t SVC_PTZ_MOVE = 600;           // to site; from site: empty handler
inline constexpr int32_t SVC_PTZ_CONTROL_DENIED = 601; // from site: u32 reason
inline constexpr int32_t SVC_PTZ_OUTPUT_STATE_REQ = 602;
inline constexpr int32_t SVC_PTZ_OUTPUT_STATE = 603; // from site: u32 output mask
inline constexpr int32_t SVC_PTZ_AUX_STATE_REQ = 604;
inline constexpr int32_t SVC_PTZ_AUX_STATE = 605; // from site: u32 camera, four flag characters
inline constexpr int32_t SVC_PTZ_SET_OUTPUT = 606;
inline constexpr int32_t SVC_PTZ_CHANNEL_PULSE = 608;     // from site: u32 index
inline constexpr int32_t SVC_PTZ_OUTPUT_STATE_SITE = 609; // from site: as 603, current site only
inline constexpr int32_t SVC_PTZ_SPEC_REQ = 610;          // to site: 16-bit camera mask
inline constexpr int32_t SVC_PTZ_SPEC = 611;
inline constexpr int32_t SVC_PTZ_LEVELS_REQ = 612;
inline constexpr int32_t SVC_PTZ_LEVELS = 613;
inline constexpr int32_t SVC_PTZ_LEVEL_A_UP = 614;
inline constexpr int32_t SVC_PTZ_LEVEL_A_DOWN = 615;
inline constexpr int32_t SVC_PTZ_LEVEL_B_UP = 616;
inline constexpr int32_t SVC_PTZ_LEVEL_B_DOWN = 617;
inline constexpr int32_t SVC_PTZ_CAMERA_SELECT = 618;
inline constexpr int32_t SVC_PTZ_PRESET = 657;
inline constexpr int32_t SVC_PTZ_AUX_LIST_REQ = 1600;
inline constexpr int32_t SVC_PTZ_AUX_LIST = 1601; // from site: u32 camera, 388-byte entries
inline constexpr int32_t SVC_PTZ_AUX_SEND = 1602;

// Site requests and notices (control link).
inline constexpr int32_t SVC_SITE_RESTART = 500;
inline constexpr int32_t SVC_SITE_SCREEN_DIVISION = 650;
inline constexpr int32_t SVC_SITE_RESULT_DATA = 652; // from site: "RESULT", result data
inline constexpr int32_t SVC_SITE_BACKUP_REQ = 653;
inline constexpr int32_t SVC_SITE_RESULT = 654; // from site: "RESULT"
inline constexpr int32_t SVC_SITE_BACKUP_REQ_EX = 670;
inline constexpr int32_t SVC_SITE_TIME_REQ = 791;
inline constexpr int32_t SVC_SITE_TIME = 792; // from site: 16-byte date-time
inline constexpr int32_t SVC_SITE_SET_TIME = 793;
inline constexpr int32_t SVC_SITE_SET_TIME_OK = 794;
inline constexpr int32_t SVC_SITE_SET_TIME_FAIL = 795;
inline constexpr int32_t SVC_SITE_PORT_CHANGE = 810;
inline constexpr int32_t SVC_SITE_SCHEDULE_NOTICE = 820;
inline constexpr int32_t SVC_SITE_CAPS_REQ = 830;
inline constexpr int32_t SVC_SITE_CAPS = 831; // from site: 84 bytes
inline constexpr int32_t SVC_SITE_832 = 832;  // from site: the site is alive
inline constexpr int32_t SVC_SITE_833 = 833;
inline constexpr int32_t SVC_SITE_OVERLAY_REQ = 1500;
inline constexpr int32_t SVC_SITE_OVERLAY = 1501; // from site: "TRUE" or "FALSE"
inline constexpr int32_t SVC_SITE_OVERLAY_LIVE_REQ = 1502;
inline constexpr int32_t SVC_SITE_OVERLAY_LIVE = 1503;
inline constexpr int32_t SVC_SITE_CLOSE1 = 1550; // from site: close the session (-1, -2, -3)
inline constexpr int32_t SVC_SITE_CLOSE2 = 1551;
inline constexpr int32_t SVC_SITE_CLOSE3 = 1552;
inline constexpr int32_t SVC_SITE_CAMERA_CLICK = 1706;
inline constexpr int32_t SVC_SITE_CAMERA_MODE_REQ = 1811;
inline constexpr int32_t SVC_SITE_CAMERA_MODE = 1812; // from site: camera x 4 + mode in byte 0
inline constexpr int32_t SVC_SITE_CAMERA_MODE_SET = 1813;
inline constexpr int32_t SVC_SITE_CAMERA_MODE_SET_OK = 1814;
inline constexpr int32_t SVC_SITE_1910 = 1910;
inline constexpr int32_t SVC_SITE_1910_REPLY = 1911; // from site: one value in byte 0
