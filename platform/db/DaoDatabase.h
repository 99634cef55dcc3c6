// The database that the recorder program opens and hands to the status link's memo and system-log
// stores, in place of a DAO database on an Access file: one SQLite file. Opening never creates a
// file or a table; the recorder (and the tests) set a new file up with Create and Execute.
// Every query with values goes through plat::db::Statement with bound parameters.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

struct sqlite3;

class CDaoDatabase {
public:
    CDaoDatabase() = default;
    virtual ~CDaoDatabase();
    CDaoDatabase(const CDaoDatabase&) = delete;
    CDaoDatabase& operator=(const CDaoDatabase&) = delete;

    // Opens an existing database file for reading and writing. false when the file is missing,
    // is not a database, or one is open already (the reason is in GetLastError).
    bool Open(const std::filesystem::path& file);
    // Makes a new, empty database file and opens it; false when the file exists already.
    bool Create(const std::filesystem::path& file);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }

    // Runs statements that take no values (schema set-up). false on an error.
    bool Execute(std::string_view sql);
    // Whether the database holds a table of that name (compared as the database does, ignoring
    // ASCII case).
    bool TableExists(std::string_view name);

    // Row id given to the last row added through this connection, and the rows changed by the
    // last statement.
    int64_t GetLastInsertId() const;
    int GetChanges() const;

    // The database's text for the last error of this connection (empty when none).
    const std::string& GetLastError() const { return m_lastError; }
    void SetLastError(std::string text) { m_lastError = std::move(text); }
    sqlite3* Handle() const { return m_db; }

private:
    bool OpenWith(const std::filesystem::path& file, int flags);

    sqlite3* m_db = nullptr;
    std::string m_lastError;
};
