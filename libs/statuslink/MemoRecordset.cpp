/*
 * Runs one short SQL statement per call through a borrowed database handle, so no cursor stays
 * open between calls. Find and FindFrom hand ReadOne the clause that picks their row, and ReadOne
 * turns it into a MemoRow. Open tests the handle, and the other methods use it without a test, so
 * a successful Open has to come first.
 */
#include "libs/statuslink/MemoRecordset.h"

#include "libs/statuslink/LocalClock.h"
#include "platform/db/DaoDatabase.h"
#include "platform/db/Statement.h"

using plat::db::Statement;

namespace {

// ReadOne reads these columns by position, 0 to 3, so a change of order here must be made there
// too. The trailing space lets a clause follow directly.
constexpr const char* kColumns = "SELECT [ID], [Write_date], [subject], [comment] FROM [Memo] ";

} // namespace

bool CMemoRecordset::Open() {
    m_open = false;
    if (!m_db || !m_db->IsOpen())
        return false;
    // LIMIT 0 yields no rows, so the answer rests on whether the statement is valid against the
    // table, not on what the table holds.
    Statement probe(*m_db, std::string(kColumns) + "LIMIT 0");
    m_open = probe.IsValid();
    return m_open;
}

bool CMemoRecordset::IsEmpty() {
    Statement query(*m_db, "SELECT 1 FROM [Memo] LIMIT 1");
    return query.Step() != Statement::kRow;
}

std::optional<int32_t> CMemoRecordset::AddNew(time_t writeTime, std::string_view subject,
                                              std::string_view comment) {
    // 255 bytes pass and 256 are refused before any SQL runs, so the error text is set by hand.
    if (subject.size() > kMaxText || comment.size() > kMaxText) {
        m_db->SetLastError("a text is longer than its column");
        return std::nullopt;
    }
    Statement insert(*m_db, "INSERT INTO [Memo] ([Write_date], [subject], [comment]) VALUES (?1, ?2, ?3)");
    insert.Bind(1, osprane::ToDbDateText(writeTime)).Bind(2, subject).Bind(3, comment);
    if (insert.Step() != Statement::kDone)
        return std::nullopt;
    return static_cast<int32_t>(m_db->GetLastInsertId());
}

std::optional<MemoRow> CMemoRecordset::ReadOne(std::string_view sql, int64_t value) {
    Statement query(*m_db, std::string(kColumns) + std::string(sql));
    query.Bind(1, value);
    if (query.Step() != Statement::kRow)
        return std::nullopt;
    MemoRow row;
    row.id = static_cast<int32_t>(query.ColumnInt(0));
    // An unreadable date becomes 0 and the row is still returned.
    row.writeTime = osprane::FromDbDateText(query.ColumnText(1)).value_or(0);
    row.subject = query.ColumnText(2);
    row.comment = query.ColumnText(3);
    return row;
}

std::optional<MemoRow> CMemoRecordset::Find(int32_t id) {
    return ReadOne("WHERE [ID] = ?1", id);
}

std::optional<MemoRow> CMemoRecordset::FindFrom(int64_t id) {
    // With ids 3 and 7, a value of 4 finds row 7 and a value of 8 finds nothing.
    return ReadOne("WHERE [ID] >= ?1 ORDER BY [ID] LIMIT 1", id);
}

std::optional<int32_t> CMemoRecordset::NextId(int32_t id) {
    Statement query(*m_db, "SELECT [ID] FROM [Memo] WHERE [ID] > ?1 ORDER BY [ID] LIMIT 1");
    query.Bind(1, id);
    if (query.Step() != Statement::kRow)
        return std::nullopt;
    return static_cast<int32_t>(query.ColumnInt(0));
}

std::optional<bool> CMemoRecordset::Delete(int32_t id) {
    Statement remove(*m_db, "DELETE FROM [Memo] WHERE [ID] = ?1");
    remove.Bind(1, id);
    if (remove.Step() != Statement::kDone)
        return std::nullopt;
    // A DELETE that matches no row also ends in kDone, so the change count tells a missing id from
    // a deleted one.
    return m_db->GetChanges() > 0;
}
