// The memo table "Memo" of the site's database, one row per memo: [ID] (given by the database when
// a row is added), [Write_date] (local date and time), [subject] and [comment] (texts of up to 255
// bytes). Rows are walked in the order of their ids.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

class CDaoDatabase;

struct MemoRow {
    int32_t id = 0;
    time_t writeTime = 0; // 0 when the row holds no readable date
    std::string subject;
    std::string comment;
};

class CMemoRecordset {
public:
    // Longest text a column takes.
    static constexpr size_t kMaxText = 255;

    explicit CMemoRecordset(CDaoDatabase* db) : m_db(db) {}
    virtual ~CMemoRecordset() = default;

    // Checks that the table and its columns are there. false (with the database's error text) when not.
    bool Open();
    bool IsOpen() const { return m_open; }
    void Close() { m_open = false; }

    bool IsEmpty();
    // Adds a row; its id, or nothing when the database refuses (also for a text over 255 bytes).
    std::optional<int32_t> AddNew(time_t writeTime, std::string_view subject, std::string_view comment);
    std::optional<MemoRow> Find(int32_t id);
    // The first row whose id is at least id (every row for a negative id).
    std::optional<MemoRow> FindFrom(int64_t id);
    // The id of the row after id, if any.
    std::optional<int32_t> NextId(int32_t id);
    // Whether a row was deleted; nothing when the database failed.
    std::optional<bool> Delete(int32_t id);

private:
    std::optional<MemoRow> ReadOne(std::string_view sql, int64_t value);

    CDaoDatabase* m_db;
    bool m_open = false;
};
