/*
 * Points this process's text lookups at the monitor's own string folder, which StringTableFolder
 * gets from the shared folder search.
 */
#include "programs/statusmonitor/CorvinaStrings.h"

#include "platform/strings/ResString.h"

#ifndef CORVINA_STRINGS_DIR
#define CORVINA_STRINGS_DIR ""
#endif

namespace corvina {

std::filesystem::path StringTableFolder() {
    return ProgramStringFolder("corvina-strings", CORVINA_STRINGS_DIR);
}

void UseCorvinaStringTables() {
    SetStringTableFolder(StringTableFolder());
}

} // namespace corvina
