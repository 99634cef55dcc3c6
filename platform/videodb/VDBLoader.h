// Reads and writes a store's box list file ("Box.lst") from and to a CVDBList.
#pragma once

#include "platform/base/WinTypes.h"

class CVDBList;

class CVDBLoader {
public:
    // Writes the list's entries as path (the list file itself); no box counts as written yet.
    // 0, or 1003 for a missing argument, 2606 when the file cannot be written or an entry's
    // box name would leave its folder.
    static long SaveFile(const char* path, CVDBList* list);
    static long SaveFile(const char* path, CVDBList* list, const GUID* site, long totalWritten);
    // Replaces the list's entries by those of the file. 0, 1003, or 2606 for a file that is
    // missing or not a sound box list.
    static long LoadFile(const char* path, CVDBList* list);
};
