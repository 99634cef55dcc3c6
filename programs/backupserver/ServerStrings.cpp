#include "programs/backupserver/ServerStrings.h"

#include "platform/strings/ResString.h"

#include <string>
#include <system_error>

#ifndef TANDREL_STRINGS_DIR
#define TANDREL_STRINGS_DIR ""
#endif

namespace tandrel {

std::filesystem::path StringTableFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto program = exe.parent_path();
        for (auto candidate :
             {program / "tandrel-strings", program / ".." / "share" / "dizude" / "tandrel-strings"})
            if (std::filesystem::is_directory(candidate, ec))
                return candidate;
    }
    return TANDREL_STRINGS_DIR;
}

void UseServerStringTables() {
    SetStringTableFolder(StringTableFolder());
}

int AviCompressorFlag() {
    const std::string language = LoadResString(IDS_LANGUAGE_NAME);
    return language == "CHINESE" || language == "TAIWAN" ? 0 : 1;
}

} // namespace tandrel
