/*
 * Runs a status server and its database on one thread and lets other threads change them by
 * handing over functions. Start launches Loop, which builds the parts, reports the result through
 * m_started, and then alternates between pumping window messages and running the queue. Run,
 * Silence and Stop change shared fields under m_lock and then call Wake, because the loop may be
 * sleeping either in the message pump or on m_changed. The parts are created, used and destroyed
 * on the site thread, so they need no lock of their own.
 */
#include "testing/statussite/StatusSite.h"

#include "libs/statuslink/LinkSettings.h"
#include "libs/statuslink/MsgWindow.h"
#include "platform/base/Settings.h"
#include "testing/statussite/FakeRecorderDb.h"

#include <system_error>

namespace statussite {

namespace {

// The site thread's loop waits at most this long for a message before it looks at its queue and
// its stop flag again; a Run or a Stop wakes it at once.
constexpr uint32_t kPumpWaitMs = 500;
constexpr uint32_t kWakeMessage = 0x0400; // WM_USER

// A window that only wakes the site thread's loop.
class Waker : public osprane::MsgWindow {
public:
    osprane::LRESULT WindowProc(osprane::UINT, osprane::WPARAM, osprane::LPARAM) override { return 0; }
};

} // namespace

StatusSite::StatusSite() = default;

// A std::thread that is still joinable when destroyed ends the program, so the thread is joined
// here. Stop does no harm when Start was never called or Stop already was.
StatusSite::~StatusSite() {
    Stop();
}

bool StatusSite::Start(const SitePlan& plan) {
    if (m_thread.joinable())
        return false;
    {
        // These are reset before the thread exists. A value of m_started left from an earlier run
        // would end the wait below before the new Loop had reported anything.
        std::lock_guard lock(m_lock);
        m_started = 0;
        m_stopping = false;
        m_silent = false;
    }
    m_thread = std::thread([this, plan] { Loop(plan); });
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [&] { return m_started != 0; });
    if (m_started < 0) {
        // A failing Loop takes m_lock once more to clear m_waker, so joining with the lock held
        // would deadlock.
        lock.unlock();
        m_thread.join();
        return false;
    }
    return true;
}

bool MakeSite(SiteParts& parts, const SitePlan& plan) {
    // The settings store is written only when its address differs from the plan's, and before
    // server.Create below.
    if (osprane::ServerBindAddress() != plan.bindAddress &&
        plat::Settings::SetString(plat::Hive::LocalMachine, osprane::kLinkSettingsKey,
                                  osprane::kBindAddressValue, plan.bindAddress) != 0)
        return false;
    std::error_code ec;
    // The error code keeps a missing file from throwing; on a first run there is nothing to
    // remove.
    std::filesystem::remove(plan.database, ec);
    if (!CreateRecorderDatabase(parts.db, plan.database))
        return false;
    parts.cameras.Create(static_cast<uint32_t>(plan.cameras));
    parts.controls.Create(static_cast<uint32_t>(plan.controls));
    parts.motion.Create(static_cast<uint32_t>(plan.cameras));
    parts.sensors.Create(static_cast<uint32_t>(plan.sensors));
    parts.monitor.SetCameraStateObject(&parts.cameras);
    parts.monitor.SetControlObject(&parts.controls);
    parts.monitor.SetMotionObject(&parts.motion);
    parts.monitor.SetSensorObject(&parts.sensors);
    parts.monitor.SetRecObjct(&parts.rec);
    // Both calls return 0 for success, and the log is not loaded when the server fails to listen.
    // On failure the caller's parts stay half made; Loop destroys them on its way out.
    if (parts.server.Create(plan.port, &parts.db) != 0 || parts.logs.CreateAndLoad(&parts.db, 1) != 0)
        return false;
    parts.server.SetSysLogManager(&parts.logs);
    parts.monitor.SetNetworkSub(&parts.server);
    return true;
}

void StatusSite::Loop(SitePlan plan) {
    auto parts = std::make_unique<SiteParts>();
    // The window is made on this thread so that messages posted to it reach this thread's pump.
    Waker waker;
    const bool made = MakeSite(*parts, plan);
    {
        // The port, the waker and the result are published together, so a caller that sees
        // m_started change also finds the port set.
        std::lock_guard lock(m_lock);
        m_started = made ? 1 : -1;
        m_running = made;
        m_port = made ? parts->server.GetListenPort() : 0;
        m_waker = waker.GetSafeHwnd();
    }
    m_changed.notify_all();
    if (!made) {
        std::lock_guard lock(m_lock);
        m_waker = 0;
        return;
    }
    for (;;) {
        {
            std::unique_lock lock(m_lock);
            // A silent site leaves what its stations send unread: nothing is pumped.
            m_quiet = m_silent;
            m_changed.notify_all();
            // A site that is not silent passes straight through. A silent one sleeps here, with
            // m_quiet true for Silence to see, until it is stopped, unsilenced or given a change
            // to run.
            m_changed.wait(lock, [&] { return m_stopping || !m_silent || !m_queue.empty(); });
            if (m_stopping)
                break;
            if (m_silent) {
                // RunQueued locks m_lock itself, and a std::mutex cannot be locked twice by one
                // thread.
                lock.unlock();
                RunQueued(*parts);
                continue;
            }
            m_quiet = false;
        }
        osprane::PumpMessages(kPumpWaitMs);
        RunQueued(*parts);
    }
    parts->server.DestroyAll();
    // Run refuses new work once m_stopping is set, so this pass empties the queue for good.
    // Without it, a caller whose change was accepted just before the stop would wait forever.
    RunQueued(*parts); // answers what came while it stopped
    parts.reset();
    std::lock_guard lock(m_lock);
    m_waker = 0;
    m_running = false;
    m_changed.notify_all();
}

