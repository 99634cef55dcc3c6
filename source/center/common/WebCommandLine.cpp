/*
 * Splits a start-up command line into fixed character fields, and looks up the installed program's
 * file name and the number of processes running under a given name. The parser clears the caller's
 * fields before its first check and again on each later failure, so a refused line leaves no
 * half-filled fields behind. The two look-ups share no state with it.
 */
#include "source/center/common/WebCommandLine.h"

#include "platform/base/Process.h"
#include "platform/base/Settings.h"

#include <cstring>

namespace {

constexpr std::string_view kWebWord = "WEB";
constexpr size_t kFirstBlank = kWebWord.size(); // "WEB" then a blank
constexpr size_t kParsedFields = 4;
constexpr std::string_view kUninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\RODAZIRAZEVE";
constexpr std::string_view kMainModuleValue = "Installed MainModule";

} // namespace

bool ParseWebCommandLine(std::string_view commandLine, WebFields& fields, bool& webMode) {
    std::memset(fields, 0, sizeof fields);
    // The word stands alone: "WEBx" or a line that does not start with it is another command
    // line, whose text would otherwise be taken as the fields one character on.
    if (!commandLine.starts_with(kWebWord) || commandLine.size() <= kFirstBlank ||
        commandLine[kFirstBlank] != ' ')
        return false;
    // The added blank closes a fourth field that ends the line: "WEB a b c d" then has blanks at
    // 3, 5, 7, 9 and 11, one for each search below.
    const std::string line = std::string(commandLine) + " ";
    size_t blank = kFirstBlank;
    for (size_t field = 0; field < kParsedFields; ++field) {
        const size_t next = line.find(' ', blank + 1);
        if (next == std::string::npos) {
            std::memset(fields, 0, sizeof fields);
            return false;
        }
        const std::string_view text = std::string_view(line).substr(blank + 1, next - blank - 1);
        // At 99 characters one zero byte from the clearing remains as terminator; the copy below
        // adds none.
        if (text.size() >= kWebFieldSize) {
            std::memset(fields, 0, sizeof fields);
            return false;
        }
        std::memcpy(fields[field], text.data(), text.size());
        blank = next;
    }
    webMode = true;
    return true;
}

std::string GetMainModuleName() {
    const std::string path =
        plat::Settings::GetString(plat::Hive::LocalMachine, kUninstallKey, kMainModuleValue);
    const size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

int CountProcessesNamed(std::string_view fileName) {
    return plat::CountProcessesNamed(fileName);
}
