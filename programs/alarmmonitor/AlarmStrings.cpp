#include "programs/alarmmonitor/AlarmStrings.h"

#include "platform/strings/ResString.h"

#include <system_error>

#ifndef SIRENTA_STRINGS_DIR
#define SIRENTA_STRINGS_DIR ""
#endif

namespace sirenta {

std::filesystem::path StringTableFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto program = exe.parent_path();
        for (auto candidate :
             {program / "sirenta-strings", program / ".." / "share" / "dizude" / "sirenta-strings"})
            if (std::filesystem::is_directory(candidate, ec))
                return candidate;
    }
    return SIRENTA_STRINGS_DIR;
}

void UseMonitorStringTables() {
    SetStringTableFolder(StringTableFolder());
}

} // namespace sirenta
