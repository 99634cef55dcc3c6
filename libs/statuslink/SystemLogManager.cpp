/*
 * Writes and deletes log entries through a recordset and streams the entries of a time range to a
 * station, one per call. Until CreateAndLoad has opened the table, nothing is written or sent. The
 * long form of SendSystemLog sets up a slot and sends the first entry; the short form sends each
 * further one from the position the slot holds, until the range is exhausted or a cancel is
 * marked. Each slot has its own position, flags and range, so several transfers can be under way
 * together.
 */
#include "libs/statuslink/SystemLogManager.h"

#include "libs/statuslink/DizudeController.h"
#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/LocalClock.h"
#include "libs/statuslink/ResultCodes.h"
#include "libs/statuslink/VTrace.h"
#include "platform/db/DaoDatabase.h"

#include <cstring>

using namespace osprane;

namespace {

struct EventText {
    int code;
    const char* text;
};

// The codes are not contiguous: 10 to 15 have no entry and give the unknown text.
constexpr EventText kEventTexts[] = {
    {1, "System Start"}, {2, "System shutdown"},   {3, "System reboot"},        {4, "Setup Open"},
    {5, "Setup Close"},  {6, "Upgrade start"},     {7, "Upgrade stop"},         {8, "Search Open"},
    {9, "Search Close"}, {16, "Zuzera connected"}, {17, "Zuzera disconnected"},
};
constexpr const char* kUnknownEvent = "Unknown event";

SYSTEM_LOG MakeEntry(const SystemLogRow& row) {
    SYSTEM_LOG entry;
    // Zeroed first so that bytes which no assignment below touches have a defined value.
    std::memset(&entry, 0, sizeof entry);
    WriteField(entry.szComment, row.comment, false);
    entry.tTime = static_cast<int32_t>(row.writeTime);
    entry.nEventType = row.eventType;
    entry.nID = row.id;
    return entry;
}

} // namespace

CSystemLogManager::~CSystemLogManager() {
    CloseDB();
}

void CSystemLogManager::ConvertEventToString(int code, std::string& text) {
    text = kUnknownEvent;
    for (const auto& entry : kEventTexts)
        if (entry.code == code)
            text = entry.text;
}

int CSystemLogManager::CreateAndLoad(CDaoDatabase* db, int open) {
    if (m_pDatabase)
        return kAlreadyOrSendFailed;
    if (!db)
        return kNullObject;
    m_pDatabase = db;
    // With open 0 the database is attached but no recordset exists, so IsOpen stays false.
    if (!open)
        return kOk;
    auto recordset = std::make_unique<CSystemLogRecordset>(db);
    if (!recordset->Open()) {
        CVTrace::VTrace("CSystemLogManager::CreateAndLoad() - %s\n", db->GetLastError().c_str());
        return kTableNotOpened;
    }
    // Handed over only after a successful Open, so the member never holds a recordset that failed
    // to open.
    m_recordset = std::move(recordset);
    return kOk;
}

void CSystemLogManager::CloseDB() {
    if (m_recordset)
        m_recordset->Close();
    m_recordset.reset();
}

int CSystemLogManager::WriteSystemLog(long eventCode, std::string_view comment) {
    if (!IsOpen())
        return kStoreNotOpen;
    if (!m_recordset->AddNew(CurrentTime(), static_cast<int32_t>(eventCode), comment)) {
        CVTrace::VTrace("CSystemLogManager::WriteSystemLog() - %s\n", m_pDatabase->GetLastError().c_str());
        return kRowNotAdded;
    }
    return kOk;
}

int CSystemLogManager::DeleteSysLog(int id) {
    // The order matters: IsOpen also covers the null recordset that IsEmpty would be called on.
    if (!IsOpen() || m_recordset->IsEmpty())
        return kFailed;
    const std::optional<bool> deleted = m_recordset->Delete(id);
    // An empty result means that the statement failed, false that no row had this ID; both answer
    // 100.
    return deleted && *deleted ? kOk : kFailed;
}

