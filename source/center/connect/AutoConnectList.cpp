/*
 * Keeps the sites to connect again in a list mirrored to disk and a retry queue in memory, and
 * runs the worker that tries them. The worker goes through the listed sites in its first pass,
 * then turns failures into retries that later passes pick up when their time has come; a retry
 * counts only while its site is still listed. Attempts and checks run on the window's thread while
 * the worker waits. m_lock guards the state, settings and paths, m_listLock a whole list
 * operation, and m_listLock is taken first where both are held. SetHost comes before Start, and
 * Stop before destruction.
 */
#include "source/center/connect/AutoConnectList.h"

#include "platform/base/ByteOrder.h"
#include "platform/base/Clock.h"
#include "platform/base/FileWrite.h"
#include "platform/base/MessageTarget.h"
#include "source/center/common/AppUtil.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <vector>

namespace {

constexpr size_t kSettingsSize = 8;
constexpr int kThreadPriorityNormal = 0;
constexpr size_t kSiteIdSize = sizeof(CSiteInfo::szSiteID);
constexpr size_t kSiteIdChars = kSiteIdSize - 1;
constexpr size_t kSiteIdDash = 3; // the '-' of an accepted site ID
// The settings and the list may name site passwords: the owner's only.
constexpr mode_t kFileMode = 0600;
// How often a pumping wait for the worker looks again, and the slice of the worker's own wait.
constexpr uint32_t kStopPumpMs = 10;
constexpr uint32_t kWaitSliceMs = 50;
constexpr uint32_t kMosaicWaitMs = 800;

std::string_view SiteIdOf(const CSiteInfo& site) {
    return std::string_view(site.szSiteID, strnlen(site.szSiteID, kSiteIdSize));
}

bool SameSiteId(const tagAUTO_CONNECT_ITEM& item, std::string_view siteId) {
    return SiteIdOf(item.SiteInfo) == siteId.substr(0, std::min(siteId.size(), kSiteIdSize));
}

bool SameAddress(const CSiteInfo& a, const CSiteInfo& b) {
    return strncmp(a.szAddress, b.szAddress, sizeof a.szAddress) == 0;
}

// Items shorter than the struct, such as the 112-byte ones, leave the rest zero; longer ones are
// cut.
tagAUTO_CONNECT_ITEM ItemFromBytes(const std::vector<uint8_t>& bytes) {
    tagAUTO_CONNECT_ITEM item{};
    std::memcpy(&item, bytes.data(), std::min(bytes.size(), sizeof item));
    return item;
}

// A zeroed time, as in an item never given a next try, comes out negative and so counts as due.
// tm_isdst -1 leaves the choice of summer time to mktime.
time_t LocalSeconds(const SYSTEMTIME& st) {
    std::tm t{};
    t.tm_year = st.wYear - 1900;
    t.tm_mon = st.wMonth - 1;
    t.tm_mday = st.wDay;
    t.tm_hour = st.wHour;
    t.tm_min = st.wMinute;
    t.tm_sec = st.wSecond;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

time_t NowSeconds() {
    return std::chrono::system_clock::to_time_t(plat::Now());
}

int CountConnectedSessions() {
    int count = 0;
    for (CServiceManager* session : g_apSiteSession)
        if (session && session->IsConnected())
            ++count;
    return count;
}

} // namespace

CAutoConnectList::CAutoConnectList() = default;

// Joins here, while the members the worker uses still exist. The event loop is not turned as it is
// in Stop, so a worker blocked in a send to this thread needs Stop to have been called first.
CAutoConnectList::~CAutoConnectList() {
    if (!HasEnded()) {
        SetState(kStopping);
        m_evWake.Set();
    }
    Wait();
}

// A field with no terminator gives length 8 and is refused. The dash needs at least four
// characters: "abc-" and "abc-123" pass, "abc" does not.
bool CAutoConnectList::IsAcceptableSiteId(const char* siteId) {
    const size_t length = strnlen(siteId, kSiteIdSize);
    return length <= kSiteIdChars && length > kSiteIdDash && siteId[kSiteIdDash] == '-';
}

SYSTEMTIME CAutoConnectList::LocalTimeFromNow(int secs) {
    const auto at = plat::Now() + std::chrono::seconds(secs);
    const time_t seconds = std::chrono::system_clock::to_time_t(at);
    std::tm t{};
    localtime_r(&seconds, &t);
    SYSTEMTIME st{};
    st.wYear = static_cast<uint16_t>(t.tm_year + 1900);
    st.wMonth = static_cast<uint16_t>(t.tm_mon + 1);
    st.wDayOfWeek = static_cast<uint16_t>(t.tm_wday);
    st.wDay = static_cast<uint16_t>(t.tm_mday);
    st.wHour = static_cast<uint16_t>(t.tm_hour);
    st.wMinute = static_cast<uint16_t>(t.tm_min);
    st.wSecond = static_cast<uint16_t>(t.tm_sec);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count() % 1000;
    st.wMilliseconds = static_cast<uint16_t>(ms);
    return st;
}

// --- files and settings ---

int CAutoConnectList::Open(std::string_view settingsPath, std::string_view listPath) {
    {
        std::lock_guard lock(m_lock);
        m_strSettingsPath = settingsPath;
        m_strListPath = listPath;
    }
    std::ifstream settings(LocalFilePath(settingsPath), std::ios::binary);
    if (!settings) {
        // A missing settings file is made with the values ResetSettings holds, 0 and 1, so the two
        // must be kept in step. The list file is not read on this path.
        ResetSettings();
        std::string bytes;
        for (const uint32_t value : {0u, 1u}) {
            const auto le = plat::Le32Bytes(value);
            bytes.append(le.begin(), le.end());
        }
        if (!plat::ReplaceFileContents(LocalFilePath(settingsPath), bytes, kFileMode)) {
            std::lock_guard lock(m_lock);
            m_strSettingsPath.clear();
            return -1;
        }
        return 0;
    }
    uint8_t record[kSettingsSize];
    if (!settings.read(reinterpret_cast<char*>(record), sizeof record)) {
        ResetSettings();
        std::lock_guard lock(m_lock);
        m_strSettingsPath.clear();
        return -1;
    }
    {
        std::lock_guard lock(m_lock);
        m_bEnabled = static_cast<int32_t>(plat::ReadLe32(record));
        m_nMaxAttempts = static_cast<int32_t>(plat::ReadLe32(record + 4));
    }

    // The list file's count and item size are checked before a byte of it is taken: a file that
    // names more items than the list holds, or items of a size no client wrote, is refused and
    // left on disk as it is.
    std::lock_guard listLock(m_listLock);
    // Emptied before the checks, so a missing, short or refused file leaves an empty list rather
    // than the former one.
    m_list.RemoveAll();
    std::ifstream list(LocalFilePath(listPath), std::ios::binary);
    uint8_t header[CNetQueue::kFileHeaderSize];
    if (!list || !list.read(reinterpret_cast<char*>(header), sizeof header))
        return 0;
    list.close();
    const auto count = static_cast<int32_t>(plat::ReadLe32(header));
    const auto size = static_cast<int32_t>(plat::ReadLe32(header + 4));
    if (count < 0 || count > kMaxItems)
        return -1;
    // An empty list may state any item size. Old 112-byte items are let through and converted once
    // the worker runs.
    if (count > 0 && size != int32_t(kItemSize) && size != int32_t(kOldItemSize))
        return -1;
    m_list.LoadFromFile(listPath);
    return 0;
}

bool CAutoConnectList::IsEnabled() const {
    std::lock_guard lock(m_lock);
    return m_bEnabled != 0;
}

int32_t CAutoConnectList::GetState() const {
    std::lock_guard lock(m_lock);
    return m_nState;
}

void CAutoConnectList::SetState(int32_t state) {
    std::lock_guard lock(m_lock);
    m_nState = state;
}

void CAutoConnectList::ResetSettings() {
    std::lock_guard lock(m_lock);
    m_bEnabled = 0;
    m_nMaxAttempts = 1;
}

void CAutoConnectList::SetSettings(int32_t enabled, int32_t maxAttempts) {
    std::lock_guard lock(m_lock);
    m_bEnabled = enabled != 0 ? 1 : 0;
    m_nMaxAttempts = maxAttempts;
}

int32_t CAutoConnectList::GetMaxAttempts() const {
    std::lock_guard lock(m_lock);
    return m_nMaxAttempts;
}

int CAutoConnectList::SaveSettings(std::string_view path) {
    std::string target;
    std::string bytes;
    {
        std::lock_guard lock(m_lock);
        target = !m_strSettingsPath.empty() ? m_strSettingsPath : std::string(path);
        for (const int32_t value : {m_bEnabled, m_nMaxAttempts}) {
            const auto le = plat::Le32Bytes(static_cast<uint32_t>(value));
            bytes.append(le.begin(), le.end());
        }
    }
    if (target.empty())
        return -1;
    plat::ReplaceFileContents(LocalFilePath(target), bytes, kFileMode);
    return 0;
}

// Callers may hold m_listLock while this takes m_lock; taking the two in the other order elsewhere
// could deadlock.
int CAutoConnectList::SaveList() {
    std::string path;
    {
        std::lock_guard lock(m_lock);
        path = m_strListPath;
    }
    return m_list.SaveToFile(path);
}

// --- the list ---

int CAutoConnectList::Add(const tagAUTO_CONNECT_ITEM* item, int32_t state) {
    if (!item)
        return -1;
    std::lock_guard listLock(m_listLock);
    tagAUTO_CONNECT_ITEM taken{};
    TakeListItem(taken, SiteIdOf(item->SiteInfo));
    tagAUTO_CONNECT_ITEM copy = *item;
    copy.nState = state;
    if (m_list.Add(&copy, int32_t(kItemSize)) != 0)
        return -1;
    return SaveList() == 0 ? 0 : -1;
}

// The retry item's count is zeroed because attempts are counted in the list item. Without
// retryLater the item keeps its stNextTry, which lets a retry not yet due go back unchanged.
int CAutoConnectList::AddSite(const tagAUTO_CONNECT_ITEM* item, bool retryLater) {
    if (!item)
        return -1;
    tagAUTO_CONNECT_ITEM copy = *item;
    copy.nState = 0;
    if (retryLater)
        copy.stNextTry = LocalTimeFromNow(kRetryDelaySecs);
    return m_retry.Add(&copy, int32_t(kItemSize));
}

// Turns the queue once round, moving items from front to back, so the order is kept whether or not
// the ID is found. From A B C D, Remove for B puts A behind D, drops B, then moves C and D,
// leaving A C D; Replace appends the new item X at B's turn, giving A X C D. Take drops the entry
// as Remove does, but copies it out first. The file is written even without a match.
int CAutoConnectList::RotateFor(std::string_view siteId, Match match, tagAUTO_CONNECT_ITEM* item) {
    // One lock for the whole turn of the ring, so that no other operation sees it half turned.
    std::lock_guard listLock(m_listLock);
    const int count = m_list.GetCount();
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; ++i) {
        if (m_list.Get(bytes) != 0)
            break;
        const tagAUTO_CONNECT_ITEM entry = ItemFromBytes(bytes);
        if (bytes.size() >= kOldItemSize && SameSiteId(entry, siteId)) {
            if (match == Match::Take && item)
                *item = entry;
            else if (match == Match::Replace && item)
                m_list.Add(item, int32_t(kItemSize));
            // The items after the match stay where they are: the ring is turned only up to it.
            for (int rest = i + 1; rest < count; ++rest) {
                std::vector<uint8_t> other;
                if (m_list.Get(other) != 0)
                    break;
                m_list.Add(other.data(), int32_t(other.size()));
            }
            SaveList();
            return 0;
        }
        m_list.Add(bytes.data(), int32_t(bytes.size()));
    }
    SaveList();
    return -1;
}

