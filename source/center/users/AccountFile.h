// The client's local account file <station root>\data\A.dat: up to three text lines, CR LF
// between them and no break after the last: the encoded password, "TRUE"/"FALSE" for asking it at
// start, and the site-list sort order. The account dialogs and the display page of the local
// options read and rewrite it through these two calls.
#pragma once

#include <string>

namespace users {

struct AccountFileLines {
    std::string line1, line2, line3; // without line ends
};

inline constexpr int kAccountFileRead = 0;
inline constexpr int kAccountFileMissing = 1;
inline constexpr int kAccountFileUnreadable = 2;

// Reads the file (found ignoring case); a missing line reads as empty. kAccountFileRead,
// kAccountFileMissing when there is no file, kAccountFileUnreadable when it cannot be read.
int ReadAccountFile(AccountFileLines& out);

// Writes the three lines into a new file beside the old one (readable and writable by its owner
// only), CR LF between them and no break after the last, and renames it over the old one. 0 when
// written; nonzero when not, and then the old file is as it was.
int WriteAccountFile(const AccountFileLines& lines);

} // namespace users
