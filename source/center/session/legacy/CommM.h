// The modem command link's site protocol: the "PMS_" text commands, the words and events of the
// site, the poll thread that watches the idle line, and the answer to an incoming call. It speaks
// through one line driver. While no line is open every query takes its closed-line branch at once.
#pragma once

#include "platform/base/Thread.h"
#include "source/center/session/legacy/CommDrv.h"
#include "source/center/session/legacy/LegacyLinkHost.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

class CCommM {
public:
    // The word that starts a ZMODEM transfer: "**", CAN, "B00".
    static constexpr const char* kZmodemHeader = "**\x18"
                                                 "B00";
    static constexpr size_t kLineBytes = 1024;
    static constexpr size_t kModemCommandBytes = 81;
    // Free space a data folder needs.
    static constexpr uint64_t kDataFolderMinBytes = 5ull * 1024 * 1024;
    // How long the idle line is watched at a time.
    static constexpr uint32_t kPollWaitMs = 50;

    explicit CCommM(CCommDrv* driver);
    // Ends and joins the poll thread.
    ~CCommM();
    CCommM(const CCommM&) = delete;
    CCommM& operator=(const CCommM&) = delete;

    void SetHost(CLegacyLinkHost* host);
    // The text that checks that the modem answers "OK" (e.g. "AT\r"); empty until a caller sets it.
    void SetModemCommand(const std::string& command);
    // While set, the line's traffic goes to the file window (OnFileData).
    void SetFileWindow(bool set) { m_bFileWindow = set; }
    // The program folder the site folders and sounds are found in.
    void SetProgramFolder(const std::filesystem::path& folder) { m_programFolder = folder; }

    // Opens the line and starts the poll thread; tried twice.
    bool OpenLine(int dialMode, int comNumber, int rate = 19200);
    // Ends transfers and the poll thread, hangs up and closes the port.
    void CloseLine();
    int GetDialMode() const { return m_nDialMode.load(); }

    bool IsLineAlive();
    // Up to tries dials of seconds each; true at the first CONNECT.
    bool Dial(const std::string& number, int tries, int seconds);
    // 0 for the expected word; -1 for none (a closed port, a transfer, a time-out); else the place
    // of the fixed word that came (1 SITECALL ... 8 CENTER-DIS).
    int WaitWord(const std::string& text, const std::string& expected, int seconds);

    bool Login(const std::string& identification, const std::string& password, int month = 0);
    int GetVersion();
    bool RequestVersion();
    std::string GetSearchDate();
    bool RestartSite();
    bool RequestFile(const std::string& name, int tries);
    bool SendFileRetry(const std::filesystem::path& source, int tries);
    bool SendPtzCommand(int camera, int command, int value);
    bool RequestPtzStatus(int camera);
    bool RequestInputState();
    bool SetManualControl(bool on, int output);
    bool SetAlarmState(bool on);
    // Writes a text, or keeps it for after a running transfer.
    bool SendCommand(const std::string& text);

    // One look at the idle line (the poll thread's turn).
    void PollLine();
    void ProcessSiteEvent(const std::string& line);
    void PlayMessageSound(int number);
    void HangUp();
    // A request/reply exchange: the poll thread leaves the line alone while busy.
    void SetBusy(bool busy);
    // <drive C>/Data/<site code> when the drive has more than 5 MB free; empty otherwise.
    std::filesystem::path PrepareDataFolder();

    const std::string& GetSiteCode() const { return m_strSiteCode; }
    bool IsSiteCalling() const { return m_bSiteCalling.load(); }
    bool IsAlarm() const { return m_bAlarm.load(); }
    bool IsTransferAnnounced() const { return m_bTransferAnnounced.load(); }
    bool IsPolling() const { return m_poll.IsRunning(); }

private:
    void PollThread();
    void PollText(const std::string& text);
    void OnAlarmEvent(const std::string& event);
    void CarrierLost();
    void SiteDisconnect();
    // The reply after word in the answer the last WaitWord took (its expected word came), up to
    // the line's end: what came with the word, and the rest of the line read when the answer
    // arrived split across reads; at most limit characters, empty when the word is not in the answer.
    std::string AnswerAfter(const std::string& word, size_t limit);
    CLegacyLinkHost& Host() { return m_pHost ? *m_pHost : m_noHost; }

    CCommDrv* m_pDrv;
    plat::Thread m_poll;
    std::atomic<int> m_nDialMode{CCommDrv::kModeClosed};
    std::string m_strSiteCode;
    std::atomic<bool> m_bSiteCalling{false};
    std::atomic<bool> m_bAlarm{false};
    std::string m_strText2;
    std::string m_strLine;
    // The answer that held the expected word of the last WaitWord that returned 0: what the
    // driver read, or, when it came split behind "SITE_", the whole line.
    std::string m_strAnswer;
    std::atomic<bool> m_bTransferAnnounced{false};
    std::string m_strModemCommand;
    std::atomic<bool> m_bFileWindow{false};
    std::atomic<bool> m_bPollEnabled{false};
    // Held by whoever reads the line: the poll thread or an exchange.
    std::recursive_mutex m_lineLock;
    std::filesystem::path m_programFolder;
    CLegacyLinkHost* m_pHost = nullptr;
    CNoLegacyLinkHost m_noHost;
};
