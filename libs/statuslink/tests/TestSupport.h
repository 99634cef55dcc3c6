// Helpers of the status-link tests: a window that records what it is sent, a bounded pump, a
// picture control that records what it shows, and a fixture clock and time zone.
#pragma once

#include "libs/statuslink/MsgWindow.h"
#include "libs/statuslink/StatePicture.h"
#include "platform/base/Clock.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace statuslink_test {

struct Message {
    osprane::UINT message;
    osprane::WPARAM wParam;
    osprane::LPARAM lParam;
};

// Records every message; an optional hook runs inside the handler.
class RecorderWindow : public osprane::MsgWindow {
public:
    osprane::LRESULT WindowProc(osprane::UINT message, osprane::WPARAM wParam,
                                osprane::LPARAM lParam) override {
        messages.push_back({message, wParam, lParam});
        if (hook)
            hook(message, wParam, lParam);
        return 0;
    }
    size_t Count(osprane::UINT message) const {
        size_t count = 0;
        for (const auto& m : messages)
            count += m.message == message ? 1 : 0;
        return count;
    }
    std::vector<osprane::UINT> Ids() const {
        std::vector<osprane::UINT> ids;
        for (const auto& m : messages)
            ids.push_back(m.message);
        return ids;
    }
    std::vector<Message> messages;
    std::function<void(osprane::UINT, osprane::WPARAM, osprane::LPARAM)> hook;
};

// Dispatches the test thread's messages until the condition holds or ms have passed.
inline bool PumpUntil(const std::function<bool()>& done, uint32_t ms = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        osprane::PumpMessages(20);
    }
    return true;
}

// Dispatches until nothing has arrived for quietMs (bounded by ms): for checks that nothing more
// comes.
inline void PumpQuiet(uint32_t quietMs = 150, uint32_t ms = 3000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline && osprane::PumpMessages(quietMs) > 0) {
    }
}

// Handles whatever an earlier test left in this thread's queue (notices for windows that are gone).
inline void DrainMessages() {
    while (osprane::PumpMessages(0) > 0) {
    }
}

class FakePicture : public osprane::StatePicture {
public:
    bool ShowBitmap(int resourceId) override {
        shown.push_back(resourceId);
        return true;
    }
    bool IsWindow() const override { return exists; }
    int Last() const { return shown.empty() ? 0 : shown.back(); }
    std::vector<int> shown;
    bool exists = true;
};

// A fixed time zone for the test's life.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_old;
};

// The station clock stands at a given time for the test's life.
class ScopedClock {
public:
    explicit ScopedClock(time_t now) {
        plat::manual_clock::Enable(1000, std::chrono::system_clock::from_time_t(now));
    }
    ~ScopedClock() { plat::manual_clock::Disable(); }
    void Set(time_t now) { plat::manual_clock::SetNow(std::chrono::system_clock::from_time_t(now)); }
};

} // namespace statuslink_test
