// The site's memo store on the memo table of the recorder's database: adds and deletes memos and
// streams them to the stations, one memo per step, for the status server.
#pragma once

#include "libs/statuslink/LinkProtocol.h"
#include "libs/statuslink/MemoRecordset.h"
#include "libs/statuslink/TransferSlots.h"

#include <ctime>
#include <memory>
#include <string_view>

class CDaoDatabase;
class CDizudeController;

class CMemoManager {
public:
    CMemoManager() = default;
    virtual ~CMemoManager();
    CMemoManager(const CMemoManager&) = delete;
    CMemoManager& operator=(const CMemoManager&) = delete;

    // 111 when a database is set already, 109 for null; with open 0 only stores it (0); else opens
    // the memo table: 0, or 113 when it cannot be opened (the store stays closed).
    int CreateAndLoad(CDaoDatabase* db, int open);
    // Adds a memo written now: 112 without an open table, 100 when the row is refused. With a memo
    // record, fills it from the new row (id, time, comment and subject cut to their fields). 0.
    int WriteMemo(std::string_view subject, std::string_view comment, MEMO* memo);
    // 0 when the memo was deleted, 100 when there is no such memo (or the database failed), 112
    // without an open table.
    int DeleteMemo(int id);
    // One step of a slot's memo transfer (see the source); 0, 111 when the send failed, 112 without
    // an open table, 100 for a slot beyond the table.
    int SendMemo(CDizudeController* server, unsigned slot);
    // Sends every memo written from from to to (both included) in one go.
    int SendMemo(time_t from, time_t to, CDizudeController* server, unsigned slot);
    // When the slot's transfer runs, marks it cancelled; the next step ends it.
    void CancelOfSendMemo(unsigned slot);
    int IsOpenDB() const { return m_recordset && m_recordset->IsOpen() ? 1 : 0; }
    int IsEOF(unsigned slot) const;
    int IsCancel(unsigned slot) const;
    bool IsSendRunning(unsigned slot) const;
    // The server's slot table changed: the transfer of the connection that moved from one slot to
    // another moves with it, and a slot left empty starts afresh.
    void MoveSlot(unsigned from, unsigned to);
    void ResetSlot(unsigned slot);
    void CloseDB();

    // The memo record of a row.
    static MEMO MakeMemo(const MemoRow& row);

private:
    osprane::TransferSlots m_slots{};
    CDaoDatabase* m_pDatabase = nullptr;
    std::unique_ptr<CMemoRecordset> m_recordset;
};
