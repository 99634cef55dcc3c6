// The alarm monitor's own string tables: its texts by id, in the strings folder of the program (one
// file per language: English, Korean, Simplified Chinese), read through the table loader pointed at
// that folder.
#pragma once

#include <cstdint>
#include <filesystem>

namespace sirenta {

inline constexpr uint32_t IDS_ABOUTBOX = 101;        // the About item of the system menu
inline constexpr uint32_t IDS_SOCKETS_FAILED = 103;  // the network could not be started
inline constexpr uint32_t IDS_ZUZERA = 1007;         // button 1001
inline constexpr uint32_t IDS_CORVINA = 1010;        // button 1002
inline constexpr uint32_t IDS_SETUP = 1011;          // button 1004
inline constexpr uint32_t IDS_EXIT = 1012;           // button 1005
inline constexpr uint32_t IDS_TITLE = 1013;          // "Sirenta"
inline constexpr uint32_t IDS_SETUP_TITLE = 1014;    // "Emergency Setup"
inline constexpr uint32_t IDS_AUTO_RUN = 1015;       // check box 1002 of the settings
inline constexpr uint32_t IDS_EXIT_HIDES = 1016;     // check box 1003
inline constexpr uint32_t IDS_ALWAYS_TOP = 1017;     // check box 1006
inline constexpr uint32_t IDS_LOG_SIZE_LABEL = 1018; // "Max number of log"
inline constexpr uint32_t IDS_LOG_SIZE_LIMIT = 1019; // "(Limit: 1024)"
inline constexpr uint32_t IDS_OK = 1020;
inline constexpr uint32_t IDS_CANCEL = 1021;
inline constexpr uint32_t IDS_VIEWER = 1022;      // button 1001 in the Mirenko edition
inline constexpr uint32_t IDS_ABOUT_TITLE = 1023; // "Emergency Information"
inline constexpr uint32_t IDS_VERSION = 1024;     // "Sirenta Version 1.1"
inline constexpr uint32_t IDS_COLUMN_SITE = 1025;
inline constexpr uint32_t IDS_COLUMN_EVENT = 1027;
inline constexpr uint32_t IDS_COLUMN_TIME = 1028;
inline constexpr uint32_t IDS_INVALID_SETUP = 1040;  // the settings dialog got no record
inline constexpr uint32_t IDS_LOG_SIZE_RANGE = 1041; // the log size is out of range
inline constexpr uint32_t IDS_LOG_SIZE_NEXT_RUN = 1042;
inline constexpr uint32_t IDS_START_OPTION_FAILED = 1043;
inline constexpr uint32_t IDS_NETWORK_OK = 1044;           // the status row after listening started
inline constexpr uint32_t IDS_NETWORK_FAILED = 1045;       // the status row when it did not
inline constexpr uint32_t IDS_LOCAL = 1046;                // the status row's site text
inline constexpr uint32_t IDS_SETUP_FILE_FAILED = 1047;    // the settings file could not be written
inline constexpr uint32_t IDS_START_OPTION_NO_HOME = 1048; // the start option needs a home folder

// The folder of the tables: "sirenta-strings" beside the program, else
// "../share/dizude/sirenta-strings" from it, else the source tree's programs/alarmmonitor/strings.
std::filesystem::path StringTableFolder();
// Makes the text lookups of this process read the monitor's tables.
void UseMonitorStringTables();

} // namespace sirenta
