/*
 * Runs one SQLite query from prepare to finalize, reporting errors through the database object it
 * refers to, which must therefore outlive it. The constructor compiles the text, the binds fill
 * its parameters, Step moves to a row or the end, and the column readers copy values out. A failed
 * prepare leaves m_stmt null; binds and Reset then do nothing, Step answers kError and the readers
 * give 0, empty or null.
 */
#include "platform/db/Statement.h"

#include "platform/db/DaoDatabase.h"

#include <sqlite3.h>

namespace plat::db {

Statement::Statement(CDaoDatabase& db, std::string_view sql) : m_db(db) {
    if (!db.IsOpen()) {
        db.SetLastError("no database is open");
        return;
    }
    if (sqlite3_prepare_v2(db.Handle(), sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr) !=
        SQLITE_OK) {
        db.SetLastError(sqlite3_errmsg(db.Handle()));
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

Statement& Statement::Bind(int index, int64_t value) {
    if (m_stmt)
        sqlite3_bind_int64(m_stmt, index, value);
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's text may be
    // gone before Step.
    if (m_stmt)
        sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::BindNull(int index) {
    if (m_stmt)
        sqlite3_bind_null(m_stmt, index);
    return *this;
}

Statement::StepResult Statement::Step() {
    if (!m_stmt)
        return kError;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return kRow;
    if (rc == SQLITE_DONE)
        return kDone;
    m_db.SetLastError(sqlite3_errmsg(m_db.Handle()));
    return kError;
}

void Statement::Reset() {
    if (m_stmt)
        sqlite3_reset(m_stmt);
}

int64_t Statement::ColumnInt(int column) const {
    return m_stmt ? sqlite3_column_int64(m_stmt, column) : 0;
}

std::string Statement::ColumnText(int column) const {
    if (!m_stmt)
        return {};
    // Text first, size second: sqlite3_column_text may convert the value, and the byte count must
    // be that of the converted form.
    const auto* text = sqlite3_column_text(m_stmt, column);
    const int size = sqlite3_column_bytes(m_stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size)) : std::string();
}

bool Statement::ColumnIsNull(int column) const {
    return !m_stmt || sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

} // namespace plat::db
