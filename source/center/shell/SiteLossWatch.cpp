/*
 * Keeps a queue of closed sockets, an alive time per slot and the state of the handler's runs. One
 * mutex guards the queue and the alive times; the run flag, deferred reasons and account flags
 * have no lock and belong to one thread. In the queue -1 marks a free entry.
 */
#include "source/center/shell/SiteLossWatch.h"

#include "source/center/common/StationFlags.h"

#include <algorithm>

namespace {

// What a lost link says, by the client's OEM variant; any other variant the default.
struct LinkLostText {
    int oem;
    unsigned stringId;
};
constexpr LinkLostText kLinkLostTexts[] = {
    {OEM_203, 64662}, // "Connection was terminated by ZEQ Server."
    {OEM_204, 65400}, // "... by SV Server."
    {OEM_201, 65399}, // "... by TORVEL Server."
    {OEM_202, 65398}, // "... by Yelta Server."
};
constexpr unsigned kLinkLostDefault = 64622; // "... by zq8Server."

// The account reasons: their texts and the order of the two names in them.
struct AccountReason {
    int32_t reason;
    CSiteLossWatch::Account account;
    unsigned stringId;
    bool userFirst;
};
constexpr AccountReason kAccountReasons[] = {
    {-1, CSiteLossWatch::Account::Refused, 65379, false},
    {-2, CSiteLossWatch::Account::Deleted, 65388, true},
    {-3, CSiteLossWatch::Account::TimeOver, 65389, false},
};

} // namespace

CSiteLossWatch::CSiteLossWatch() {
    m_anResumeSite.fill(-1);
}

// The socket must not be -1, which would be counted yet still read as free. When all 16 entries
// are taken the socket is not stored, and the answer is 16.
int CSiteLossWatch::Queue(int32_t socket) {
    std::lock_guard lock(m_lock);
    const int before = m_nResumePending;
    // Only a stored entry counts: a count without its entry would keep the handler taking forever.
    const auto free = std::find(m_anResumeSite.begin(), m_anResumeSite.end(), -1);
    if (free != m_anResumeSite.end()) {
        *free = socket;
        ++m_nResumePending;
    }
    return before;
}

int CSiteLossWatch::Take(int32_t& socket) {
    std::lock_guard lock(m_lock);
    const int before = m_nResumePending;
    // Entries leave by position, not by age: after 7 and 8 are queued and 7 is taken, a new 9
    // fills the first entry and is taken before 8.
    const auto taken =
        std::find_if(m_anResumeSite.begin(), m_anResumeSite.end(), [](int32_t entry) { return entry != -1; });
    if (taken != m_anResumeSite.end()) {
        socket = *taken;
        *taken = -1;
        --m_nResumePending;
    }
    return before;
}

void CSiteLossWatch::Clear() {
    std::lock_guard lock(m_lock);
    m_nResumePending = 0;
    m_anResumeSite.fill(-1);
}

int CSiteLossWatch::Pending() const {
    std::lock_guard lock(m_lock);
    return m_nResumePending;
}

int32_t CSiteLossWatch::Entry(int index) const {
    std::lock_guard lock(m_lock);
    return index >= 0 && index < kEntries ? m_anResumeSite[size_t(index)] : -1;
}

void CSiteLossWatch::SetAlive(int slot, int64_t secs) {
    if (slot < 0 || slot >= kSlots)
        return;
    std::lock_guard lock(m_lock);
    m_atimeConnected[size_t(slot)] = secs;
}

void CSiteLossWatch::SetAllAlive(int64_t secs) {
    std::lock_guard lock(m_lock);
    m_atimeConnected.fill(secs);
}

bool CSiteLossWatch::IsSilent(int slot, int64_t nowSecs) const {
    if (slot < 0 || slot >= kSlots)
        return false;
    std::lock_guard lock(m_lock);
    // A slot last alive at 100 is not silent at 120, but is at 121. A slot never set holds 0 and
    // so counts as silent.
    return nowSecs - m_atimeConnected[size_t(slot)] > kSilentSecs;
}

void CSiteLossWatch::MoveSlot(int from, int to) {
    if (from < 0 || from >= kSlots || to < 0 || to >= kSlots)
        return;
    std::lock_guard lock(m_lock);
    // The source keeps its time too. When several sites move down, the lowest must go first, or a
    // time is overwritten before it is copied.
    m_atimeConnected[size_t(to)] = m_atimeConnected[size_t(from)];
}

// Only a caller that got true may call EndRun; after a false it would end the run still going on.
bool CSiteLossWatch::BeginRun() {
    if (m_bRunning)
        return false;
    m_bRunning = true;
    return true;
}

void CSiteLossWatch::EndRun() {
    m_bRunning = false;
}

std::vector<intptr_t> CSiteLossWatch::TakeDeferred() {
    std::vector<intptr_t> taken;
    // The swap empties the member first, so a reason deferred while the caller works through the
    // list waits for the next call.
    taken.swap(m_deferred);
    return taken;
}

// The variant matters only for reason 0: (0, OEM_203) gives text 64662, (0, 0) the default 64622,
// and (-2, OEM_203) gives 65388 with the user first.
CSiteLossWatch::Reason CSiteLossWatch::Classify(int32_t reason, int oemType) {
    Reason r;
    for (const AccountReason& a : kAccountReasons)
        if (a.reason == reason) {
            r.account = a.account;
            r.told = true;
            r.userFirst = a.userFirst;
            r.textId = a.stringId;
            return r;
        }
    if (reason != 0)
        return r;
    r.told = true;
    r.textId = kLinkLostDefault;
    for (const LinkLostText& t : kLinkLostTexts)
        if (t.oem == oemType)
            r.textId = t.stringId;
    return r;
}

void CSiteLossWatch::NoteAccount(Account account) {
    m_accountFlags[size_t(account)] = true;
}

bool CSiteLossWatch::AccountFlag(Account account) const {
    return m_accountFlags[size_t(account)];
}
