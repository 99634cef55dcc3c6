#include "platform/ui/StartShow.h"

#include "platform/ui/WinDefs.h"

#include <cstdlib>
#include <mutex>

namespace ui {
namespace {

// Read once: the value, or -1 when the program was started without one (or it was used).
int& PendingShow() {
    static int pending = [] {
        int value = -1;
        if (const char* text = std::getenv(kStartShowVariable)) {
            char* end = nullptr;
            const long parsed = std::strtol(text, &end, 10);
            if (end != text && *end == '\0' && parsed > SW_HIDE && parsed <= SW_RESTORE)
                value = static_cast<int>(parsed);
            ::unsetenv(kStartShowVariable);
        }
        return value;
    }();
    return pending;
}

} // namespace

std::string StartShowEntry(int showCommand) {
    return std::string(kStartShowVariable) + "=" + std::to_string(showCommand);
}

int TakeStartShow(int requested) {
    static std::mutex lock;
    std::lock_guard guard(lock);
    int& pending = PendingShow();
    // Only a plain show gives way, as the starter's choice gives way to an explicit one.
    if (pending < 0 || !(requested == SW_SHOW || requested == SW_SHOWNORMAL))
        return requested;
    const int taken = pending;
    pending = -1;
    return taken;
}

} // namespace ui
