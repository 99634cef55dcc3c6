// The dial-up link to a site under the station's phone-book entry "V Network": finds the modem,
// makes the entry when it is missing, dials with an account and waits for the end of the dial while
// the calling thread's windows keep running, and hangs up. Every dial-up call goes through the
// status link's CRasConnection, which never hangs up a link another user holds.
#pragma once

#include "libs/statuslink/RasConnection.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

// The dialer's own text when another program holds "V Network".
inline constexpr uint32_t IDS_V_NETWORK_IN_USE = 62903;

class CRasDialer {
public:
    static constexpr const char* kEntryName = "V Network";
    // The options a new entry gets: IP header compression, remote default gateway, software
    // compression, encrypted passwords (also Microsoft's), logon credentials.
    static constexpr uint32_t kEntryOptions = 0x4E18;
    // The wait's step: one message, then a pumping wait of this many ticks.
    static constexpr uint32_t kStepMs = 100;
    // How often a worker that runs a blocking dial-up call is looked at.
    static constexpr uint32_t kWorkerStepMs = 10;

    // An empty phone book path means the station's default phone book.
    explicit CRasDialer(std::filesystem::path phoneBook = {});
    // Over another dial-up layer (tests).
    CRasDialer(std::unique_ptr<CRasConnection> connection, std::filesystem::path phoneBook);
    // Does not hang up.
    virtual ~CRasDialer();
    CRasDialer(const CRasDialer&) = delete;
    CRasDialer& operator=(const CRasDialer&) = delete;

    // 1 when the link is up, else 0. A dial started from a handler that a running dial's wait
    // dispatched is refused (0) and leaves the running dial alone.
    virtual int Dial(const std::string& phoneNumber, const std::string& userName,
                     const std::string& password);
    // Ends a running dial at its next turn and hangs up this dialer's link.
    virtual void HangUp();
    // The device (modem) of the entry "V Network"; empty when the entry cannot be read.
    std::string GetEntryDeviceName() const;
    int FindModem();
    int PrepareEntry();
    int DialEntry();
    void PumpOneMessage();

    // Where "Error: ..." boxes go (the window layer's message box); none: nothing is shown.
    void SetErrorBox(std::function<void(const std::string&)> box) { m_errorBox = std::move(box); }
    const std::string& GetStatusText() const { return m_strStatus; }
    const std::string& GetDeviceName() const { return m_strDeviceName; }
    bool IsDialling() const { return m_bDialling; }
    // The far end of the link once it is up: what the link reports, else 192.168.55.1.
    std::string GetFarEndAddress() const;

private:
    void ShowError(const std::string& text);

    std::unique_ptr<CRasConnection> m_pConnection;
    std::string m_strStatus;
    std::string m_strDeviceName;
    int m_nHangUp = 0;
    std::string m_strPhone;
    std::string m_strUser;
    std::string m_strPassword;
    std::filesystem::path m_phoneBook;
    bool m_bDialling = false;
    std::function<void(const std::string&)> m_errorBox;
};
