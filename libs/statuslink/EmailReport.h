// The error report by mail: one call that reads the mail and dial-up settings, dials the Internet
// provider first when they say so, and sends the mail through SMTP (AUTH LOGIN when asked for).
// Runs on the caller's thread; the waits keep its messages flowing, so a handler can cancel.
//
// The mail server's port is the value "MailServerPort" (32-bit) under
// HKEY_LOCAL_MACHINE\SOFTWARE\ZER4\StatusLink, 25 when missing or 0 (a provider that takes mail
// only on the submission port, 587, is named there).
#pragma once

#include "libs/statuslink/SetupRecords.h"

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

class CRasController;

class CEmailReport {
public:
    static constexpr std::string_view kMailServerPortValue = "MailServerPort";
    // The pause after the provider's call is hung up, for the modem.
    static constexpr uint32_t kAfterHangUpMs = 2000;

    CEmailReport();
    virtual ~CEmailReport();
    CEmailReport(const CEmailReport&) = delete;
    CEmailReport& operator=(const CEmailReport&) = delete;

    // Keeps the settings (the caller's; null keeps those set before).
    void SetConfigure(tagSetupForQuillaComm* settings);
    // 1 when the server took the mail (whatever it answers to the QUIT after it), else 0. A failed
    // connect or transaction is told to the user.
    int SendEmail(const std::string& subject, const std::string& body);
    // Cancels a mail being sent (from a handler that runs during its waits) and hangs up its call;
    // asked for while the mail is being started on another thread, before SendEmail runs, it
    // cancels that mail. Each mail spends the cancel it meets.
    void CancelSendMail();

private:
    void HangUp(bool pause);

    std::atomic<bool> m_bCancel{false};
    // Shared with SendEmail's own frame: the dial keeps this thread's messages flowing, and a handler
    // that starts another mail meanwhile must not free the controller under the dial.
    std::shared_ptr<CRasController> m_pRasController;
    tagSetupForQuillaComm* m_pConfig = nullptr;
};
