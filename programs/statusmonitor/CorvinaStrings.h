// The site status monitor's string table: captions and messages by id, in the strings folder of
// the program (one file per language), read through the table loader pointed at that folder.
#pragma once

#include <cstdint>
#include <filesystem>

namespace corvina {

inline constexpr uint32_t IDS_SETUP_TITLE = 10000;
inline constexpr uint32_t IDS_OK = 10019;
inline constexpr uint32_t IDS_CANCEL = 10020;
inline constexpr uint32_t IDS_CONNECT = 10021; // tool bar captions
inline constexpr uint32_t IDS_DISCONNECT = 10022;
inline constexpr uint32_t IDS_VIEWER = 10023; // the client's name in the Mirenko edition
inline constexpr uint32_t IDS_EMERGENCY = 10024;
inline constexpr uint32_t IDS_AUTOCHECK = 10025;
inline constexpr uint32_t IDS_SETUP = 10026;
inline constexpr uint32_t IDS_EXIT = 10027;
inline constexpr uint32_t IDS_CAMERA_STATUS = 10028; // camera-status pane captions
inline constexpr uint32_t IDS_CONTROL_STATUS = 10029;
inline constexpr uint32_t IDS_RECORD = 10030;
inline constexpr uint32_t IDS_RECORD_TIME = 10031;
inline constexpr uint32_t IDS_INPUT_MEMO = 10051; // memo dialogs and pane
inline constexpr uint32_t IDS_MEMO = 10052;
inline constexpr uint32_t IDS_SUBJECT = 10053;
inline constexpr uint32_t IDS_COMMENT = 10054;
inline constexpr uint32_t IDS_WRITE = 10055;
inline constexpr uint32_t IDS_DELETE = 10056;
inline constexpr uint32_t IDS_VIEW = 10057;
inline constexpr uint32_t IDS_MEMO_VIEW = 10058;
inline constexpr uint32_t IDS_DATE = 10059;
inline constexpr uint32_t IDS_SEARCH_TITLE = 10060; // log search and view dialogs and pane
inline constexpr uint32_t IDS_SEARCH_CONDITION = 10061;
inline constexpr uint32_t IDS_START_DATE = 10062;
inline constexpr uint32_t IDS_END_DATE = 10063;
inline constexpr uint32_t IDS_FROM_START = 10064;
inline constexpr uint32_t IDS_TO_END = 10065;
inline constexpr uint32_t IDS_CLOCK_FORMAT = 10066; // options dialog
inline constexpr uint32_t IDS_START_WITH_CLIENT = 10067;
inline constexpr uint32_t IDS_REFRESH_MEMO = 10068;
inline constexpr uint32_t IDS_TOP_MOST = 10069;
inline constexpr uint32_t IDS_SEARCH = 10073;
inline constexpr uint32_t IDS_SYSTEM_LOG_TITLE = 10074;
inline constexpr uint32_t IDS_LOG_VIEW = 10075;
inline constexpr uint32_t IDS_EVENT_TYPE = 10076;
inline constexpr uint32_t IDS_CLOSE = 10077;
inline constexpr uint32_t IDS_COLUMN_DATE_TIME = 10085;
inline constexpr uint32_t IDS_COLUMN_SUBJECT = 10086;
inline constexpr uint32_t IDS_SUBJECT_EMPTY = 61204; // empty in all but the Korean table
inline constexpr uint32_t IDS_FORMAT_YMD = 10079;
inline constexpr uint32_t IDS_FORMAT_MDY = 10080;
inline constexpr uint32_t IDS_FORMAT_DMY = 10081;
inline constexpr uint32_t IDS_TAB_CURRENT_STATE = 10082; // tab titles
inline constexpr uint32_t IDS_TAB_MEMO = 10083;
inline constexpr uint32_t IDS_TAB_SYSTEM_LOG = 10084;
inline constexpr uint32_t IDS_APP_TITLE = 10087; // the window title before " v1.0a"
inline constexpr uint32_t IDS_CONNECTING = 10088;
inline constexpr uint32_t IDS_CONNECT_FAILED = 10090;
// The unattended edition's setup dialog.
inline constexpr uint32_t IDS_QUILLA_SETUP_CHECK = 10001;
inline constexpr uint32_t IDS_QUILLA_CHECK_LIST = 10002;
inline constexpr uint32_t IDS_QUILLA_CHECK_DURATION = 10003;
inline constexpr uint32_t IDS_QUILLA_MAIL_REPORT = 10004;
inline constexpr uint32_t IDS_QUILLA_MAIL_SERVER = 10005;
inline constexpr uint32_t IDS_QUILLA_AUTH = 10006;
inline constexpr uint32_t IDS_QUILLA_MAIL_ID = 10007;
inline constexpr uint32_t IDS_QUILLA_PASSWORD = 10008;
inline constexpr uint32_t IDS_QUILLA_ADMIN_MAIL = 10009;
inline constexpr uint32_t IDS_QUILLA_REPORT_MAIL = 10010;
inline constexpr uint32_t IDS_QUILLA_ISP_SETUP = 10011;
inline constexpr uint32_t IDS_QUILLA_MODEM = 10012;
inline constexpr uint32_t IDS_QUILLA_ISP_TEL = 10013;
inline constexpr uint32_t IDS_QUILLA_ISP_ID = 10014;
inline constexpr uint32_t IDS_QUILLA_ADDITIONAL = 10015;
inline constexpr uint32_t IDS_QUILLA_KEEP_DAYS = 10016;
inline constexpr uint32_t IDS_QUILLA_STANDARD_TIME = 10017;
inline constexpr uint32_t IDS_QUILLA_HOUR = 10018;

// The check-list setup dialog.
inline constexpr uint32_t IDS_ADD = 10045;
inline constexpr uint32_t IDS_REMOVE = 10046;
inline constexpr uint32_t IDS_REMOVE_ALL = 10047;
inline constexpr uint32_t IDS_SETUP_CHECK_LIST = 10072;

// The AutoCheck dialogs: site selection, the run and its result.
inline constexpr uint32_t IDS_SITE_INFO = 10032;
inline constexpr uint32_t IDS_SITE_CODE = 10033;
inline constexpr uint32_t IDS_SITE_NAME = 10034;
inline constexpr uint32_t IDS_PROCESS_INFO = 10035;
inline constexpr uint32_t IDS_STATUS_CHECK = 10036;
inline constexpr uint32_t IDS_VIEW_RESULT = 10037;
inline constexpr uint32_t IDS_RESULT_DIALOG = 10038;
inline constexpr uint32_t IDS_CHECK_TIME = 10039;
inline constexpr uint32_t IDS_CHECK_RESULT = 10040;
inline constexpr uint32_t IDS_CHECK_CAMERA = 10041;
inline constexpr uint32_t IDS_CHECK_CONTROL = 10042;
inline constexpr uint32_t IDS_CHECK_ITEM = 10043;
inline constexpr uint32_t IDS_BEGIN_CHECK = 10048;
inline constexpr uint32_t IDS_WAITING = 10089;
inline constexpr uint32_t IDS_NONE = 10091;
inline constexpr uint32_t IDS_SUCCESS = 10092;
inline constexpr uint32_t IDS_FAIL = 10093;
inline constexpr uint32_t IDS_PROCESS = 10094;
inline constexpr uint32_t IDS_COLUMN_SITE_CODE = 10098;
inline constexpr uint32_t IDS_COLUMN_SITE_NAME = 10099;
inline constexpr uint32_t IDS_COLUMN_CHECK_NAME = 10100;
inline constexpr uint32_t IDS_COLUMN_STATUS = 10101;
inline constexpr uint32_t IDS_RECEIVED_CAMERA = 61205;
inline constexpr uint32_t IDS_REQUEST_CONTROL = 61206;
inline constexpr uint32_t IDS_REQUEST_RECORD = 61207;
inline constexpr uint32_t IDS_RECEIVED_CONTROL = 61208;
inline constexpr uint32_t IDS_RECEIVED_RECORD = 61209;
inline constexpr uint32_t IDS_REQUEST_CAMERA = 61210;

// The folder of the tables: "corvina-strings" beside the program, else
// "../share/dizude/corvina-strings" from it, else the source tree's strings folder.
std::filesystem::path StringTableFolder();
// Makes the text lookups of this process read the monitor's tables.
void UseCorvinaStringTables();

} // namespace corvina
