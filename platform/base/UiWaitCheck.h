// The check that the user-interface thread never blocks: a wait on an event, a lock file or a
// socket that is about to block on that thread, outside a wait that keeps the loop turning, is
// reported through a hook. Debug builds only; in a release build the check costs nothing. By
// default a report is written to the standard error stream; tests install a recorder.
#pragma once

#include <functional>
#include <string_view>

namespace plat::ui_wait {

// What was waited on, as the report names it.
inline constexpr std::string_view kEvent = "event";
inline constexpr std::string_view kSettingsLock = "settings store lock";
inline constexpr std::string_view kSocket = "socket";
inline constexpr std::string_view kNameLookup = "name look-up";

using Hook = std::function<void(std::string_view what)>;

// Marks the calling thread as the user-interface thread (the window layer does it when the
// application starts); with false the mark is taken off again.
void MarkUiThread(bool isUiThread = true);
bool IsUiThread();

// Installs the report hook and answers the one before; null restores the default.
Hook SetHook(Hook hook);

// Called by a wait that is about to block: reports it when it is made on the user-interface
// thread outside a pumping wait.
void BlockingWait(std::string_view what);

// Marks a wait that keeps the loop turning: the short waits it makes inside are not reported.
class PumpingScope {
public:
    PumpingScope();
    ~PumpingScope();
    PumpingScope(const PumpingScope&) = delete;
    PumpingScope& operator=(const PumpingScope&) = delete;
};

} // namespace plat::ui_wait
