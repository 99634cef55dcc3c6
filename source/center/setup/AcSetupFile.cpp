/*
 * Holds one output record in memory and moves it to and from disk as a raw block; a successful
 * read or write raises the loaded flag.
 */
#include "source/center/setup/AcSetupFile.h"

#include "source/center/setup/RecordFile.h"

CAcSetupFile::CAcSetupFile() {
    Reset();
}

CAcSetupFile::~CAcSetupFile() = default;

CAcSetupFile::CAcSetupFile(const CAcSetupFile& other) = default;

CAcSetupFile& CAcSetupFile::operator=(const CAcSetupFile& other) = default;

void CAcSetupFile::Reset() {
    m_bLoaded = 0;
    for (int o = 0; o < 8; ++o) {
        m_Setup.abUse[o] = 0;
        // Ending the name at its first byte makes it read as empty, but the later characters stay
        // in the record and Save would write them.
        m_Setup.aszName[o][0] = 0;
        m_Setup.abOnHour[o] = 0;
        m_Setup.abOnMinute[o] = 0;
        m_Setup.abOffHour[o] = 0;
        m_Setup.abOffMinute[o] = 0;
        m_Setup.abSensor[o] = 0;
        m_Setup.anWorkTime[o] = 0;
    }
    m_Setup.abOption[0] = 0;
    m_Setup.abOption[1] = 0;
}

int CAcSetupFile::Load(const std::string& path) {
    // A failed read returns before the flag is touched, so a flag set by an earlier load stays
    // set.
    if (!ReadRecordFile(path, &m_Setup, sizeof m_Setup))
        return 0;
    m_bLoaded = 1;
    return 1;
}

int CAcSetupFile::Save(const std::string& path) {
    if (!WriteRecordFile(path, &m_Setup, sizeof m_Setup))
        return 0;
    m_bLoaded = 1;
    return 1;
}
