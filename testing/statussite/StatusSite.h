// A recorder's status side for tests and the demo: the recorder database, the camera, control,
// motion, sensor and record states, the state monitor and the status server, all living on a
// thread of their own that serves the status port while the caller's thread does its own work (a
// station's windows, say). A test changes the site through Run, which executes on the site's
// thread; Silence makes the site keep its links open and answer nothing.
#pragma once

#include "libs/statuslink/CameraStatus.h"
#include "libs/statuslink/ControlStatus.h"
#include "libs/statuslink/DizudeController.h"
#include "libs/statuslink/MotionStatus.h"
#include "libs/statuslink/RecStatus.h"
#include "libs/statuslink/SensorStatus.h"
#include "libs/statuslink/StatesMonitor.h"
#include "libs/statuslink/SystemLogManager.h"
#include "platform/db/DaoDatabase.h"

#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace statussite {

// What the site is made of; these live on the site's thread.
struct SiteParts {
    CDaoDatabase db;
    CSystemLogManager logs;
    CCameraStatus cameras;
    CControlStatus controls;
    CMotionStatus motion;
    CSensorStatus sensors;
    CRecStatus rec;
    CStatesMonitor monitor;
    CDizudeController server;
};

struct SitePlan {
    std::filesystem::path database; // made afresh
    uint16_t port = 0;              // 0: any free port
    std::string bindAddress = "127.0.0.1";
    int cameras = 4;
    int controls = 2;
    int sensors = 4;
};

// Makes the site's parts where the caller stands: the plan's address in the settings store, a fresh
// database at the plan's path, the state sets watched by the monitor and the status server
// listening at the plan's port. false on any failure.
bool MakeSite(SiteParts& parts, const SitePlan& plan);

class StatusSite {
public:
    StatusSite();
    ~StatusSite();
    StatusSite(const StatusSite&) = delete;
    StatusSite& operator=(const StatusSite&) = delete;

    // Makes the site on its thread and listens. The server takes its address from the settings
    // store, so the plan's address is written there first. false (and no thread) on any failure.
    bool Start(const SitePlan& plan);
    // Closes every link and ends the thread.
    void Stop();
    uint16_t Port() const { return m_port; }

    // Runs the change on the site's thread and waits for it; false when the site does not run.
    bool Run(const std::function<void(SiteParts&)>& change);
    // While silent, the site reads and answers nothing; its links stay open. Silence(true)
    // returns once the site has stopped reading.
    void Silence(bool silent);
    // Stations connected now.
    int Stations();

private:
    void Loop(SitePlan plan);
    void Wake();
    void RunQueued(SiteParts& parts);

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::function<void(SiteParts&)>*> m_queue;
    bool m_running = false;
    bool m_stopping = false;
    bool m_silent = false;
    bool m_quiet = false; // the loop is silent: it reads nothing
    int m_started = 0;    // 0 while starting, 1 listening, -1 failed
    uint32_t m_waker = 0; // the window the thread's loop wakes for
    uint16_t m_port = 0;
    std::thread m_thread;
};

// Gives a site something to watch: cameras 1 and 3 on, camera 2 without video, output 1 on, the
// site recording from two hours before now up to now, two memos and two system-log entries
// written at now.
void SeedWatchableSite(SiteParts& parts, time_t now);

} // namespace statussite
