// CBackupServerCore, the backup server without its window: the settings, the drive table, the
// listening socket with its sessions, the count of running backups and the notices about them to
// the client program, and the local-message listener under the server's window title through which
// the client program asks for those notices again. The window (or the console program) owns one
// and shows what it reports through CBackupServerView.
#pragma once

#include "platform/base/LocalMessage.h"
#include "platform/base/Thread.h"
#include "programs/backupserver/LoginThrottle.h"
#include "programs/backupserver/RefusalFold.h"
#include "programs/backupserver/ServerDiscWriter.h"
#include "programs/backupserver/ServerDriveTable.h"
#include "programs/backupserver/ServerSettings.h"
#include "programs/backupserver/SessionLimits.h"
#include "programs/backupserver/SessionRow.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CBackupListenSocket;

// The server's window title, by which one server per station is found.
inline constexpr const char* kBackupServerTitle = "V-Dizude Backup Server";
// The client program's backup-activity message; the backup engine's header names it too, and
// whichever comes first defines it.
#ifndef DZ_WM_BACKUP_ACTIVITY
#define DZ_WM_BACKUP_ACTIVITY
inline constexpr uint32_t WM_BACKUP_ACTIVITY = 8725; // to the client program
#endif
inline constexpr uint32_t WM_BACKUP_STATE_QUERY = 10024; // from the client program
// A window message that another program posts to bring the server's window up or close it; only
// the system's own commands (0xF000 and above) are taken.
inline constexpr uint32_t kSystemCommandMessage = 0x0112;
inline constexpr uint32_t kFirstSystemCommand = 0xF000;
inline constexpr uint32_t kBackupSourceServer = 102; // wparam: the backup server
inline constexpr intptr_t kBackupRunning = 1011;
inline constexpr intptr_t kBackupStopped = 1012;
// To the client program when a backup that arrived into a CD-ROM drive's folder stays there instead
// of going to the disc: wparam the drive letter, lparam why (CServerDiscWriter's outcome).
inline constexpr uint32_t WM_BACKUP_DISC_KEPT = 8731;

class CBackupServerCore {
public:
    // The clean-up of old recorded data in a folder, to free the megabytes given.
    using CleanUp = std::function<void(const std::filesystem::path& folder, long megabytes)>;
    using CompressorLister = std::function<std::vector<std::string>()>;
    // The bytes free for a new file in a folder; nothing when the drive cannot be measured.
    using SpaceQuery = std::function<std::optional<uint64_t>(const std::filesystem::path& folder)>;
    // Waits before a login is checked: the time given, or less when stopped answers true.
    using LoginWaiter =
        std::function<void(std::chrono::milliseconds wait, const std::function<bool()>& stopped)>;

    // How a login is answered.
    enum class LoginResult {
        kAccepted,
        kWrongPassword,
        kNoPassword, // the server has no password: nobody is let in
        kTooMany,    // the peer's wrong passwords came too fast: refused unchecked
        kStopped,    // the session ended while the login waited: no answer
    };

    explicit CBackupServerCore(CBackupServerView* view);
    ~CBackupServerCore();
    CBackupServerCore(const CBackupServerCore&) = delete;
    CBackupServerCore& operator=(const CBackupServerCore&) = delete;

    // Answers true when another server listens under the window title already.
    static bool IsAnotherServerRunning();

    // Loads the settings, takes the drive table, opens the local-message listener and listens on the
    // port (the setting when none is given). false when the title is taken or the port cannot be
    // listened on.
    bool Start(std::optional<uint16_t> port = std::nullopt);
    // Ends every session and stops listening.
    void Stop();
    uint16_t GetPort() const;
    size_t GetSessionCount() const;

    // Settings: the password is checked and changed under the core's lock.
    bool CheckPassword(std::string_view sent) const;
    bool HasPassword() const;
    // A changed password also moves the listening socket where the settings now ask (a first
    // password opens the server beyond this computer, an emptied one closes it again). When it
    // cannot listen there as asked (another program holds the port on an address), the password is
    // changed all the same, the server listens where it can, and the answer is kListenNotMoved.
    int ChangePassword(std::string_view oldPassword, std::string_view newPassword, std::string_view verify);
    // The address the server listens on; empty while it does not listen.
    std::string GetBindAddress() const;
    // Each address listened on (several when all addresses were asked for but could not be had).
    std::vector<std::string> GetListenAddresses() const;
    // The places of the sessions and the time a connection has to log in (before Start).
    void SetSessionLimits(const SessionLimits& limits) { m_limits = limits; }