int CAutoConnectList::TakeListItem(tagAUTO_CONNECT_ITEM& item, std::string_view siteId) {
    return RotateFor(siteId, Match::Take, &item);
}

int CAutoConnectList::ReplaceListItem(const tagAUTO_CONNECT_ITEM& item, std::string_view siteId) {
    return RotateFor(siteId, Match::Replace, const_cast<tagAUTO_CONNECT_ITEM*>(&item));
}

int CAutoConnectList::RemoveSite(std::string_view siteId) {
    return RotateFor(siteId, Match::Remove, nullptr);
}

// Needs the full seven characters, which is stricter than IsAcceptableSiteId. One lock spans
// taking and adding, so no other locked operation finds the site missing in between; the site ends
// up last in the list.
int CAutoConnectList::SetSiteValue(std::string_view siteId, uint16_t cameraMask) {
    if (siteId.size() != kSiteIdChars)
        return 0;
    std::lock_guard listLock(m_listLock);
    tagAUTO_CONNECT_ITEM item{};
    if (TakeListItem(item, siteId) != 0)
        return 0;
    item.wCameraMask = cameraMask;
    if (m_list.Add(&item, int32_t(kItemSize)) != 0)
        return 0;
    return SaveList() == 0 ? 1 : 0;
}

int CAutoConnectList::Clear() {
    std::lock_guard listLock(m_listLock);
    m_retry.RemoveAll();
    m_list.RemoveAll();
    SaveList();
    return 0;
}

