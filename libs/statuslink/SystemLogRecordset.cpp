/*
 * Runs the SQL of the log table with a new statement in each call, so no cursor stays open and
 * rows added or deleted between two transfer steps are taken into account. Open must succeed
 * before the other calls, as it alone tests the database pointer. Entries are walked in ID order,
 * while times are compared in their database text form, which therefore has to sort in time order.
 */
#include "libs/statuslink/SystemLogRecordset.h"

#include "libs/statuslink/LocalClock.h"
#include "platform/db/DaoDatabase.h"
#include "platform/db/Statement.h"

using plat::db::Statement;

bool CSystemLogRecordset::Open() {
    m_open = false;
    if (!m_db || !m_db->IsOpen())
        return false;
    // LIMIT 0 fetches no row; a valid statement already shows that the table and the four columns
    // exist.
    Statement probe(*m_db, "SELECT [ID], [write_date], [event_type], [comment] FROM [SystemLog] LIMIT 0");
    m_open = probe.IsValid();
    return m_open;
}

bool CSystemLogRecordset::IsEmpty() {
    Statement query(*m_db, "SELECT 1 FROM [SystemLog] LIMIT 1");
    // Anything but a row counts as empty, a failed query included.
    return query.Step() != Statement::kRow;
}

std::optional<int32_t> CSystemLogRecordset::AddNew(time_t writeTime, int32_t eventType,
                                                   std::string_view comment) {
    // A comment of exactly kMaxText bytes still passes. The error text is set here because no
    // statement runs that could supply one for the caller's trace.
    if (comment.size() > kMaxText) {
        m_db->SetLastError("the comment is longer than its column");
        return std::nullopt;
    }
    Statement insert(*m_db,
                     "INSERT INTO [SystemLog] ([write_date], [event_type], [comment]) VALUES (?1, ?2, ?3)");
    insert.Bind(1, osprane::ToDbDateText(writeTime)).Bind(2, eventType).Bind(3, comment);
    if (insert.Step() != Statement::kDone)
        return std::nullopt;
    return static_cast<int32_t>(m_db->GetLastInsertId());
}

std::optional<SystemLogRow> CSystemLogRecordset::FindInRange(int64_t id, time_t from, time_t to) {
    Statement query(*m_db,
                    "SELECT [ID], [write_date], [event_type], [comment] FROM [SystemLog] "
                    "WHERE [ID] >= ?1 AND [write_date] >= ?2 AND [write_date] <= ?3 ORDER BY [ID] LIMIT 1");
    query.Bind(1, id).Bind(2, osprane::ToDbDateText(from)).Bind(3, osprane::ToDbDateText(to));
    if (query.Step() != Statement::kRow)
        return std::nullopt;
    SystemLogRow row;
    row.id = static_cast<int32_t>(query.ColumnInt(0));
    // A date that cannot be read becomes time 0, so the entry is still delivered.
    row.writeTime = osprane::FromDbDateText(query.ColumnText(1)).value_or(0);
    row.eventType = static_cast<int32_t>(query.ColumnInt(2));
    row.comment = query.ColumnText(3);
    return row;
}

std::optional<int32_t> CSystemLogRecordset::NextId(int32_t id) {
    // Looks for the next existing ID, as deletions leave gaps: after 5, with 6 deleted, the answer
    // is 7.
    Statement query(*m_db, "SELECT [ID] FROM [SystemLog] WHERE [ID] > ?1 ORDER BY [ID] LIMIT 1");
    query.Bind(1, id);
    if (query.Step() != Statement::kRow)
        return std::nullopt;
    return static_cast<int32_t>(query.ColumnInt(0));
}

std::optional<time_t> CSystemLogRecordset::EdgeTime(const char* order) {
    // A sort direction cannot be a bound parameter, so it is joined into the text; both callers
    // pass a literal. First and last go by ID, not by date.
    Statement query(*m_db,
                    std::string("SELECT [write_date] FROM [SystemLog] ORDER BY [ID] ") + order + " LIMIT 1");
    if (query.Step() != Statement::kRow)
        return std::nullopt;
    return osprane::FromDbDateText(query.ColumnText(0));
}

std::optional<time_t> CSystemLogRecordset::FirstTime() {
    return EdgeTime("ASC");
}

std::optional<time_t> CSystemLogRecordset::LastTime() {
    return EdgeTime("DESC");
}

std::optional<bool> CSystemLogRecordset::Delete(int32_t id) {
    Statement remove(*m_db, "DELETE FROM [SystemLog] WHERE [ID] = ?1");
    remove.Bind(1, id);
    if (remove.Step() != Statement::kDone)
        return std::nullopt;
    // Tells a deleted row from an ID that did not exist, and must be read before another statement
    // changes the count.
    return m_db->GetChanges() > 0;
}

std::optional<bool> CSystemLogRecordset::DeleteByText(std::string_view id) {
    Statement remove(*m_db, "DELETE FROM [SystemLog] WHERE [ID] = ?1");
    // Bound as text, leaving the comparison with the ID column to the database; no number is
    // parsed here.
    remove.Bind(1, id);
    if (remove.Step() != Statement::kDone)
        return std::nullopt;
    return m_db->GetChanges() > 0;
}
