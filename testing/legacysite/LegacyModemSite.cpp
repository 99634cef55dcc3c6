/*
 * Plays a modem and then the site behind it on the master side of a pseudo terminal, while the
 * client opens the device side. One background thread cuts the incoming bytes into lines and hands
 * them on; whether a line is a modem command or a site word depends on the online state, which a
 * CONNECT answer turns on and NO CARRIER turns off. Tests change the answers and read the recorded
 * lines under a lock.
 */
#include "testing/legacysite/LegacyModemSite.h"

#include "platform/base/FileLookup.h"
#include "platform/base/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>

namespace legacysite {

LegacyModemSite::LegacyModemSite(ModemSiteScript script) : m_script(std::move(script)) {
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // On failure the device name stays empty and no thread runs, so a test can tell from Device()
    // that there is no line.
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        return;
    m_device = ::ptsname(m_master);
    m_thread = std::thread([this] { Run(); });
}

LegacyModemSite::~LegacyModemSite() {
    m_stop = true;
    // The thread polls and reads the master, so it must end before the descriptor is closed.
    if (m_thread.joinable())
        m_thread.join();
    if (m_master >= 0)
        ::close(m_master);
}

void LegacyModemSite::SetDialAnswer(const std::string& answer) {
    std::lock_guard guard(m_lock);
    m_script.dialAnswer = answer;
}

void LegacyModemSite::Send(const std::string& text) {
    (void)!::write(m_master, text.data(), text.size());
}

void LegacyModemSite::SetAnswerForm(const std::string& prefix, size_t cut) {
    std::lock_guard guard(m_lock);
    m_answerPrefix = prefix;
    m_answerCut = cut;
}

void LegacyModemSite::WaitUntilRead() {
    // Opens the client's side a second time, because FIONREAD there counts the bytes still waiting
    // for the client. It only counts and never reads, so nothing is taken from the client.
    const int far = ::open(m_device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (far < 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int unread = 1;
    while (::ioctl(far, FIONREAD, &unread) == 0 && unread > 0 && std::chrono::steady_clock::now() < deadline)
        ::poll(nullptr, 0, 1);
    ::close(far);
}

void LegacyModemSite::SendAnswer(const std::string& answer) {
    std::string text;
    size_t cut = 0;
    {
        std::lock_guard guard(m_lock);
        text = m_answerPrefix + answer;
        cut = m_answerCut;
    }
    // With the prefix "SITE_" the version answer is 17 characters. Cut at 4, it goes out as "SITE"
    // and then "_VERSION0123"; a cut of 0, or of 17 and more, sends it whole.
    if (cut == 0 || cut >= text.size()) {
        Send(text);
        return;
    }
    Send(text.substr(0, cut));
    // Without this wait both writes could reach the client in one read, and the split would not be
    // tested.
    WaitUntilRead();
    Send(text.substr(cut));
}

std::vector<std::string> LegacyModemSite::Lines() const {
    std::lock_guard guard(m_lock);
    return m_lines;
}

bool LegacyModemSite::WaitForLine(const std::string& prefix, uint32_t ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // Searches everything recorded since the start, so a line that came before the call counts
        // too. The search precedes the time check, so even 0 ms looks once.
        for (const std::string& line : Lines())
            if (line.rfind(prefix, 0) == 0)
                return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        m_lineCame.Wait(50);
    }
}

void LegacyModemSite::SendFile(const std::string& name) {
    // SafeJoin gives no path for a name it refuses, and the client then gets the word for a
    // missing file.
    const auto path = plat::SafeJoin(m_script.files, name);
    if (!path) {
        Send("NO_FILE\r");
        return;
    }
    // sz speaks over the line's far end, as the site's own transfer did.
    const int pid =
        plat::LaunchProcess("sz", {"--binary", "--quiet", path->string()}, std::nullopt, m_master);
    // Waiting here keeps Run from reading the line, so the receiver's replies reach sz instead of
    // being taken as text. Only a transfer that WaitProcess reports as true is counted.
    if (pid > 0 && plat::WaitProcess(pid, 20000))
        ++m_transfers;
}

void LegacyModemSite::Handle(const std::string& line) {
    {
        std::lock_guard guard(m_lock);
        m_lines.push_back(line);
    }
    m_lineCame.Set();
    if (!m_online) {
        // Tested before the plain "AT", which a dial line also starts with.
        if (line.rfind("ATD", 0) == 0) {
            std::string answer;
            {
                std::lock_guard guard(m_lock);
                answer = m_script.dialAnswer;
            }
            if (!answer.empty())
                Send("\r\n" + answer + "\r\n");
            // Only an answer starting with CONNECT goes online; after "BUSY" or silence the next
            // line is still read as a modem command.
            m_online = answer.rfind("CONNECT", 0) == 0;
        } else if (line.rfind("AT", 0) == 0 && m_script.answerAt) {
            Send("\r\nOK\r\n");
        }
        return;
    }
    if (line.rfind("NO CARRIER", 0) == 0) {
        m_online = false;
    } else if (line.rfind("PMS_PWORD", 0) == 0) {
        const bool ok = line.size() >= 5 && line.substr(line.size() - 5) == m_script.loginNumber;
        Send(ok ? "PASSIN\r" : "PASSNO\r");
    } else if (line == "PMS_VERSION") {
        SendAnswer("VERSION0123\r");
    } else if (line == "PMS_SEARCHDATE") {
        SendAnswer("SEARCHDATE20240101-20240131\r");
    } else if (line == "PMS_BSANG") {
        Send("MSGIN\r");
    } else if (line.rfind("PMS_FSEND", 0) == 0) {
        // The file name follows the nine letters of the word directly: "PMS_FSENDa.txt" asks for
        // "a.txt".
        SendFile(line.substr(9));
    }
}

void LegacyModemSite::Run() {
    std::string pending;
    while (!m_stop) {
        pollfd fd{m_master, POLLIN, 0};
        // Waits at most 50 ms, so that the stop flag is seen on a quiet line.
        if (::poll(&fd, 1, 50) <= 0 || !(fd.revents & POLLIN))
            continue;
        char buffer[256];
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        pending.append(buffer, static_cast<size_t>(n));
        // "NO CARRIER" and "MSGOK" come without a line end.
        for (const char* bare : {"NO CARRIER", "MSGOK", "SNDKIL"}) {
            const size_t at = pending.find(bare);
            if (at != std::string::npos) {
                // The end after the word goes in first, while its position still holds; the one
                // before it would shift it. "abMSGOK" becomes "ab", "MSGOK" as two lines.
                pending.insert(at + std::string(bare).size(), "\r");
                if (at > 0 && pending[at - 1] != '\r' && pending[at - 1] != '\n')
                    pending.insert(at, "\r");
            }
        }
        size_t end;
        // Either character ends a line, so a CR LF pair leaves an empty one, which is dropped.
        // Text without an end stays in pending until more arrives.
        while ((end = pending.find_first_of("\r\n")) != std::string::npos) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty())
                Handle(line);
        }
    }
}

} // namespace legacysite
