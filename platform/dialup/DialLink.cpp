/*
 * Drives one connection on a thread of its own. Run takes the modem's lock, opens the serial line
 * and calls Connect, which dials, starts the daemon and follows its log; WatchLink then polls
 * until the daemon ends, and Run takes everything down again. m_stop is the shared signal to give
 * up, and m_lock guards m_status, which other threads copy through Status. The record is saved
 * before the thread starts and again once the daemon is known, so other programs can find the
 * connection.
 */
#include "platform/dialup/DialLink.h"

#include "platform/base/NamedMutex.h"
#include "platform/dialup/DialUpSettings.h"
#include "platform/dialup/Modem.h"
#include "platform/dialup/PppDaemon.h"
#include "platform/dialup/SerialLine.h"

#include <unistd.h>

#include <chrono>
#include <optional>
#include <vector>

namespace plat::dialup {
namespace {

// The lock of a modem among the station's programs: one dial at a time per device.
std::string DeviceLockName(const std::string& device) {
    // "/dev/ttyUSB0" becomes "dialup-_dev_ttyUSB0", so the lock name holds no slashes.
    std::string name = "dialup-";
    for (const char c : device) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        name += plain ? c : '_';
    }
    return name;
}

void Scrub(std::string& secret) {
    // clear() alone only resets the length, so the characters are overwritten while size() still
    // covers them.
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

} // namespace

DialLink::DialLink(uint32_t number, const Entry& entry, const DialParams& params, DialNotifier notifier)
    : m_entry(entry), m_params(params), m_notifier(std::move(notifier)) {
    m_record.ownerPid = static_cast<int>(::getpid());
    m_record.number = number;
    // The start time goes with the process id, so OwnerAlive can tell this program from a later
    // one given the same id.
    m_record.ownerStart = PppDaemon::ProcessStartTime(m_record.ownerPid);
    m_record.entryName = entry.name;
    m_record.deviceName = entry.deviceName;
    m_record.holder = params.holder;
    m_status.deviceType = entry.deviceType;
    m_status.deviceName = entry.deviceName;
}

DialLink::~DialLink() {
    HangUp();
    // The thread scrubs the password too: it must have ended before this touches it (every wait of
    // the thread is bounded, so this join is as well).
    m_thread.Join(kInfinite);
    Scrub(m_params.password);
}

bool DialLink::Start() {
    // Saved before the thread exists, because the thread rewrites and finally removes the record;
    // a save after the start could bring back a file already removed.
    m_record.Save();
    if (m_thread.Start([this] { Run(); }))
        return true;
    // Without a thread, Run never gets to remove the record.
    m_record.Remove();
    return false;
}

void DialLink::HangUp() {
    m_stop.store(true);
    m_thread.RequestExit();
    m_thread.Join(kJoinMs);
}

ConnectionStatus DialLink::Status() const {
    std::lock_guard guard(m_lock);
    return m_status;
}

// The status changes even after a hang-up; only the notifier is then left out. The lock is
// released before the notifier runs, so a notifier may read Status() without blocking on m_lock.
void DialLink::Report(uint32_t state, long error) {
    {
        std::lock_guard guard(m_lock);
        m_status.state = state;
        m_status.error = error;
    }
    if (m_stop.load())
        return; // a hung-up connection reports nothing more
    if (m_notifier)
        m_notifier(state, static_cast<uint32_t>(error), 0);
}

void DialLink::Run() {
    SerialLine line;
    PppDaemon daemon;
    // Lives until Run returns, so the lock also covers stopping the daemon and closing the line.
    NamedMutex deviceLock(DeviceLockName(m_entry.deviceName));
    Report(kStateOpenPort);
    long error = kOk;
    // The lock comes before the open, so a modem in use gives 633 without its port being touched.
    if (!deviceLock.TryAcquire())
        error = kErrorPortNotAvailable;
    else if (!line.Open(m_entry.deviceName))
        error = kErrorDeviceDoesNotExist;
    if (error == kOk)
        error = Connect(line, daemon);
    // Connect scrubs only after it has tried to start the daemon; this covers the paths that end
    // earlier.
    Scrub(m_params.password);
    // A failure is reported with the state the dial had reached: a modem that fails the probe
    // gives state 2 with error 692.
    if (error == kOk && !m_stop.load())
        WatchLink(daemon);
    else if (error != kOk && !m_stop.load())
        Report(Status().state, error);
    // The daemon works on the same serial device, so it is stopped before DTR drops and the line
    // closes.
    daemon.Stop();
    if (line.IsOpen()) {
        line.DropDtr();
        line.Close();
    }
    m_record.Remove();
    // A failed dial keeps its last state and error for later readers. The other endings are set
    // here directly, not through Report, so the notifier does not hear of the disconnection twice.
    if (error == kOk || m_stop.load()) {
        std::lock_guard guard(m_lock);
        m_status.state = kStateDisconnected;
    }
}

long DialLink::Connect(SerialLine& line, PppDaemon& daemon) {
    Report(kStatePortOpened);
    Report(kStateConnectDevice);
    if (!Modem::Probe(line))
        return kErrorHardwareFailure;
    const std::string& number =
        m_params.phoneNumber.empty() ? m_entry.localPhoneNumber : m_params.phoneNumber;
    const long dialed = Modem::Dial(line, number, &m_stop);
    // Tested before the dial's own result, so a hang-up is what gets returned whatever the modem
    // said.
    if (m_stop.load())
        return kErrorUserDisconnection;
    if (dialed != kOk)
        return dialed;
    Report(kStateDeviceConnected);
    Report(kStateAllDevicesConnected);
    Report(kStateAuthenticate);
    // The same name as the record's file: process 1234 and number 3 give "link-1234-3", which
    // differs between programs and between their dials.
    const std::string name =
        "link-" + std::to_string(m_record.ownerPid) + "-" + std::to_string(m_record.number);
    const long started = daemon.Start(RunFolder(), name, m_entry.deviceName, m_entry.options,
                                      m_params.userName, m_params.password);
    Scrub(m_params.password);
    if (started != kOk)
        return started;
    // Until this second save the record has daemon id 0, and other programs cannot hang the link
    // up.
    m_record.daemonPid = daemon.Pid();
    m_record.daemonStart = PppDaemon::ProcessStartTime(daemon.Pid());
    m_record.Save();

    long seen = kOk; // what the log told before the daemon ended
    // The time starts after dialling, and a steady clock keeps changes of the system time out of
    // it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPppConnectMs);
    while (!m_stop.load()) {
        std::vector<PppDaemon::LogEvent> events;
        const std::optional<int> exit = daemon.Poll(kPollMs, events);
        for (const PppDaemon::LogEvent& event : events) {
            switch (event.kind) {
            case PppDaemon::LogEvent::kStarted:
                daemon.ForgetSecrets(); // read by now
                break;
            case PppDaemon::LogEvent::kAuthenticated:
                Report(kStateAuthenticated);
                break;
            case PppDaemon::LogEvent::kAuthFailed:
                seen = kErrorAuthenticationFailure;
                break;
            case PppDaemon::LogEvent::kHungUp:
                seen = kErrorRemoteDisconnection;
                break;
            // The braces end the guard before Report, which takes m_lock itself and would
            // otherwise deadlock.
            case PppDaemon::LogEvent::kConnected: {
                std::lock_guard guard(m_lock);
                m_status.peerAddress = event.address;
            }
                daemon.ForgetSecrets();
                Report(kStateConnected);
                return kOk;
            default:
                break;
            }
        }
        // The events of this poll were handled first, so a cause found in the log wins over the
        // exit code.
        if (exit)
            return seen != kOk ? seen : PppDaemon::ErrorOfExit(*exit);
        if (std::chrono::steady_clock::now() >= deadline)
            return kErrorPppTimeout;
    }
    return kErrorUserDisconnection;
}

// Looks every 200 ms and ignores the log events; only the daemon's end counts. After a hang-up it
// returns without a report, and Run sets the final state.
void DialLink::WatchLink(PppDaemon& daemon) {
    while (!m_stop.load()) {
        std::vector<PppDaemon::LogEvent> events;
        if (daemon.Poll(kPollMs * 2, events)) {
            Report(kStateDisconnected);
            return;
        }
    }
}

} // namespace plat::dialup