// Takes the changes in the order they were queued. The lock is released while a change runs, so
// other threads can add more meanwhile; they add at the back and only this method removes, so the
// front entry is still the one just run. It is removed after the call, not before, because Run
// treats its absence as completion and then destroys the function.
void StatusSite::RunQueued(SiteParts& parts) {
    for (;;) {
        std::function<void(SiteParts&)>* change;
        {
            std::lock_guard lock(m_lock);
            if (m_queue.empty())
                return;
            change = m_queue.front();
        }
        (*change)(parts);
        {
            std::lock_guard lock(m_lock);
            m_queue.pop_front();
        }
        m_changed.notify_all();
    }
}

// Posting a message ends a wait in PumpMessages, and the notify ends a wait on m_changed. Both are
// sent because the caller does not know which one the loop is in. With m_waker 0 there is no
// window to post to.
void StatusSite::Wake() {
    uint32_t waker;
    {
        std::lock_guard lock(m_lock);
        waker = m_waker;
    }
    if (waker)
        osprane::PostMessage(waker, kWakeMessage, 0, 0);
    m_changed.notify_all();
}

bool StatusSite::Run(const std::function<void(SiteParts&)>& change) {
    // The queue holds the address of this local copy, which lives until the wait below ends. Each
    // call thus has its own address, even when two threads pass the same function. A change must
    // not call Run itself: it would wait on the very thread it is occupying.
    std::function<void(SiteParts&)> call = change;
    {
        std::lock_guard lock(m_lock);
        if (!m_running || m_stopping)
            return false;
        m_queue.push_back(&call);
    }
    Wake();
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [&] {
        for (auto* queued : m_queue)
            if (queued == &call)
                return false;
        return true;
    });
    return true;
}

void StatusSite::Silence(bool silent) {
    {
        std::lock_guard lock(m_lock);
        m_silent = silent;
    }
    Wake();
    // Once this returns, nothing more is read: the loop has stopped pumping.
    std::unique_lock lock(m_lock);
    // Silence(false) has nothing to wait for. The tests of m_running and m_stopping keep
    // Silence(true) from hanging when no loop is there to become quiet.
    m_changed.wait(lock, [&] { return !silent || m_quiet || !m_running || m_stopping; });
}

int StatusSite::Stations() {
    int count = 0;
    // Capturing count by reference works because Run returns only after the change is done. When
    // the site is not running, count stays 0.
    Run([&](SiteParts& parts) { count = static_cast<int>(parts.server.GetConnectNum()); });
    return count;
}

void StatusSite::Stop() {
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    Wake();
    if (m_thread.joinable())
        m_thread.join();
}

// Touches the parts directly, so on a running site it belongs inside a Run. Indexes count from 0,
// so SetOn(2) is camera 3. With now at 100000, recording starts at 92800, the memos are at 96400
// and 100000, and the log rows are at 92800 and 99940. The rows go straight into the tables, not
// through parts.logs.
void SeedWatchableSite(SiteParts& parts, time_t now) {
    parts.cameras.SetOn(0);
    parts.cameras.SetVideoLoss(1);
    parts.cameras.SetOn(2);
    parts.controls.SetOn(0);
    // Recording since the system started, its last recorded second now: the period a recorder
    // reports with its recording state.
    parts.rec.SetStartedTime(static_cast<int32_t>(now - 7200));
    parts.rec.SetRecStopTime(static_cast<int32_t>(now));
    parts.rec.SetRecOn();
    AddMemoRow(parts.db, now - 3600, "Lens cleaned", "Camera 1, north gate");
    AddMemoRow(parts.db, now, "Camera 2 cable", "No video on camera 2 since the storm");
    constexpr int kSystemStart = 1;
    constexpr int kSetupOpen = 4;
    AddLogRow(parts.db, now - 7200, kSystemStart, "");
    AddLogRow(parts.db, now - 60, kSetupOpen, "");
}

} // namespace statussite
