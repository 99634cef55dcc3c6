// The station's account file <station root>\data\A.dat: three text lines, CR LF between them and
// no break after the last. Line 1 is the station password's check value (AccountPassword.h), line
// 2 "FALSE" when the client starts without asking for it, line 3 the site list's sort order. The
// file is replaced whole through a new file renamed over the old one, so a failed or interrupted
// write never loses the account; it is readable by its owner only.
#pragma once

#include <filesystem>
#include <string>

namespace users {

struct AccountFileLines {
    std::string line1, line2, line3; // without line ends
};

inline constexpr int kAccountFileRead = 0;
inline constexpr int kAccountFileMissing = 1;
inline constexpr int kAccountFileUnreadable = 2;
inline constexpr int kAccountFileUnwritable = 3;

// The account file's local path ("\data\A.dat" below the station root, looked up ignoring case).
std::filesystem::path AccountFilePath();

// Reads <station root>\data\A.dat (case-insensitive lookup). 0 = read; kAccountFileMissing (1) =
// no file; 2 = unreadable. Missing lines read as empty; a line end is CR LF or LF.
int ReadAccountFile(AccountFileLines& out);
// Writes the three lines to a new file beside the old one (owner read/write only), CR LF between
// lines, no break after the last, then renames it over the old one. 0 = written; nonzero =
// nothing changed.
int WriteAccountFile(const AccountFileLines& lines);

// The two steps of WriteAccountFile, for the callers that must show what a stop between them
// leaves. StageAccountFile writes the new file beside the old one and names it; CommitAccountFile
// renames it over the old one (and removes it when that fails).
int StageAccountFile(const AccountFileLines& lines, std::filesystem::path& staged);
int CommitAccountFile(const std::filesystem::path& staged);

} // namespace users