int CAutoConnectList::TakeFirst(tagAUTO_CONNECT_ITEM& item) {
    std::lock_guard listLock(m_listLock);
    std::vector<uint8_t> bytes;
    if (m_list.Get(bytes) != 0)
        return -1;
    item = ItemFromBytes(bytes);
    return SaveList() == 0 ? 0 : -2;
}

void CAutoConnectList::ConvertOldList() {
    std::lock_guard listLock(m_listLock);
    const int count = m_list.GetCount();
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; ++i) {
        if (m_list.Get(bytes) != 0)
            break;
        tagAUTO_CONNECT_ITEM item{};
        // Old items end at 112 bytes, exactly where wCameraMask begins, so the mask and the screen
        // flag have to be given here: 0x00FF is cameras 1 to 8.
        std::memcpy(&item, bytes.data(), std::min(bytes.size(), kOldItemSize));
        item.wCameraMask = kOldListCameras;
        item.bShowScreen = 1;
        m_list.Add(&item, int32_t(kItemSize));
    }
    SaveList();
}

// --- the worker ---

int CAutoConnectList::Start() {
    {
        std::lock_guard lock(m_lock);
        m_nState = kStarting;
    }
    // An earlier Stop may have left the event set. It is cleared before the thread starts, since
    // clearing it later could wipe out a new stop.
    m_evWake.Reset();
    const int rc = CWorkerThread::Start(this, kThreadPriorityNormal);
    if (rc == -2)
        SetState(kIdle);
    return rc == 0 ? 0 : -1;
}

