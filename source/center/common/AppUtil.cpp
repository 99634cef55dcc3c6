#include "source/center/common/AppUtil.h"

#include "platform/base/Clock.h"
#include "platform/base/DriveMap.h"
#include "platform/base/FileLookup.h"
#include "platform/base/StationRoot.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

std::mutex g_pumpLock;
MessagePumpHook g_pumpHook;

// Without an event loop nothing arrives early, but a long sleep would overshoot a wait whose
// clock is moved by someone else; a short slice keeps the wait close to its time.
constexpr uint32_t kIdleSliceMs = 10;

bool IsDrivePath(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

} // namespace

std::string GetAppDirectory() {
    std::string root = plat::StationRoot().string();
    // The program folder never ends in a separator, except a bare "/" (a drive root stays "E:").
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return root;
}

std::filesystem::path LocalFilePath(std::string_view path) {
    if (IsDrivePath(path))
        return plat::ToLocalPath(path);
    return plat::ResolvePath(path);
}

MessagePumpHook SetMessagePumpHook(MessagePumpHook hook) {
    std::lock_guard lock(g_pumpLock);
    std::swap(g_pumpHook, hook);
    return hook;
}

void PumpMessages(uint32_t ms) {
    MessagePumpHook hook;
    {
        std::lock_guard lock(g_pumpLock);
        hook = g_pumpHook;
    }
    const uint32_t start = plat::GetTickCount();
    uint32_t elapsed = 0;
    for (;;) {
        // The wait ends once more than ms have passed, so the turn may wait one past the rest.
        const uint32_t rest = ms - std::min(elapsed, ms);
        const uint32_t wait = rest == UINT32_MAX ? rest : rest + 1;
        if (hook)
            hook(wait);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(wait, kIdleSliceMs)));
        elapsed = plat::GetTickCount() - start;
        if (elapsed > ms)
            return;
    }
}
