/*
 * Points the process's text lookups at the server's own tables and derives the AVI flag from the
 * language name found there.
 */
#include "programs/backupserver/ServerStrings.h"

#include "platform/strings/ResString.h"

#include <string>

#ifndef TANDREL_STRINGS_DIR
#define TANDREL_STRINGS_DIR ""
#endif

namespace tandrel {

std::filesystem::path StringTableFolder() {
    return ProgramStringFolder("tandrel-strings", TANDREL_STRINGS_DIR);
}

void UseServerStringTables() {
    SetStringTableFolder(StringTableFolder());
}

int AviCompressorFlag() {
    // Read from whichever table is in use, so UseServerStringTables must have run before.
    const std::string language = LoadResString(IDS_LANGUAGE_NAME);
    return language == "CHINESE" || language == "TAIWAN" ? 0 : 1;
}

} // namespace tandrel
