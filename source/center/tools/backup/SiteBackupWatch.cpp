/*
 * Follows one site backup at a time as a small state machine and puts each step into words for the
 * operator. Started sets the request, OnServerActivity moves it between Arriving and ServerDone,
 * and OnSetAnnounced ends it; Refused, OnSiteLost and Tick fail it through Fail. Each report is
 * kept in m_report as well as returned, and an empty optional means there is nothing new to show.
 * Ended and Failed stay put until the next Started or Refused.
 */
#include "source/center/tools/backup/SiteBackupWatch.h"

#include "libs/engine/VThreadBackup.h"
#include "platform/base/DriveMap.h"
#include "platform/base/FileLookup.h"
#include "platform/strings/ResString.h"

#include <cctype>
#include <cstdio>
#include <strings.h>
#include <system_error>

namespace backup {
namespace {

// The lines' texts: the headline of each step with the site's name, and the line under it with
// the set's folder.
constexpr uint32_t IDS_HEAD_FAILED = 27630;
constexpr uint32_t IDS_HEAD_STARTED = 27631;
constexpr uint32_t IDS_HEAD_QUEUED = 27632;
constexpr uint32_t IDS_HEAD_ARRIVING = 27633;
constexpr uint32_t IDS_HEAD_ENDED = 27634;
constexpr uint32_t IDS_LINE_TO = 27635;
constexpr uint32_t IDS_LINE_INTO = 27636;
constexpr uint32_t IDS_LINE_IN = 27637;
constexpr uint32_t IDS_THE_SITE = 27638;

std::string SiteName(const std::string& site) {
    return site.empty() ? LoadResString(IDS_THE_SITE) : site;
}

// more fills the text's second place; only the ended headline passes it, with the set's size.
std::string Headline(const std::string& site, uint32_t id, const std::string& more = {}) {
    return LoadResStringWith(id, {SiteName(site), more});
}

} // namespace

std::string CSiteBackupWatch::ServerRefusesText() {
    return LoadResString(IDS_SERVER_NO_PASSWORD);
}

std::string CSiteBackupWatch::ServerNotRunningText() {
    return LoadResString(IDS_SERVER_NOT_RUNNING);
}

std::string CSiteBackupWatch::ServerSettingsLinkText(const std::string& path) {
    return LoadResStringWith(IDS_SERVER_SETTINGS_LINK, {path});
}

SiteBackupReport CSiteBackupWatch::Refused(const std::string& site, const std::string& why) {
    m_site = site;
    m_siteId.clear();
    return Fail(why);
}

// Reads m_site and m_where, so a caller sets the site first. The filled message is what makes the
// main window open a box, and the Failed state keeps Tick from reporting the same failure again.
SiteBackupReport CSiteBackupWatch::Fail(const std::string& why) {
    m_state = State::Failed;
    const std::string head = Headline(m_site, IDS_HEAD_FAILED);
    m_report = {head, why, head + "\n" + why, true, {SiteName(m_site), m_where}};
    return m_report;
}

SiteBackupReport CSiteBackupWatch::Started(const std::string& site, char drive, const std::string& setFolder,
                                           const std::filesystem::path& localFolder, bool queued,
                                           uint32_t now, const std::string& siteId) {
    m_state = queued ? State::Queued : State::Requested;
    m_site = site;
    // Without an ID the site text stands in, so OnSiteLost still has something to match.
    m_siteId = siteId.empty() ? site : siteId;
    // toupper is undefined for a negative char, hence the cast. 'e' becomes "E:", the form
    // OnSetAnnounced compares with.
    m_drive = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(drive)))) + ":";
    m_setFolder = setFolder;
    m_local = localFolder;
    m_where = localFolder.string();
    // Tick measures from here only in Requested. A queued backup has no deadline, since the one
    // before it may run long.
    m_since = now;
    m_report = {Headline(site, queued ? IDS_HEAD_QUEUED : IDS_HEAD_STARTED),
                LoadResStringWith(IDS_LINE_TO, {m_where}),
                {},
                false,
                {SiteName(site), m_where}};
    return m_report;
}

std::optional<SiteBackupReport> CSiteBackupWatch::OnServerActivity(bool running, uint32_t now) {
    // ServerDone counts too: a set may come in several sessions, and a new one takes the backup
    // back to Arriving, which stops the 30-second wait.
    if (running &&
        (m_state == State::Requested || m_state == State::Queued || m_state == State::ServerDone)) {
        m_state = State::Arriving;
        m_report = {Headline(m_site, IDS_HEAD_ARRIVING),
                    LoadResStringWith(IDS_LINE_INTO, {m_where}),
                    {},
                    false,
                    {SiteName(m_site), m_where}};
        return m_report;
    }
    // The server's sessions ended: the set is whole once the site says so.
    if (!running && m_state == State::Arriving) {
        // No report here, so the arriving lines stay up while Tick waits for the announcement from
        // this moment.
        m_state = State::ServerDone;
        m_since = now;
    }
    return std::nullopt;
}

