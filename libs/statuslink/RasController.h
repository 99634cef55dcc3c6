// The dial-up controller: dials the controller's own phone-book entry "V Network" on the first
// modem found, with the number, user and password of each call, and waits for the link before its
// owner opens TCP connections over it. One controller serves one call: Connect, then DisConnect
// before the owner deletes it. Connect keeps the calling thread's messages flowing while it waits.
#pragma once

#include "libs/statuslink/RasConnection.h"
#include "libs/statuslink/VThread.h"
#include "platform/base/Event.h"

#include <atomic>
#include <memory>
#include <string>

class CRasController : public osprane::CVThread {
public:
    static constexpr const char* kEntryName = "V Network";
    // The options a new entry gets: IP header compression, remote default gateway, software
    // compression, encrypted passwords (also Microsoft's), logon credentials.
    static constexpr uint32_t kEntryOptions = 0x4E18;
    // How often the dial's status is looked at.
    static constexpr uint32_t kPollMs = 20;
    static constexpr uint32_t kThreadPollMs = 100;
    // A dial whose outcome has not come after this long is given up (the modem and the PPP daemon
    // each give up sooner by themselves).
    static constexpr uint32_t kDialLimitMs = 180000;
    // The pause after a hang-up that lets the modem reset.
    static constexpr uint32_t kHangUpPauseMs = 1000;

    CRasController();
    // For a controller over another dial-up layer (tests).
    explicit CRasController(std::unique_ptr<CRasConnection> connection);
    // Frees the connection object; does not hang up.
    ~CRasController() override;

    // 1 when the call is up, else 0; the status text tells why.
    int Connect(const std::string& phoneNumber, const std::string& user, const std::string& password);
    // Hangs up this controller's call (never one that another user of the entry holds), ends a
    // dial that is waiting, and pauses for the modem.
    void DisConnect();
    // 1 when a modem was found (the first becomes the modem name), else 0; sets the status text.
    int GetModemName();
    // 1 when the entry exists or was made, else 0.
    int CreateDialUpEntry();
    // Dials the entry and waits for the outcome, dispatching the thread's messages: 1 connected.
    int DialUpNetwork();
    // The same dial and wait on the controller's own thread (the owner supplies the completion
    // event and starts the thread). DisConnect, or deleting the controller, ends the wait at once:
    // the result is then 2.
    void* ThreadProc(void* param) override;
    // Takes one waiting message of the calling thread, if any, and dispatches it.
    void CtrlYield();
    // The device the entry names; empty when the entry cannot be read.
    std::string GetCurrentModemName();

    const std::string& GetStatusText() const { return m_strStatus; }
    const std::string& GetModemNameText() const { return m_strModemName; }
    int IsRunning() const { return m_nRunning.load(); }
    // 0 while dialling, 1 connected, 2 failed.
    int GetThreadResult() const { return m_nThreadResult.load(); }
    void SetCompletionEvent(plat::Event* event) { m_pCompletion = event; }
    // The far end's address once the call is up: what the link negotiated, else 192.168.55.1, the
    // address a site's or a station's dial-up server gives itself.
    std::string GetFarEndAddress() const;

private:
    enum class Wait { kDispatch, kSleep };
    int DialAndWait(Wait wait);
    // Sets the stop mark and wakes a wait on the controller's thread.
    void Stop();

    std::unique_ptr<CRasConnection> m_pConnection;
    std::string m_strStatus;
    std::string m_strModemName;
    std::atomic<bool> m_bStop{false};
    // Set with the stop mark: the wait on the controller's thread sleeps on it between polls.
    plat::Event m_stopSignal{true, false};
    std::string m_strPhone;
    std::string m_strUser;
    std::string m_strPassword;
    std::atomic<int> m_nRunning{0};
    std::atomic<int> m_nThreadResult{0};
    plat::Event* m_pCompletion = nullptr;
};