int CSystemLogManager::Find(std::string_view /*unused*/, std::string_view id) {
    if (IsOpen())
        m_recordset->DeleteByText(id);
    return kOk;
}

int CSystemLogManager::SendSystemLog(time_t from, time_t to, CDizudeController* server, unsigned slot,
                                     int fromOpen, int toOpen) {
    if (!IsOpen())
        return kNoDatabase;
    if (slot >= kTransferSlots)
        return kFailed;
    TransferSlot& state = m_slots[slot];
    // An empty table has its own answer. A filled table with nothing in the range gets the end
    // answer from the step below instead.
    if (m_recordset->IsEmpty()) {
        SendEmptyAnswer(server, ANS_SYSLOG_NONE, slot);
        EndTransfer(state, kPositionFinished);
        return kOk;
    }
    // A slot may be used again, and a cancel mark left from its previous transfer would end the
    // new one at its first step.
    state.position = kPositionNotStarted;
    state.cancel = false;
    if (fromOpen)
        from = m_recordset->FirstTime().value_or(from);
    if (toOpen)
        to = m_recordset->LastTime().value_or(to);
    state.running = true;
    // Kept per slot because the later steps are called without times.
    m_ranges[slot] = Range{from, to};
    return SendSystemLog(server, slot);
}

int CSystemLogManager::SendSystemLog(CDizudeController* server, unsigned slot) {
    if (!IsOpen())
        return kNoDatabase;
    if (slot >= kTransferSlots)
        return kFailed;
    TransferSlot& state = m_slots[slot];
    state.running = true;
    std::optional<SystemLogRow> row;
    // A negative position is passed as -1, so the search starts below the first entry; otherwise
    // it starts at the stored ID, which is itself included.
    if (!state.cancel)
        row = m_recordset->FindInRange(state.position < 0 ? -1 : state.position, m_ranges[slot].from,
                                       m_ranges[slot].to);
    if (!row) {
        // Cancelled, or nothing more in the range: the one end answer of this transfer.
        SendEmptyAnswer(server, ANS_SYSLOG_END, slot);
        EndTransfer(state, kPositionFinished);
        return kOk;
    }
    SYSTEM_LOG entry = MakeEntry(*row);
    // A missing server counts as a failed send: the transfer is stopped, and the entry is not
    // tried again by this call.
    if (!server || server->SendSystemLog(&entry, slot) != kOk) {
        StopTransfer(state);
        return kAlreadyOrSendFailed;
    }
    // NextId ignores the time range, and the next FindInRange applies it again. With IDs 5, 6 and
    // 9 and only 6 outside the range, 6 is handed over after 5 is sent, and the next search from 6
    // finds 9.
    AdvanceTransfer(state, m_recordset->NextId(row->id));
    return kOk;
}

void CSystemLogManager::CancelOfSendLog(unsigned slot) {
    if (slot < kTransferSlots && m_slots[slot].running)
        m_slots[slot].cancel = true;
}

int CSystemLogManager::IsEOF(unsigned slot) const {
    return TransferAt(m_slots, slot, kPositionAtEnd) ? 1 : 0;
}

int CSystemLogManager::IsNotFound(unsigned slot) const {
    return TransferAt(m_slots, slot, kPositionFinished) ? 1 : 0;
}

bool CSystemLogManager::IsSendRunning(unsigned slot) const {
    return TransferRunning(m_slots, slot);
}

void CSystemLogManager::MoveSlot(unsigned from, unsigned to) {
    if (from >= kTransferSlots || to >= kTransferSlots)
        return;
    // State and range move together, since a step reads both. The two slots must differ, because
    // the reset at the end clears the source.
    m_slots[to] = m_slots[from];
    m_ranges[to] = m_ranges[from];
    ResetSlot(from);
}

void CSystemLogManager::ResetSlot(unsigned slot) {
    if (slot >= kTransferSlots)
        return;
    m_slots[slot] = TransferSlot{};
    m_ranges[slot] = Range{};
}