void CAutoConnectList::Stop() {
    SetState(kStopping);
    m_evWake.Set();
    // The worker may be waiting for this very thread (an attempt or a check sent to the window):
    // the thread's loop keeps turning until the worker's thread has ended, and the join then
    // finds nothing to wait for.
    while (!HasEnded())
        plat::PumpMessages(kStopPumpMs);
    Wait();
}

void CAutoConnectList::ThreadProc(CWorkerThread*) {
    Run();
}

bool CAutoConnectList::WaitForRetryEvent(uint32_t ms) {
    // The wait follows the tick count from the end of the last check, so that a manual clock moved
    // on after the check ends it; a stop ends it at once.
    const uint32_t start = m_dwPassEnd.load();
    plat::Event* events[] = {&CNetQueue::AddEvent(), &m_evWake};
    for (;;) {
        // Unsigned subtraction holds across a wrap of the tick count: from 0xFFFFFFF0 to 0x10
        // gives 32.
        const uint32_t elapsed = plat::GetTickCount() - start;
        if (elapsed >= ms)
            return false;
        const uint32_t slice = std::min(ms - elapsed, kWaitSliceMs);
        const uint32_t rc = plat::WaitForAny(events, slice);
        if (rc == plat::kWaitObject0)
            return true;
        if (rc == plat::kWaitObject0 + 1)
            return false;
    }
}

int CAutoConnectList::SendReconnect(tagAUTO_CONNECT_ITEM& item) {
    // kNotNow stays when the window is gone or a stop has begun; being negative, it makes the
    // calling pass list the site again instead of losing it.
    int result = kNotNow;
    if (!m_pHost)
        return result;
    m_pHost->RunOnWindowThread([&] {
        // A stop waits pumping for the worker: an attempt it would run meanwhile is not made.
        if (GetState() == kRunning)
            result = Reconnect(item);
    });
    return result;
}

