/*
 * Keeps the memos in a recordset and sends them to stations as fixed-size MEMO records. The
 * stepped SendMemo sends one memo per call and keeps its place in the slot's TransferSlot, so it
 * is called again until the slot is at its end; the ranged one walks the table within a single
 * call. Both share the slot's running and cancel flags, and CreateAndLoad must have opened the
 * table first.
 */
#include "libs/statuslink/MemoManager.h"

#include "libs/statuslink/DizudeController.h"
#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/LocalClock.h"
#include "libs/statuslink/ResultCodes.h"

#include <cstring>

using namespace osprane;

CMemoManager::~CMemoManager() {
    CloseDB();
}

int CMemoManager::CreateAndLoad(CDaoDatabase* db, int open) {
    if (m_pDatabase)
        return kAlreadyOrSendFailed;
    if (!db)
        return kNullObject;
    m_pDatabase = db;
    if (!open)
        return kOk;
    auto recordset = std::make_unique<CMemoRecordset>(db);
    // Only a recordset that opened becomes the member, so IsOpenDB stays 0 after a failure.
    if (!recordset->Open())
        return kTableNotOpened;
    m_recordset = std::move(recordset);
    return kOk;
}

void CMemoManager::CloseDB() {
    if (m_recordset)
        m_recordset->Close();
    m_recordset.reset();
}

MEMO CMemoManager::MakeMemo(const MemoRow& row) {
    MEMO memo;
    std::memset(&memo, 0, sizeof memo);
    memo.tTime = static_cast<int32_t>(row.writeTime);
    memo.nID = row.id;
    // A comment of 255 bytes fills its field without a terminating zero.
    WriteField(memo.szComment, row.comment, false);
    WriteField(memo.szSubject, row.subject, false);
    return memo;
}

int CMemoManager::WriteMemo(std::string_view subject, std::string_view comment, MEMO* memo) {
    if (!IsOpenDB())
        return kNoDatabase;
    const std::optional<int32_t> id = m_recordset->AddNew(CurrentTime(), subject, comment);
    if (!id)
        return kFailed;
    if (!memo)
        return kOk;
    // The row is read back so that the record shows what the table holds, its id included. If that
    // fails, the memo is left untouched and the result is still kOk, as the row was added.
    const std::optional<MemoRow> row = m_recordset->Find(*id);
    if (row)
        *memo = MakeMemo(*row);
    return kOk;
}

int CMemoManager::DeleteMemo(int id) {
    if (!IsOpenDB())
        return kNoDatabase;
    const std::optional<bool> deleted = m_recordset->Delete(id);
    return deleted && *deleted ? kOk : kFailed;
}

int CMemoManager::SendMemo(CDizudeController* server, unsigned slot) {
    if (!IsOpenDB())
        return kNoDatabase;
    if (slot >= kTransferSlots)
        return kFailed;
    TransferSlot& state = m_slots[slot];
    // An empty table is answered with ANS_MEMO_NONE, which lets the station tell it from a
    // transfer that ran out of rows and ends with ANS_MEMO_END.
    if (m_recordset->IsEmpty()) {
        SendEmptyAnswer(server, ANS_MEMO_NONE, slot);
        EndTransfer(state, kPositionAtEnd);
        return kOk;
    }
    state.running = true;
    // From the first row, or from the row the last step left off at; a row deleted meanwhile is
    // skipped rather than starting over.
    const std::optional<MemoRow> row = m_recordset->FindFrom(state.position < 0 ? -1 : state.position);
    // A cancel and the end of the rows finish alike: the station gets ANS_MEMO_END in both cases.
    if (state.cancel || !row) {
        EndTransfer(state, kPositionFinished);
        SendEmptyAnswer(server, ANS_MEMO_END, slot);
        return kOk;
    }
    MEMO memo = MakeMemo(*row);
    if (!server || server->SendMemo(&memo, slot) != kOk) {
        StopTransfer(state);
        return kAlreadyOrSendFailed;
    }
    // The place moves on only after a successful send. With rows 3, 5 and 9, sending 3 makes 5 the
    // next; if 5 is deleted before the next step, 9 goes out instead.
    AdvanceTransfer(state, m_recordset->NextId(row->id));
    return kOk;
}

// Starts at the first row whatever the slot's position, and sends no end answer: an empty table or
// a range without memos gives kOk with nothing sent.
int CMemoManager::SendMemo(time_t from, time_t to, CDizudeController* server, unsigned slot) {
    if (!IsOpenDB())
        return kNoDatabase;
    if (slot >= kTransferSlots)
        return kFailed;
    TransferSlot& state = m_slots[slot];
    if (m_recordset->IsEmpty())
        return kOk;
    state.running = true;
    std::optional<MemoRow> row = m_recordset->FindFrom(-1);
    while (row) {
        if (state.cancel) {
            // The flag is used up here, so the cancel ends this walk and not the slot's next
            // transfer.
            state.cancel = false;
            break;
        }
        if (row->writeTime >= from && row->writeTime <= to) {
            MEMO memo = MakeMemo(*row);
            if (!server || server->SendMemo(&memo, slot) != kOk) {
                StopTransfer(state);
                return kAlreadyOrSendFailed;
            }
        }
        const std::optional<int32_t> next = m_recordset->NextId(row->id);
        row = next ? m_recordset->Find(*next) : std::nullopt;
    }
    state.running = false;
    return kOk;
}

void CMemoManager::CancelOfSendMemo(unsigned slot) {
    if (slot >= kTransferSlots || !m_slots[slot].running)
        return;
    // Cancel is set only on a running slot, as a flag left on an idle one would end its next
    // transfer at the first step. Clearing running makes a second cancel do nothing.
    m_slots[slot].cancel = true;
    m_slots[slot].running = false;
}

int CMemoManager::IsEOF(unsigned slot) const {
    return TransferAt(m_slots, slot, kPositionAtEnd) ? 1 : 0;
}

int CMemoManager::IsCancel(unsigned slot) const {
    return TransferAt(m_slots, slot, kPositionFinished) ? 1 : 0;
}

bool CMemoManager::IsSendRunning(unsigned slot) const {
    return TransferRunning(m_slots, slot);
}

void CMemoManager::MoveSlot(unsigned from, unsigned to) {
    if (from >= kTransferSlots || to >= kTransferSlots)
        return;
    // The two slots must differ: the source is emptied after the copy, so moving 2 to 2 would wipe
    // its transfer.
    m_slots[to] = m_slots[from];
    m_slots[from] = TransferSlot{};
}

void CMemoManager::ResetSlot(unsigned slot) {
    if (slot < kTransferSlots)
        m_slots[slot] = TransferSlot{};
}
