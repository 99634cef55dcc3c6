#include "source/center/common/windows/FormatDrive.h"

#include "platform/tools/OSV.h"

#include <algorithm>
#include <cctype>
#include <string>

int CFormatDrive::s_bStarted = 0;
int CFormatDrive::s_nFormatType = 0;

namespace {

// The families whose format dialog could be steered, each by its own script. None of them runs
// here: the format dialog belongs to those systems.
struct Family {
    int version;
    const char* name;
};
constexpr Family kFamilies[] = {{1, "Windows 98"}, {2, "Windows 2000"}, {3, "Windows XP"}};

} // namespace

int CFormatDrive::FormatDrive(const char* drive, int formatType) {
    s_bStarted = 0;
    std::string letter = drive ? drive : "";
    std::transform(letter.begin(), letter.end(), letter.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    s_nFormatType = formatType;
    const int version = COSV::GetVersion();
    const bool known = std::any_of(std::begin(kFamilies), std::end(kFamilies),
                                   [version](const Family& f) { return f.version == version; });
    if (!known)
        return 0; // the unknown system: no format dialog to steer, nothing shown, nothing formatted
    // The format dialog of those families belongs to their own system; this station's system is
    // never one of them, so it is not started here either.
    return 0;
}
