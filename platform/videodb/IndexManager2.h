// Makes the four time-index files of a second-generation store in a folder: "Time.inx" of
// timeIndexSize bytes, "PreAlarm.inx", "Sensor.inx" and "Motion.inx" of otherIndexSize bytes.
#pragma once

#include "platform/base/WinTypes.h"

class CIndexManager2 {
public:
    // folder ends with or without a separator; existing files are replaced. indexId is kept in
    // the headers; flags is reserved (-1). 0, or 1001 (folder not made), 1003, 2605.
    static long Create(const char* folder, const GUID* site, long indexId, long timeIndexSize,
                       long otherIndexSize, long flags);
    // The four file names, by kind.
    static const char* const kFileNames[4];
};