std::optional<SiteBackupReport> CSiteBackupWatch::OnSetAnnounced(const std::string& drive,
                                                                 const std::string& setFolder) {
    // Any waiting state will do, even Requested: the announcement may come before the server's
    // activity was seen. One that comes after a failure changes nothing.
    if (m_state == State::None || m_state == State::Ended || m_state == State::Failed)
        return std::nullopt;
    if (strcasecmp(drive.c_str(), m_drive.c_str()) != 0 ||
        strcasecmp(setFolder.c_str(), m_setFolder.c_str()) != 0)
        return std::nullopt;
    m_state = State::Ended;
    // The set's folder as the station's file lookup finds it: a site may name it in another case.
    const std::string size = SizeText(FolderBytes(plat::ResolvePath(m_local)));
    m_report = {Headline(m_site, IDS_HEAD_ENDED, size),
                LoadResStringWith(IDS_LINE_IN, {m_where}),
                {},
                false,
                {SiteName(m_site), m_where}};
    m_report.message = m_report.line1 + " " + m_report.line2 + ".";
    return m_report;
}

std::optional<SiteBackupReport> CSiteBackupWatch::OnSiteLost(const std::string& siteId) {
    if (!IsWaiting() || siteId.empty() || siteId != m_siteId)
        return std::nullopt;
    return Fail(LoadResStringWith(IDS_SITE_LOST, {SiteName(m_site)}));
}

std::optional<SiteBackupReport> CSiteBackupWatch::Tick(uint32_t now) {
    // Signed: the tick count may wrap.
    const int64_t waited = static_cast<int32_t>(now - m_since);
    if (m_state == State::Requested && waited >= kFirstArrivalMs) {
        const std::string noRoom = NoRoomText();
        return Fail(!noRoom.empty()
                        ? noRoom
                        : LoadResStringWith(IDS_NOTHING_ARRIVED, {std::to_string(kFirstArrivalMs / 1000)}));
    }
    if (m_state == State::ServerDone && waited >= kWholeAfterEndMs) {
        const std::string noRoom = NoRoomText();
        return Fail(!noRoom.empty() ? noRoom : LoadResStringWith(IDS_NOT_REPORTED_WHOLE, {m_where}));
    }
    return std::nullopt;
}

std::string CSiteBackupWatch::NoRoomText() const {
    const std::optional<plat::DriveSpace> space =
        m_drive.empty() ? std::nullopt : plat::GetDriveSpace(m_drive[0]);
    // Unknown space is no proof of a full drive, so the caller's own reason stands. Exactly one
    // box's worth free still counts as room.
    if (!space || space->freeBytes >= static_cast<uint64_t>(CVThreadBackup::kBoxBytes))
        return {};
    return LoadResStringWith(IDS_NO_ROOM,
                             {m_drive, SizeText(space->freeBytes), plat::DriveFolder(m_drive[0]).string()});
}

uint64_t CSiteBackupWatch::FolderBytes(const std::filesystem::path& folder) {
    uint64_t bytes = 0;
    std::error_code ec;
    // An unreadable folder sets ec and gives 0; an error during the walk ends it with the bytes
    // summed so far.
    std::filesystem::recursive_directory_iterator it(folder, std::filesystem::directory_options::none, ec);
    for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Kept apart from ec, so a file that cannot be read is left out without ending the walk.
        std::error_code e;
        if (it->is_regular_file(e)) {
            const uint64_t size = it->file_size(e);
            if (!e)
                bytes += size;
        }
    }
    return bytes;
}

std::string CSiteBackupWatch::SizeText(uint64_t bytes) {
    // Largest unit first, as the first one that fits is taken: 1536 gives "1.5 KB", 1023 falls
    // through to "1023 bytes".
    static constexpr struct {
        uint64_t unit;
        const char* name;
    } kUnits[] = {{1ull << 30, "GB"}, {1ull << 20, "MB"}, {1ull << 10, "KB"}};
    for (const auto& u : kUnits)
        if (bytes >= u.unit) {
            char text[32];
            std::snprintf(text, sizeof text, "%.1f %s",
                          static_cast<double>(bytes) / static_cast<double>(u.unit), u.name);
            return text;
        }
    return std::to_string(bytes) + " bytes";
}

} // namespace backup
