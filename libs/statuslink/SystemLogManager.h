// The site's system log on the log table of the recorder's database: adds and deletes entries and
// streams the entries of a time range to the stations, one entry per step, for the status server.
// Also the texts of the event codes, which the station's log pane uses too.
#pragma once

#include "libs/statuslink/LinkProtocol.h"
#include "libs/statuslink/SystemLogRecordset.h"
#include "libs/statuslink/TransferSlots.h"

#include <array>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

class CDaoDatabase;
class CDizudeController;

class CSystemLogManager {
public:
    CSystemLogManager() = default;
    virtual ~CSystemLogManager();
    CSystemLogManager(const CSystemLogManager&) = delete;
    CSystemLogManager& operator=(const CSystemLogManager&) = delete;

    // As CMemoManager::CreateAndLoad on the table "SystemLog" (111, 109, 0, 113); the database's
    // error text goes to the trace.
    int CreateAndLoad(CDaoDatabase* db, int open);
    // Adds an entry written now: 0; 115 when the store is not open; 114 when the row is refused
    // (the database's text goes to the trace).
    int WriteSystemLog(long eventCode, std::string_view comment);
    // 0 when the entry was deleted; 100 without an open table, for an empty table or when there is
    // no such entry.
    int DeleteSysLog(int id);
    // Deletes the entry whose id the text gives, if any (the first text is not used). 0.
    int Find(std::string_view unused, std::string_view id);
    // Starts a slot's transfer of the entries written from from to to (both included); an open end
    // takes the time of the first or the last entry. Sends the first entry (or the end or none
    // answer). 0, 111 when the send failed, 112 without an open table, 100 for a bad slot.
    int SendSystemLog(time_t from, time_t to, CDizudeController* server, unsigned slot, int fromOpen,
                      int toOpen);
    // One further step of the slot's transfer.
    int SendSystemLog(CDizudeController* server, unsigned slot);
    // When the slot's transfer runs, marks it cancelled; the next step ends it.
    void CancelOfSendLog(unsigned slot);
    bool IsOpen() const { return m_recordset && m_recordset->IsOpen(); }
    int IsEOF(unsigned slot) const;
    int IsNotFound(unsigned slot) const;
    bool IsSendRunning(unsigned slot) const;
    // As CMemoManager::MoveSlot and ResetSlot.
    void MoveSlot(unsigned from, unsigned to);
    void ResetSlot(unsigned slot);
    void CloseDB();

    // The text of an event code: "Unknown event" for codes outside the table.
    static void ConvertEventToString(int code, std::string& text);

private:
    struct Range {
        time_t from = 0;
        time_t to = 0;
    };

    CDaoDatabase* m_pDatabase = nullptr;
    std::unique_ptr<CSystemLogRecordset> m_recordset;
    osprane::TransferSlots m_slots{};
    std::array<Range, osprane::kTransferSlots> m_ranges{};
};
