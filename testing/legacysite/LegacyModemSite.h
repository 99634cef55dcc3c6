// An older site at the end of a modem line, for the modem-link tests: a pseudo terminal whose far
// end plays the modem (AT commands, a scripted answer to a dial) and then the site: it answers the
// "PMS_" words, sends files with lrzsz's sz, and sends events and words when a test asks.
// Everything it was sent is recorded, one entry per line.
#pragma once

#include "platform/base/Event.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace legacysite {

struct ModemSiteScript {
    bool answerAt = true;
    std::string dialAnswer = "CONNECT 9600"; // empty: the modem stays silent
    std::string loginNumber;                 // the five digits the site takes
    std::filesystem::path files;             // what PMS_FSEND may fetch
};

class LegacyModemSite {
public:
    explicit LegacyModemSite(ModemSiteScript script = {});
    ~LegacyModemSite();
    LegacyModemSite(const LegacyModemSite&) = delete;
    LegacyModemSite& operator=(const LegacyModemSite&) = delete;

    const std::string& Device() const { return m_device; }
    void SetDialAnswer(const std::string& answer);
    // Writes text to the line as the site (nothing is added).
    void Send(const std::string& text);
    // The answers to PMS_VERSION and PMS_SEARCHDATE from now on: prefix ("SITE_" or nothing) and
    // the answer, cut after cut characters (0: whole) into two writes, the second made once the
    // client has read the first.
    void SetAnswerForm(const std::string& prefix, size_t cut);
    std::vector<std::string> Lines() const;
    // Waits (bounded) until a line starting with prefix has come; true when it did.
    bool WaitForLine(const std::string& prefix, uint32_t ms = 5000);
    int Transfers() const { return m_transfers.load(); }

private:
    void Run();
    void Handle(const std::string& line);
    void SendFile(const std::string& name);
    void SendAnswer(const std::string& answer);
    // Waits (bounded) until the client's end of the line holds nothing unread.
    void WaitUntilRead();

    ModemSiteScript m_script;
    int m_master = -1;
    std::string m_device;
    bool m_online = false;
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
    std::string m_answerPrefix;
    size_t m_answerCut = 0;
    plat::Event m_lineCame{false, false};
    std::atomic<int> m_transfers{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace legacysite
