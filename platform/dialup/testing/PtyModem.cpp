#include "platform/dialup/testing/PtyModem.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <sstream>

namespace dialup_testing {
namespace {

constexpr uint32_t kGateMs = 10000;
constexpr int kPollMs = 50;

// Two hex digits make one byte, so "4775" becomes "Gu"; an odd last digit is dropped.
std::string FromHex(const std::string& hex) {
    std::string text;
    if (hex == "-")
        return text; // an empty word
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return text;
}

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

} // namespace

PtyModem::PtyModem(Script script) : m_script(std::move(script)) {
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // A failure here or below leaves m_device empty and the thread unstarted, which the caller
    // sees through Device().
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        return;
    char name[128];
    if (::ptsname_r(m_master, name, sizeof name) != 0)
        return;
    m_device = name;
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_thread.Start([this] { Run(); });
}

PtyModem::~PtyModem() {
    // Set before the wake-up, so that Run finds it when poll returns. A gate wait in progress
    // notices it after at most one 50 ms slice.
    m_stop.store(true);
    if (m_wake >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t wrote = ::write(m_wake, &one, sizeof one);
    }
    // The thread uses both descriptors, so they are closed only after it has ended.
    m_thread.Join();
    if (m_master >= 0)
        ::close(m_master);
    if (m_wake >= 0)
        ::close(m_wake);
}

void PtyModem::HangUpLink() {
    Send("HANGUP");
}

std::vector<std::string> PtyModem::Commands() const {
    std::lock_guard guard(m_lock);
    return m_commands;
}

std::vector<std::string> PtyModem::DaemonArgs() const {
    std::lock_guard guard(m_lock);
    return m_args;
}

std::string PtyModem::LoginUser() const {
    std::lock_guard guard(m_lock);
    return m_user;
}

std::string PtyModem::LoginPassword() const {
    std::lock_guard guard(m_lock);
    return m_password;
}

void PtyModem::Send(const std::string& line) {
    const std::string text = line + "\r\n";
    [[maybe_unused]] const ssize_t wrote = ::write(m_master, text.data(), text.size());
}

// True means go on and answer; false means the stop flag or the time limit came first, and the
// caller then sends nothing. The wait is cut into slices, 10000 / 50 = 200 of them, so that the
// destructor is not held up by a closed gate.
bool PtyModem::WaitGate(plat::Event* gate) {
    if (!gate)
        return true;
    // Woken by the gate or by the end of the test.
    for (uint32_t waited = 0; waited < kGateMs && !m_stop.load(); waited += kPollMs)
        if (gate->Wait(kPollMs) == plat::kWaitObject0)
            return true;
    return false;
}

void PtyModem::HandleLine(const std::string& line) {
    if (!m_online) {
        {
            // Released before the gate wait below, so a test can read Commands() while the dial is
            // held.
            std::lock_guard guard(m_lock);
            m_commands.push_back(line);
        }
        if (line == "AT") {
            if (m_script.answerAt)
                Send("OK");
        } else if (line.rfind("ATDT", 0) == 0) {
            // Counted before the event is set, so a test woken by it already sees this dial.
            ++m_dials;
            dialed.Set();
            if (!WaitGate(m_script.holdDial))
                return;
            Send(m_script.dialAnswer);
            // "CONNECT 115200" puts the line online, while "BUSY" leaves it taking commands.
            m_online = m_script.dialAnswer.rfind("CONNECT", 0) == 0;
        } else if (m_script.answerAt) {
            Send("OK");
        }
        return;
    }
    const std::vector<std::string> words = Split(line);
    if (words.empty())
        return;
    if (words[0] == "ARGS") {
        std::lock_guard guard(m_lock);
        m_args.clear();
        for (size_t i = 1; i < words.size(); ++i)
            m_args.push_back(FromHex(words[i]));
    } else if (words[0] == "LOGIN") {
        {
            // An empty user or password leaves its word out.
            std::lock_guard guard(m_lock);
            m_user = words.size() > 1 ? FromHex(words[1]) : "";
            m_password = words.size() > 2 ? FromHex(words[2]) : "";
        }
        // Set once both words are stored and the lock is free, so a woken test can read the
        // account.
        loginSeen.Set();
        if (!WaitGate(m_script.holdLogin))
            return;
        // An empty expectUser accepts any account, whatever expectPassword says. The getters take
        // m_lock themselves, so it must not be held here.
        const bool known = m_script.expectUser.empty() ||
                           (LoginUser() == m_script.expectUser && LoginPassword() == m_script.expectPassword);
        if (m_script.peer == Peer::kHangUp) {
            Send("HANGUP");
        } else if (m_script.peer == Peer::kNoReply) {
            Send("SILENCE");
        } else if (m_script.peer == Peer::kDeny || !known) {
            Send("DENIED");
        } else {
            Send("WELCOME " + m_script.localAddress + " " + m_script.remoteAddress);
            linkUp.Set();
        }
    } else if (words[0] == "BYE") {
        EndLink();
    }
}

void PtyModem::EndLink() {
    m_online = false;
    linkEnded.Set();
}

void PtyModem::Run() {
    std::string pending;
    bool opened = false;
    while (!m_stop.load()) {
        pollfd fds[2] = {{m_master, POLLIN, 0}, {m_wake, POLLIN, 0}};
        const int ready = ::poll(fds, 2, kPollMs);
        if (ready <= 0 || (fds[1].revents & POLLIN))
            continue;
        // A hung-up line makes poll return immediately, so this branch sleeps for itself to keep
        // the loop from spinning.
        if (!(fds[0].revents & POLLIN)) {
            // No slave side open: before the first open, or after every user closed the line,
            // which is a hang-up.
            if (opened && m_online)
                EndLink();
            ::poll(nullptr, 0, kPollMs);
            continue;
        }
        char buffer[512];
        const ssize_t got = ::read(m_master, buffer, sizeof buffer);
        if (got <= 0) {
            ::poll(nullptr, 0, kPollMs);
            continue;
        }
        opened = true;
        pending.append(buffer, static_cast<size_t>(got));
        size_t end;
        // An unfinished line stays in pending for the next read. "AT\r\n" gives "AT" and then an
        // empty piece, which is skipped.
        while ((end = pending.find_first_of("\r\n")) != std::string::npos) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty())
                HandleLine(line);
        }
    }
}

} // namespace dialup_testing
