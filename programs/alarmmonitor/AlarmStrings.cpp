/*
 * Finds the monitor's string table folder, with SIRENTA_STRINGS_DIR as the build's own candidate,
 * and points the table loader there.
 */
#include "programs/alarmmonitor/AlarmStrings.h"

#include "platform/strings/ResString.h"

#ifndef SIRENTA_STRINGS_DIR
#define SIRENTA_STRINGS_DIR ""
#endif

namespace sirenta {

std::filesystem::path StringTableFolder() {
    return ProgramStringFolder("sirenta-strings", SIRENTA_STRINGS_DIR);
}

void UseMonitorStringTables() {
    SetStringTableFolder(StringTableFolder());
}

} // namespace sirenta
