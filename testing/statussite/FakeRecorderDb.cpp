/*
 * Builds a small SQLite database with the Memo and SystemLog tables and fills or counts their rows
 * through prepared statements. CreateRecorderDatabase comes first, since the other functions
 * expect an open database that has both tables.
 */
#include "testing/statussite/FakeRecorderDb.h"

#include "libs/statuslink/LocalClock.h"
#include "platform/db/Statement.h"

namespace statussite {

bool CreateRecorderDatabase(CDaoDatabase& db, const std::filesystem::path& file) {
    return db.Create(file) &&
           db.Execute("CREATE TABLE Memo (ID INTEGER PRIMARY KEY AUTOINCREMENT, Write_date DATETIME, "
                      "subject VARCHAR(255), comment VARCHAR(255));"
                      "CREATE TABLE SystemLog (ID INTEGER PRIMARY KEY AUTOINCREMENT, write_date DATETIME, "
                      "event_type INTEGER, comment VARCHAR(255));");
}

int AddMemoRow(CDaoDatabase& db, time_t written, const std::string& subject, const std::string& comment) {
    plat::db::Statement insert(db, "INSERT INTO Memo (Write_date, subject, comment) VALUES (?1, ?2, ?3)");
    insert.Bind(1, osprane::ToDbDateText(written)).Bind(2, subject).Bind(3, comment);
    // The new row's ID, or -1 when the insert does not finish. In a fresh table the first row gets
    // 1, so -1 never collides with an ID.
    return insert.Step() == plat::db::Statement::kDone ? static_cast<int>(db.GetLastInsertId()) : -1;
}

int AddLogRow(CDaoDatabase& db, time_t written, int eventType, const std::string& comment) {
    plat::db::Statement insert(db,
                               "INSERT INTO SystemLog (write_date, event_type, comment) VALUES (?1, ?2, ?3)");
    insert.Bind(1, osprane::ToDbDateText(written)).Bind(2, eventType).Bind(3, comment);
    return insert.Step() == plat::db::Statement::kDone ? static_cast<int>(db.GetLastInsertId()) : -1;
}

int CountRows(CDaoDatabase& db, const char* table) {
    // SQL cannot bind a table name as a parameter, so the name is joined into the text and must be
    // a plain table name.
    plat::db::Statement count(db, std::string("SELECT count(*) FROM ") + table);
    return count.Step() == plat::db::Statement::kRow ? static_cast<int>(count.ColumnInt(0)) : -1;
}

} // namespace statussite