void CAutoConnectList::SendCheckSiteAlive() {
    // Set before the send as well, so that with no window the next wait still runs its full time
    // instead of being measured from an old pass.
    m_dwPassEnd = plat::GetTickCount();
    if (!m_pHost)
        return;
    m_pHost->RunOnWindowThread([&] {
        if (GetState() == kRunning)
            m_pHost->CheckSiteAlive();
        m_dwPassEnd = plat::GetTickCount();
    });
}

bool CAutoConnectList::IsWindowBusy() {
    bool busy = false;
    if (!m_pHost)
        return busy;
    m_pHost->RunOnWindowThread([&] { busy = m_pHost->IsSearchPanelShown() || m_pHost->IsSetupSheetOpen(); });
    return busy;
}

void CAutoConnectList::Run() {
    {
        // A stop that came before this first step is kept.
        std::lock_guard lock(m_lock);
        if (m_nState == kStarting)
            m_nState = kRunning;
    }
    // The first item's size stands for all, as a list file states one size for its items.
    // Converting must come before the first pass, which would otherwise read a zero camera mask.
    if (GetState() == kRunning && m_list.GetCount() > 0 && m_list.PeekSize() != int32_t(kItemSize))
        ConvertOldList();
    bool first = true;
    while (GetState() == kRunning) {
        if (first) {
            first = false;
            FirstPass();
        } else {
            LaterPass();
        }
        if (GetState() != kRunning)
            break;
        SendCheckSiteAlive();
    }
    SetState(kStopped);
}

void CAutoConnectList::FirstPass() {
    // Fixed at the start: failed sites go back to the end of the list, and a live count would try
    // them again in this same pass.
    const int count = m_list.GetCount();
    for (int i = 0; i < count && GetState() == kRunning; ++i) {
        tagAUTO_CONNECT_ITEM item{};
        if (TakeFirst(item) == -1)
            continue;
        if (!IsAcceptableSiteId(item.SiteInfo.szSiteID))
            continue;
        if (IsWindowBusy()) {
            Add(&item, 0);
            AddSite(&item, true);
            continue;
        }
        const int rc = SendReconnect(item);
        // The first pass tries every listed site whatever its count; a failure keeps the count.
        if (rc < 0 && rc != kCancelled) {
            // Both calls are needed, because LaterPass drops a retry whose site is not listed. A
            // cancelled attempt gets neither, so the operator's cancel ends it.
            Add(&item, item.nState);
            AddSite(&item, true);
        }
    }
}

void CAutoConnectList::LaterPass() {
    const bool signalled = WaitForRetryEvent(kPassWaitMs);
    if (GetState() != kRunning)
        return;
    const int count = m_retry.GetCount();
    if (!signalled && count <= 0)
        return;
    for (int i = 0; i < count && GetState() == kRunning; ++i) {
        std::vector<uint8_t> bytes;
        if (m_retry.Get(bytes) != 0)
            break;
        const tagAUTO_CONNECT_ITEM retry = ItemFromBytes(bytes);
        if (!IsAcceptableSiteId(retry.SiteInfo.szSiteID))
            continue;
        if (LocalSeconds(retry.stNextTry) > NowSeconds()) {
            AddSite(&retry, false);
            // Putting the item back signals the add event, so without the reset the next wait
            // would end at once and the worker would spin. Another add whose signal is cleared
            // here is still found by the next timed pass.
            CNetQueue::AddEvent().Reset();
            continue;
        }
        // The list entry is used from here on: it has the attempt count and the current camera
        // mask, which SetSiteValue may have changed since the retry was queued.
        tagAUTO_CONNECT_ITEM item{};
        if (TakeListItem(item, SiteIdOf(retry.SiteInfo)) != 0)
            continue; // removed meanwhile
        if (IsWindowBusy()) {
            AddSite(&item, true);
            Add(&item, item.nState);
            CNetQueue::AddEvent().Reset();
            continue;
        }
        // With a maximum of 3, counts 0, 1 and 2 are tried and 3 is dropped; failures in the first
        // pass are not counted.
        if (item.nState >= GetMaxAttempts())
            continue; // dropped: neither listed nor retried
        const int rc = SendReconnect(item);
        if (rc == 0)
            continue;
        // A kNotNow answer raises the count too, as only success and cancelling are left out.
        if (rc != kCancelled) {
            // Each failed attempt counts, so that the maximum attempts ends the retries.
            Add(&item, item.nState + 1);
            AddSite(&item, true);
        }
        CNetQueue::AddEvent().Reset();
    }
}

