// A modem on a pseudo terminal for the dial-up tests: the test points dial-up at its device, and
// it answers AT commands, dials by script and then plays the far end of the link for the stand-in
// pppd (fake_pppd): it checks the account it is sent and welcomes it with two addresses, or turns
// it down, stays silent or hangs up. Gates let a test hold a dial or a login to look at the states
// in between. Everything it was sent is recorded.
#pragma once

#include "platform/base/Event.h"
#include "platform/base/Thread.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace dialup_testing {

// The stand-in pppd, for the "PppdPath" setting.
const char* FakePppdPath();

// How the far end takes the login.
enum class ModemPeer { kWelcome, kDeny, kNoReply, kHangUp };

struct ModemScript {
    bool answerAt = true;                      // answers "AT" with "OK"
    std::string dialAnswer = "CONNECT 115200"; // the result word of a dial
    plat::Event* holdDial = nullptr;           // the dial is answered once this is set
    ModemPeer peer = ModemPeer::kWelcome;
    std::string expectUser{}; // when not empty, another account is denied
    std::string expectPassword{};
    plat::Event* holdLogin = nullptr; // the login is answered once this is set
    std::string localAddress = "10.64.64.2";
    std::string remoteAddress = "192.168.55.1";
};

class PtyModem {
public:
    using Peer = ModemPeer;
    using Script = ModemScript;

    explicit PtyModem(Script script = {});
    ~PtyModem();
    PtyModem(const PtyModem&) = delete;
    PtyModem& operator=(const PtyModem&) = delete;

    // The device to dial through ("/dev/pts/N"); empty when no pseudo terminal could be made.
    const std::string& Device() const { return m_device; }
    // The far end hangs up a link that is up.
    void HangUpLink();

    std::vector<std::string> Commands() const;   // AT commands, in order
    std::vector<std::string> DaemonArgs() const; // what the pppd stand-in was started with
    std::string LoginUser() const;
    std::string LoginPassword() const;
    int Dials() const { return m_dials.load(); }
    // Set when a dial command has arrived, when the login has arrived, when the link is up.
    plat::Event dialed{true, false};
    plat::Event loginSeen{true, false};
    plat::Event linkUp{true, false};
    // Set when a link that was up has ended and the modem takes commands again: the daemon said
    // goodbye, or every user closed the line (a real modem's hang-up on the drop of DTR).
    plat::Event linkEnded{true, false};

private:
    void Run();
    void HandleLine(const std::string& line);
    void Send(const std::string& line);
    bool WaitGate(plat::Event* gate);
    void EndLink();

    Script m_script;
    int m_master = -1;
    int m_wake = -1;
    std::string m_device;
    bool m_online = false; // after CONNECT: lines belong to the link
    std::atomic<int> m_dials{0};
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    std::vector<std::string> m_commands;
    std::vector<std::string> m_args;
    std::string m_user;
    std::string m_password;
    plat::Thread m_thread; // last
};

} // namespace dialup_testing
