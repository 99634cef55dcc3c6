// The backup server's own string table: its message texts by id, in the strings folder of the
// program (one file per language, as the client's tables are), read through the table
// loader pointed at that folder. The texts of the windows themselves are English literals.
#pragma once

#include <cstdint>
#include <filesystem>

namespace tandrel {

inline constexpr uint32_t IDS_LANGUAGE_NAME = 1;            // "ENGLISH", "KOREAN", "CHINESE"...
inline constexpr uint32_t IDS_OLD_PASSWORD_MISMATCH = 2;    // "Missmatch old password"
inline constexpr uint32_t IDS_VERIFY_PASSWORD_MISMATCH = 3; // "Missmatch verify password"
inline constexpr uint32_t IDS_STOP_BACKUP_QUESTION = 5;     // "Do you want to stop backup working ?"
inline constexpr uint32_t IDS_PASSWORD_NOT_SAVED = 6;       // the settings file could not be written
inline constexpr uint32_t IDS_LISTEN_NOT_MOVED = 7;         // saved, but not listening everywhere asked
// The settings file (CfgClientInfo.cfv) is not read: its path and what is wrong with it.
inline constexpr uint32_t IDS_SETTINGS_FILE_LINK = 10;       // a link in its place
inline constexpr uint32_t IDS_SETTINGS_FILE_NOT_OPENED = 11; // and the system's reason
inline constexpr uint32_t IDS_SETTINGS_FILE_NOT_A_FILE = 12; // and what stands there
inline constexpr uint32_t IDS_SETTINGS_FILE_NOT_READ = 13;   // the read failed
inline constexpr uint32_t IDS_SETTINGS_FILE_WRONG_SIZE = 14; // and its size and the record's
inline constexpr uint32_t IDS_ABOUTBOX = 101;                // "Tandrel Information(&A)..."
inline constexpr uint32_t IDS_VERSION = 103;                 // "1.008"
inline constexpr uint32_t IDS_VERSION_TITLE = 122;           // "Tandrel Version"

// The folder of the server's tables: "tandrel-strings" beside the program, else
// "../share/dizude/tandrel-strings" from it, else the source tree's programs/backupserver/strings.
std::filesystem::path StringTableFolder();
// Makes the text lookups of this process read the server's tables.
void UseServerStringTables();

// The AVI Compressor flag that an AVI export's maker is set up with: 0 when the server's language
// name (string 1 of the tables in use) is "CHINESE" or "TAIWAN", else 1. With 1 the maker takes
// the built-in compressor's name in any case; with 0 only as the server lists it.
int AviCompressorFlag();

} // namespace tandrel