// --- one attempt, on the window's thread ---

int CAutoConnectList::Reconnect(tagAUTO_CONNECT_ITEM& item) {
    CAutoConnectHost* host = m_pHost;
    if (!host || host->IsConnectionRunning())
        return kNotNow;
    if (host->RestoreCurrentScreenLayout())
        host->RequestCurrentScreenVideo();

    // A connected current session is kept and the site gets a new slot. Otherwise the current slot
    // is used again and the search for an already connected address is skipped.
    const bool reuseSlot = !(g_pCurSession && g_pCurSession->IsConnected());
    if (!reuseSlot) {
        if (g_nSiteTop >= kMaxSiteContexts - 1 || host->IsSearchPanelShown())
            return kNotNow;
        int matched = -1;
        for (int slot = 0; slot <= g_nSiteTop && slot < kMaxSiteContexts; ++slot) {
            const CSiteSetupStore* store = g_apSiteStore[slot];
            if (store && store->m_pSiteInfo && SameAddress(*store->m_pSiteInfo, item.SiteInfo)) {
                matched = slot;
                break;
            }
        }
        if (matched >= 0) {
            // The site is connected already: its slot becomes the current one.
            if (host->IsSetupSheetOpen())
                return kNotNow;
            if (matched != g_nCurSite) {
                g_SiteContexts.MakeCurrent(matched);
                host->UpdateConnectionView();
                host->RedrawViewers();
            } else {
                host->UpdateConnectionView();
            }
            host->SetSiteAliveNow(g_nCurSite);
            return 0;
        }
    }

    if (reuseSlot && g_nCurSite == -1)
        OpenSiteContext(host->GetSessionWindow());
    if (!reuseSlot)
        OpenSiteContext(host->GetSessionWindow());
    // A copy, since ConnectToSite may change what it is given and the item is needed again for
    // ReplaceListItem or a retry.
    CSiteInfo site = item.SiteInfo;
    const int rc = host->ConnectToSite(site);
    if (rc < 0) {
        // Drops the context of the failed attempt; when that leaves no current slot, a fresh
        // context is opened in its place.
        CloseSiteContext();
        if (g_nCurSite == -1)
            OpenSiteContext(host->GetSessionWindow());
        host->UpdateConnectionView();
        return rc;
    }

    if (g_nCurSite >= 0)
        host->SetSiteAliveNow(g_nCurSite);
    const bool mosaicWasOn = host->IsCurrentScreenOn();
    if (mosaicWasOn)
        host->ClickCurrentScreen();
    host->WaitPumping(kMosaicWaitMs);
    // Each button is set either on or off: mask 0x0005 switches cameras 0 and 2 on and the other
    // 14 off.
    for (int camera = 0; camera < 16; ++camera)
        host->SetCameraButton((item.wCameraMask >> camera) & 1, camera);
    host->UpdateConnectionView();
    // The connection has listed the site again; the item takes the place of that entry.
    ReplaceListItem(item, SiteIdOf(item.SiteInfo));
    if (reuseSlot && !host->IsLanMode())
        host->ShowDialUpConnected();
    if (!reuseSlot && g_nSiteTop >= 0)
        host->RedrawViewers();
    // The mosaic, switched off above while the buttons changed, needs a camera to show and a
    // connected session; it then returns if it was on before or the item asks for it.
    if ((item.wCameraMask != 0 || host->GetCurrentScreenMask() != 0) && CountConnectedSessions() > 0 &&
        (mosaicWasOn || item.bShowScreen))
        host->ClickCurrentScreen();
    return 0;
}