    // A login of a client (its id) from peer: it waits as the wrong passwords counted against it
    // ask, then the password is checked; a refusal is told in the log box with its reason (the
    // same refusal again soon after is counted into it: CRefusalFold). stage, when given, hears
    // where the login is while it waits and is checked.
    LoginResult Login(const std::string& peer, const std::string& client, std::string_view sent,
                      const std::function<bool()>& stopped,
                      const std::function<void(LoginStage)>& stage = {});
    // Where a login that came as a connection's first frame (length bytes included) stands until
    // its session's thread takes it: waiting, when the wrong passwords counted against its record
    // will make it wait (the login of a likely stranger); kNone otherwise, also for a frame that is
    // no login. Nothing is counted or changed.
    LoginStage FirstLoginStage(const std::string& peer, std::span<const uint8_t> frame) const;
    // The clock of the login delays (and of the folding of refusals) and the wait itself, in place
    // of real time (before Start). The server's threads call them until it is gone.
    void SetLoginClock(CLoginThrottle::Now now, LoginWaiter wait);

    const CServerDriveTable& GetDriveTable() const { return m_drives; }
    std::vector<std::string> ListCompressors() const;
    void SetCompressorLister(CompressorLister lister) { m_compressors = std::move(lister); }
    // The clean-up runs only on folders inside the backup root; without one set nothing is removed.
    void SetCleanUp(CleanUp cleanUp) { m_cleanUp = std::move(cleanUp); }
    void CleanUpOldData(const std::filesystem::path& folder, long megabytes);
    // The free space of the drive that holds the folder (measured by the file system, unless a
    // test gives its own measure).
    std::optional<uint64_t> FreeSpace(const std::filesystem::path& folder) const;
    void SetSpaceQuery(SpaceQuery query) { m_space = std::move(query); } // before Start

    // Backups into a CD-ROM drive's folder go on to the disc when their sessions have ended.
    CServerDiscWriter& GetDiscWriter() { return m_discWriter; }

    void CountBackupStart();
    void CountBackupEnd();
    int32_t GetActiveBackups() const;
    // Posts WM_BACKUP_ACTIVITY (102, 1011 or 1012) to the client program whose title stands in
    // data\PID.dat; nothing when the file is missing or empty or nobody listens under the title.
    void NotifyBackupActivity(bool running);
    // The answer to WM_BACKUP_STATE_QUERY: the notice of running backups when any count.
    void OnBackupStateQuery();

    // What the sessions show.
    void AddLogLine(const std::string& text);
    // A refusal that does not wait for the pause of a wrong password: shown, or counted into the
    // same line shown a moment ago.
    void ReportRefusal(const std::string& line);
    void AddSession(const SessionRow& row);
    void UpdateUpload(const SessionRow& row);
    void UpdateAviProgress(const SessionRow& row);
    void RemoveSession(const std::string& clientText);

private:
    // What became of a CD-ROM drive's backups: the log box says it; one kept off the disc is also
    // told to the client program.
    void OnDiscOutcome(char letter, int32_t outcome);
    void MessageBody();
    // Tells the log box what a server without a password does, and how to give it one.
    void ReportNoPassword();
    // Tells the log box where the server listens when it could not listen as asked.
    void ReportPartlyListening();
    void AddLogLines(const std::vector<std::string>& lines);

    CBackupServerView* m_view;
    mutable std::mutex m_lock; // the active count and the settings
    CServerSettings m_settings;
    int32_t m_activeBackups = 0;
    CServerDriveTable m_drives;
    CompressorLister m_compressors;
    CleanUp m_cleanUp;
    SpaceQuery m_space;
    SessionLimits m_limits;
    CLoginThrottle::Now m_loginNow = CLoginThrottle::Clock::now;
    LoginWaiter m_loginWait;
    CLoginThrottle m_throttle{[this] { return m_loginNow(); }};
    CRefusalFold m_refusals{[this] { return m_loginNow(); }};
    plat::LocalMessageListener m_messages{kBackupServerTitle};
    plat::Thread m_messageThread;
    // Before the listener: its sessions report their end to it until they are gone.
    CServerDiscWriter m_discWriter{[this](char letter, int32_t outcome) { OnDiscOutcome(letter, outcome); }};
    std::unique_ptr<CBackupListenSocket> m_listener;
};
