// The system-log table "SystemLog" of the site's database: [ID] (given by the database),
// [write_date] (local date and time), [event_type] and [comment] (up to 255 bytes). Rows are
// walked in the order of their ids.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

class CDaoDatabase;

struct SystemLogRow {
    int32_t id = 0;
    time_t writeTime = 0;
    int32_t eventType = 0;
    std::string comment;
};

class CSystemLogRecordset {
public:
    static constexpr size_t kMaxText = 255;

    explicit CSystemLogRecordset(CDaoDatabase* db) : m_db(db) {}
    virtual ~CSystemLogRecordset() = default;

    bool Open();
    bool IsOpen() const { return m_open; }
    void Close() { m_open = false; }

    bool IsEmpty();
    std::optional<int32_t> AddNew(time_t writeTime, int32_t eventType, std::string_view comment);
    // The first row from id on (every row for a negative id) whose write time lies between from and
    // to, both included.
    std::optional<SystemLogRow> FindInRange(int64_t id, time_t from, time_t to);
    std::optional<int32_t> NextId(int32_t id);
    // The write time of the first or the last row.
    std::optional<time_t> FirstTime();
    std::optional<time_t> LastTime();
    // Whether a row was deleted; nothing when the database failed. The id is compared as the
    // database compares a number with a text.
    std::optional<bool> Delete(int32_t id);
    std::optional<bool> DeleteByText(std::string_view id);

private:
    std::optional<time_t> EdgeTime(const char* order);

    CDaoDatabase* m_db;
    bool m_open = false;
};
