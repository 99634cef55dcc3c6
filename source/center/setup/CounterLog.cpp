/*
 * Appends fixed-size people-counter entries to binary files and reads them back by their distance
 * from the end. Both log classes fill a member entry, pick a path and leave the file work to
 * CCounterFile; one uses a single file, the other a file per local date. A viewer takes the entry
 * count, turns it into a page with CounterPageOf, and passes that page's back and count to
 * ReadLast.
 */
#include "CounterLog.h"

#include "platform/base/Clock.h"
#include "platform/base/DriveMap.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

// With 65 entries there are (65 + 29) / 30 = 3 pages. Page 0 has back 30 and count 30, page 1 has
// back 60 and count 30, and page 2 has back 65 and count 5, so the short page is the oldest one. A
// page number outside the range is moved to the nearest page.
CounterPage CounterPageOf(int n, int p) {
    CounterPage page;
    if (n <= 0)
        return page;
    page.pages = (n + kCounterPageEntries - 1) / kCounterPageEntries;
    p = std::clamp(p, 0, page.pages - 1);
    if (p < page.pages - 1) {
        page.back = (p + 1) * kCounterPageEntries;
        page.count = kCounterPageEntries;
    } else {
        page.back = n;
        page.count = n - (page.pages - 1) * kCounterPageEntries;
    }
    return page;
}

int CCounterFile::AppendEntry(const std::filesystem::path& path, const void* entry, size_t size) {
    FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr)
        return 0;
    bool ok;
    {
        std::lock_guard lock(m_lock);
        ok = std::fwrite(entry, 1, size, file) == size;
    }
    // fclose stands first so that the file is closed even after a failed write. Its result counts
    // too, because buffered data may reach the disk only now.
    ok = std::fclose(file) == 0 && ok;
    return ok ? 1 : 0;
}

int CCounterFile::CountEntries(const std::filesystem::path& path, size_t size) {
    std::error_code error;
    const auto length = std::filesystem::file_size(path, error);
    // A file ending in a partial entry counts as empty as a whole, not as the entries before the
    // damage.
    if (error || length % size != 0)
        return 0;
    return static_cast<int>(std::min<uintmax_t>(length / size, INT32_MAX));
}

// The buffer must have room for count entries of size bytes. They arrive in file order, oldest
// first, even though the start is measured from the end.
int CCounterFile::ReadEntries(const std::filesystem::path& path, void* buffer, size_t size, int back,
                              int count) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return 0;
    int read = 0;
    {
        std::lock_guard lock(m_lock);
        // Only whole entries inside the file: a back or count beyond it is cut to what is there.
        if (std::fseek(file, 0, SEEK_END) == 0) {
            const long length = std::ftell(file);
            // The division drops a partial entry at the end, so back is counted from the last
            // whole one. With 10 whole entries, back 40 and count 30, from becomes 0 and n becomes
            // 10.
            const long whole = length > 0 ? length / static_cast<long>(size) : 0;
            const long from = whole - std::clamp<long>(back, 0, whole);
            const long n = std::clamp<long>(count, 0, whole - from);
            if (n > 0 && std::fseek(file, from * static_cast<long>(size), SEEK_SET) == 0)
                read = static_cast<int>(std::fread(buffer, size, static_cast<size_t>(n), file));
        }
    }
    std::fclose(file);
    return read;
}

namespace {

// Clears the whole field so no bytes of an earlier, longer name reach the file, and cuts the name
// to N - 1 characters to keep a terminator.
template <size_t N> void CopyName(char (&field)[N], std::string_view name) {
    std::memset(field, 0, N);
    std::memcpy(field, name.data(), std::min(name.size(), N - 1));
}

SYSTEMTIME LocalNow() {
    const auto now = plat::Now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    SYSTEMTIME st{};
    st.wYear = static_cast<uint16_t>(tm.tm_year + 1900);
    st.wMonth = static_cast<uint16_t>(tm.tm_mon + 1);
    st.wDayOfWeek = static_cast<uint16_t>(tm.tm_wday);
    st.wDay = static_cast<uint16_t>(tm.tm_mday);
    st.wHour = static_cast<uint16_t>(tm.tm_hour);
    st.wMinute = static_cast<uint16_t>(tm.tm_min);
    st.wSecond = static_cast<uint16_t>(tm.tm_sec);
    // The remainder is negative for a clock before 1970, which would wrap in the unsigned field.
    st.wMilliseconds = static_cast<uint16_t>(ms < 0 ? 0 : ms);
    return st;
}

} // namespace

// The filled entry stays in m_entry, so Entry shows it and a further Append would write it again.
int CCounterLog::Add(std::string_view name, int camera, int total) {
    CopyName(m_entry.name, name);
    m_entry.time = static_cast<uint32_t>(std::chrono::system_clock::to_time_t(plat::Now()));
    m_entry.total = total;
    m_entry.camera = camera;
    Append();
    return 1;
}

int CCounterLog::Append() {
    return m_file.AppendEntry(plat::ToLocalPath(kPath), &m_entry, sizeof m_entry);
}

int CCounterLog::GetCount() {
    return m_file.CountEntries(plat::ToLocalPath(kPath), sizeof(COUNTERINFO));
}

int CCounterLog::ReadLast(COUNTERINFO* buffer, int back, int count) {
    return m_file.ReadEntries(plat::ToLocalPath(kPath), buffer, sizeof(COUNTERINFO), back, count);
}

// The remainders keep the date at exactly eight digits, whatever the fields hold.
std::filesystem::path CCounterLog2::DayFile(const SYSTEMTIME& day) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%04u%02u%02u.dat", kFolder, day.wYear % 10000u, day.wMonth % 100u,
                  day.wDay % 100u);
    return plat::ToLocalPath(name);
}

int CCounterLog2::Add(std::string_view name, int camera, int total) {
    CopyName(m_entry.name, name);
    m_entry.local = LocalNow();
    m_entry.total = total;
    m_entry.camera = camera;
    Append();
    return 1;
}

int CCounterLog2::Append() {
    // The file is chosen from the time stored in the entry, not from a new clock reading, so an
    // entry made just before midnight lands in the file of its own date.
    return m_file.AppendEntry(DayFile(m_entry.local), &m_entry, sizeof m_entry);
}

int CCounterLog2::GetCount(const SYSTEMTIME& day) {
    return m_file.CountEntries(DayFile(day), sizeof(COUNTERINFO2));
}

int CCounterLog2::ReadLast(COUNTERINFO2* buffer, int back, const SYSTEMTIME& day, int count) {
    return m_file.ReadEntries(DayFile(day), buffer, sizeof(COUNTERINFO2), back, count);
}

bool CCounterLog2::CreateFolders() {
    std::error_code error;
    // create_directory makes one level only, so the parent comes first. Errors are left to the
    // final test, which also accepts folders that were already there.
    std::filesystem::create_directory(plat::ToLocalPath("d:\\data"), error);
    std::filesystem::create_directory(plat::ToLocalPath("d:\\data\\counter"), error);
    return std::filesystem::is_directory(plat::ToLocalPath("d:\\data\\counter"));
}
