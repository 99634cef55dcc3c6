// The people-counter logs of the station: the older single log c:\counterinfo.dat of COUNTERINFO
// entries and the daily logs d:\DATA\COUNTER\YYYYMMDD.dat of COUNTERINFO2 entries, both appended
// whole and read back from the end, and the paging of their viewer (30 entries a page, newest
// first).
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#pragma pack(push, 1)
struct COUNTERINFO {
    char name[32]; // gate name, NUL-terminated
    uint32_t time; // seconds since 1970 (UTC)
    int32_t total;
    int32_t camera; // 0..15
};
struct COUNTERINFO2 {
    char name[30];    // gate name, NUL-terminated
    SYSTEMTIME local; // local time of the entry
    uint8_t reserved[2];
    int32_t total;
    int32_t camera;
};
#pragma pack(pop)

static_assert(sizeof(COUNTERINFO) == 44);
static_assert(offsetof(COUNTERINFO, time) == 32);
static_assert(offsetof(COUNTERINFO, total) == 36);
static_assert(offsetof(COUNTERINFO, camera) == 40);
static_assert(sizeof(COUNTERINFO2) == 56);
static_assert(offsetof(COUNTERINFO2, local) == 30);
static_assert(offsetof(COUNTERINFO2, reserved) == 46);
static_assert(offsetof(COUNTERINFO2, total) == 48);
static_assert(offsetof(COUNTERINFO2, camera) == 52);

// One page of a log in the viewer: which entries to read, counted from the end of the file.
struct CounterPage {
    int pages = 0; // 0 when the log is empty
    int back = 0;  // entries before the end where the page starts
    int count = 0; // entries on the page
};
constexpr int kCounterPageEntries = 30;
// Page p (from 0, newest first) of a log of n entries.
CounterPage CounterPageOf(int n, int p);

// Appends whole entries to a file and reads whole entries back; one lock per log object.
class CCounterFile {
public:
    // 1 when the entry was written at the end of the file, else 0.
    int AppendEntry(const std::filesystem::path& path, const void* entry, size_t size);
    // Entries in the file: 0 when it is missing or its length is not a multiple of size.
    int CountEntries(const std::filesystem::path& path, size_t size);
    // Reads up to count entries starting back entries before the end, only whole entries inside
    // the file; returns the number read.
    int ReadEntries(const std::filesystem::path& path, void* buffer, size_t size, int back, int count);

private:
    std::mutex m_lock;
};

class CCounterLog {
public:
    static constexpr const char* kPath = "c:\\counterinfo.dat";
    virtual ~CCounterLog() = default;

    int Add(std::string_view name, int camera, int total);
    int Append();
    int GetCount();
    int ReadLast(COUNTERINFO* buffer, int back, int count);
    const COUNTERINFO& Entry() const { return m_entry; }

private:
    COUNTERINFO m_entry{};
    CCounterFile m_file;
};

class CCounterLog2 {
public:
    static constexpr const char* kFolder = "d:\\DATA\\COUNTER\\";
    virtual ~CCounterLog2() = default;

    int Add(std::string_view name, int camera, int total);
    // Appends to the file of the entry's local date.
    int Append();
    int GetCount(const SYSTEMTIME& day);
    int ReadLast(COUNTERINFO2* buffer, int back, const SYSTEMTIME& day, int count);
    // Makes d:\data and d:\data\counter; existing folders are no error.
    bool CreateFolders();
    const COUNTERINFO2& Entry() const { return m_entry; }
    // The daily file of a date: d:\DATA\COUNTER\YYYYMMDD.dat, as a local path.
    static std::filesystem::path DayFile(const SYSTEMTIME& day);

private:
    COUNTERINFO2 m_entry{};
    CCounterFile m_file;
};
