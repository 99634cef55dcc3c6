#include "programs/statusmonitor/CorvinaStrings.h"

#include "platform/strings/ResString.h"

#include <system_error>

#ifndef CORVINA_STRINGS_DIR
#define CORVINA_STRINGS_DIR ""
#endif

namespace corvina {

std::filesystem::path StringTableFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto program = exe.parent_path();
        for (auto candidate :
             {program / "corvina-strings", program / ".." / "share" / "dizude" / "corvina-strings"})
            if (std::filesystem::is_directory(candidate, ec))
                return candidate;
    }
    return CORVINA_STRINGS_DIR;
}

void UseCorvinaStringTables() {
    SetStringTableFolder(StringTableFolder());
}

} // namespace corvina
