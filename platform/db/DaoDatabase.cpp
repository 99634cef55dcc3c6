/*
 * Wraps one SQLite connection: Open and Create differ only in their flags and the check for an
 * existing file, and both go through OpenWith, which proves the file readable before reporting
 * success. Execute and TableExists then work on the handle kept in m_db, which is null while
 * nothing is open. Failures leave their reason in m_lastError.
 */
#include "platform/db/DaoDatabase.h"

#include "platform/db/Statement.h"

#include <sqlite3.h>

#include <system_error>

namespace {

// Another program (the recorder) may hold the file for a moment; waits for it stay short.
constexpr int kBusyTimeoutMs = 2000;

} // namespace

CDaoDatabase::~CDaoDatabase() {
    Close();
}

bool CDaoDatabase::OpenWith(const std::filesystem::path& file, int flags) {
    if (m_db) {
        m_lastError = "a database is open already";
        return false;
    }
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails; its message must be copied before
        // the handle is closed. Closing a null handle does nothing.
        m_lastError = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    // The handle is stored before the check below because Execute works only on m_db.
    m_db = db;
    m_lastError.clear();
    // A file that is not a database opens without complaint; the first read tells.
    if (!Execute("SELECT count(*) FROM sqlite_master")) {
        const std::string reason = m_lastError;
        Close();
        m_lastError = reason;
        return false;
    }
    return true;
}

bool CDaoDatabase::Open(const std::filesystem::path& file) {
    // NOMUTEX leaves out SQLite's own locking of the connection, so two threads must not use it at
    // once.
    return OpenWith(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
}

bool CDaoDatabase::Create(const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        m_lastError = "the file exists already";
        return false;
    }
    return OpenWith(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
}

void CDaoDatabase::Close() {
    if (!m_db)
        return;
    // The v2 close lets statements that are still unfinalized keep the connection until they are
    // gone.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

bool CDaoDatabase::Execute(std::string_view sql) {
    if (!m_db) {
        m_lastError = "no database is open";
        return false;
    }
    char* message = nullptr;
    // A string_view need not end in a zero byte, which sqlite3_exec relies on, hence the copy.
    const std::string text(sql);
    const int rc = sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        m_lastError = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool CDaoDatabase::TableExists(std::string_view name) {
    plat::db::Statement query(*this, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 "
                                     "COLLATE NOCASE");
    if (!query.IsValid())
        return false;
    query.Bind(1, name);
    return query.Step() == plat::db::Statement::kRow;
}

int64_t CDaoDatabase::GetLastInsertId() const {
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

int CDaoDatabase::GetChanges() const {
    return m_db ? sqlite3_changes(m_db) : 0;
}
