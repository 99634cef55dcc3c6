// CAcSetupFile: one control-output record (ACSetup.dat) as the hardware pages hold it, with the
// flag telling that it came from a file.
#pragma once

#include "source/center/setup/SetupRecords.h"

#include <string>

class CAcSetupFile {
public:
    CAcSetupFile();
    virtual ~CAcSetupFile();
    CAcSetupFile(const CAcSetupFile& other);
    CAcSetupFile& operator=(const CAcSetupFile& other);

    // Clears the loaded flag; for outputs 1..8 the in-use byte, the first byte of the name, the
    // four time bytes, the linked sensor and the working time; and the two option bytes. Outputs
    // 9..16 and the rest stay as they were.
    void Reset();
    // Reads up to 500 bytes (a shorter file leaves the rest as it was) and sets the loaded flag;
    // 1, or 0 when the file cannot be opened.
    int Load(const std::string& path);
    // Writes the 500 bytes whole and sets the loaded flag; 1, or 0 (old file kept).
    int Save(const std::string& path);

    uint8_t m_bLoaded = 0;
    tagAC_SETUP m_Setup{};
};
