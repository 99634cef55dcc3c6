// One prepared statement on a CDaoDatabase. Values always go in as bound parameters (?1, ?2...),
// never into the text of the query.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CDaoDatabase;
struct sqlite3_stmt;

namespace plat::db {

class Statement {
public:
    enum StepResult { kRow, kDone, kError };

    // Prepares the query; IsValid tells whether that worked (the reason goes to the database's
    // last error).
    Statement(CDaoDatabase& db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool IsValid() const { return m_stmt != nullptr; }

    // Parameters are numbered from 1. A bind on an invalid statement does nothing.
    Statement& Bind(int index, int64_t value);
    Statement& Bind(int index, int value) { return Bind(index, static_cast<int64_t>(value)); }
    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, const char* text) { return Bind(index, std::string_view(text)); }
    Statement& BindNull(int index);

    // Runs the statement one step: kRow with a row to read, kDone at the end, kError (the
    // reason goes to the database's last error).
    StepResult Step();
    // Makes the statement ready to run again with the same bindings.
    void Reset();

    // Columns of the current row, numbered from 0.
    int64_t ColumnInt(int column) const;
    std::string ColumnText(int column) const;
    bool ColumnIsNull(int column) const;

private:
    CDaoDatabase& m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace plat::db
