// A connected site's own backup, followed from the station's request to the set on this station's
// drive: what the operator is told at each step. The site pushes the set through this station's
// backup server and announces it on the emergency-connect port once the whole set has arrived;
// the backup server reports when its sessions run and end. The main window paints the two lines
// of the latest report and shows its message, when it has one, in a box. Qt-free and clock-free:
// the caller gives the tick count in ms.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace backup {

// One report: the two lines the main window paints, and the message a box shows (empty: none).
// The names in the lines (the site's, the set's folder) are what a painter short of room cuts
// first: the words around them carry what happened.
struct SiteBackupReport {
    std::string line1;
    std::string line2;
    std::string message;
    bool failed = false;
    std::vector<std::string> names;
};

class CSiteBackupWatch {
public:
    // Nothing of a started backup reached the backup server in this long: the site cannot reach it.
    static constexpr uint32_t kFirstArrivalMs = 60 * 1000;
    // The backup server's sessions ended this long ago and the site has not announced the set.
    static constexpr uint32_t kWholeAfterEndMs = 30 * 1000;

    // The texts of the reasons.
    static constexpr uint32_t IDS_SERVER_NO_PASSWORD = 27546;
    static constexpr uint32_t IDS_SERVER_NOT_RUNNING = 27547;
    static constexpr uint32_t IDS_SERVER_SETTINGS_LINK = 27551;
    static constexpr uint32_t IDS_NO_ROOM = 27548;
    static constexpr uint32_t IDS_NOTHING_ARRIVED = 27549;
    static constexpr uint32_t IDS_NOT_REPORTED_WHOLE = 27550;
    static constexpr uint32_t IDS_SITE_LOST = 27762;

    // Why a request is not sent: the station's backup server lets nobody in without a password,
    // or it is not running, so nothing the site sends could arrive.
    static std::string ServerRefusesText();
    static std::string ServerNotRunningText();
    // The server's settings file (at path) is a link, which neither it nor the client follows.
    static std::string ServerSettingsLinkText(const std::string& path);

    // The request was not sent or the site refused it (why: the reason's text). The report fails.
    SiteBackupReport Refused(const std::string& site, const std::string& why);
    // The site took the request: the set goes to "<drive>:\vdb\backup\<set folder>", which is the
    // local folder given; the reports name that folder, which a person on this station can open.
    // queued: the site runs it after the backup it is running. siteId: the site's ID, by which
    // its loss is known (empty: the site text).
    SiteBackupReport Started(const std::string& site, char drive, const std::string& setFolder,
                             const std::filesystem::path& localFolder, bool queued, uint32_t now,
                             const std::string& siteId = {});
    // The backup server's sessions run (true) or have all ended (false).
    std::optional<SiteBackupReport> OnServerActivity(bool running, uint32_t now);
    // A site announced a set on this station: the awaited one when drive and set folder match
    // (case ignored). Its size is the bytes below the local folder.
    std::optional<SiteBackupReport> OnSetAnnounced(const std::string& drive, const std::string& setFolder);
    // The station lost its link to the site of that ID: when it is the site whose backup is
    // awaited, the report fails at once and names the site as lost (its set cannot be told whole).
    std::optional<SiteBackupReport> OnSiteLost(const std::string& siteId);
    // The deadlines: a failed report once one has passed. A drive with no room left for a box
    // of the set is the reason then (the backup server takes nothing it has no room for).
    std::optional<SiteBackupReport> Tick(uint32_t now);

    bool IsWaiting() const {
        return m_state == State::Requested || m_state == State::Queued || m_state == State::Arriving ||
               m_state == State::ServerDone;
    }
    const SiteBackupReport& Current() const { return m_report; }

    // The bytes of the regular files below folder (0 when it cannot be read), and as the operator
    // reads them ("512 bytes", "1.4 MB").
    static uint64_t FolderBytes(const std::filesystem::path& folder);
    static std::string SizeText(uint64_t bytes);

private:
    enum class State { None, Requested, Queued, Arriving, ServerDone, Ended, Failed };
    SiteBackupReport Fail(const std::string& why);
    // "there is no room ..." when the set's drive has less free than a box takes; else empty.
    std::string NoRoomText() const;

    State m_state = State::None;
    std::string m_site;
    std::string m_siteId;
    std::string m_drive; // "E:"
    std::string m_setFolder;
    std::string m_where; // the set's local folder, as a person opens it
    std::filesystem::path m_local;
    uint32_t m_since = 0;
    SiteBackupReport m_report;
};

} // namespace backup
