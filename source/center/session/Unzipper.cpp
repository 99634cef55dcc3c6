#include "source/center/session/Unzipper.h"

#include "source/center/common/AppUtil.h"
#include "source/center/session/FileTransferPaths.h"

#include <unzip.h>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// Entries are copied in pieces of this size.
constexpr size_t kChunk = 2048;
constexpr size_t kMaxEntryName = 1024;

unzFile Zip(void* handle) {
    return static_cast<unzFile>(handle);
}

struct Entry {
    std::string name; // with '/' between its parts
    bool folder = false;
    tm_unz date{};
};

// Reads the entry under the archive's cursor; false when its header cannot be read.
bool CurrentEntry(unzFile zip, Entry& entry) {
    unz_file_info64 info{};
    char name[kMaxEntryName + 1] = {};
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    if (info.size_filename > kMaxEntryName)
        return false;
    entry.name.assign(name, info.size_filename);
    for (char& c : entry.name)
        if (c == '\\')
            c = '/';
    entry.folder = !entry.name.empty() && entry.name.back() == '/';
    if (entry.folder)
        entry.name.pop_back();
    entry.date = info.tmu_date;
    return true;
}

// Walks every entry; false when an entry cannot be read or visit refuses it.
template <typename Visit> bool ForEachEntry(unzFile zip, Visit visit) {
    int r = unzGoToFirstFile(zip);
    while (r == UNZ_OK) {
        Entry entry;
        if (!CurrentEntry(zip, entry) || !visit(entry))
            return false;
        r = unzGoToNextFile(zip);
    }
    return r == UNZ_END_OF_LIST_OF_FILE;
}

void SetDate(const std::filesystem::path& path, const tm_unz& date) {
    std::tm tm{};
    tm.tm_sec = static_cast<int>(date.tm_sec);
    tm.tm_min = static_cast<int>(date.tm_min);
    tm.tm_hour = static_cast<int>(date.tm_hour);
    tm.tm_mday = static_cast<int>(date.tm_mday);
    tm.tm_mon = static_cast<int>(date.tm_mon);
    tm.tm_year = static_cast<int>(date.tm_year >= 1900 ? date.tm_year - 1900 : date.tm_year);
    tm.tm_isdst = -1;
    const time_t when = std::mktime(&tm);
    if (when == static_cast<time_t>(-1))
        return;
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

bool WriteAllTo(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

// Copies the current entry into path through a temporary file beside it.
bool ExtractCurrent(unzFile zip, const std::filesystem::path& path, const tm_unz& date) {
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return false;
    std::string temp = path.string() + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    bool ok = fd >= 0;
    char chunk[kChunk];
    while (ok) {
        const int n = unzReadCurrentFile(zip, chunk, sizeof chunk);
        if (n == 0)
            break;
        ok = n > 0 && WriteAllTo(fd, chunk, size_t(n));
    }
    // The entry's checksum is compared when it is closed.
    ok = unzCloseCurrentFile(zip) == UNZ_OK && ok;
    if (fd >= 0) {
        ok = ::fchmod(fd, 0644) == 0 && ok;
        ok = ::close(fd) == 0 && ok;
        if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
            ::unlink(temp.c_str());
            return false;
        }
    }
    if (ok)
        SetDate(path, date);
    return ok;
}

} // namespace

CUnzipper::CUnzipper(const char* archive) {
    if (archive)
        OpenZip(archive);
}

CUnzipper::~CUnzipper() {
    Close();
}

bool CUnzipper::OpenZip(const char* archive) {
    Close();
    if (!archive)
        return false;
    m_zip = unzOpen64(LocalFilePath(archive).c_str());
    return m_zip != nullptr;
}

void CUnzipper::Close() {
    if (m_zip)
        unzClose(Zip(m_zip));
    m_zip = nullptr;
}

bool CUnzipper::UnzipTo(const char* folder, int) {
    if (!m_zip || !folder)
        return false;
    unzFile zip = Zip(m_zip);
    // Every name is checked before anything is written, so a hostile archive leaves no trace.
    if (!ForEachEntry(zip, [](const Entry& entry) { return IsSafeRelativeName(entry.name); }))
        return false;
    std::error_code ec;
    const std::filesystem::path target = LocalFilePath(folder);
    std::filesystem::create_directories(target, ec);
    if (!std::filesystem::is_directory(target, ec))
        return false;
    return ForEachEntry(zip, [&](const Entry& entry) {
        const std::filesystem::path path = target / std::filesystem::path(entry.name);
        std::error_code made;
        if (entry.folder) {
            std::filesystem::create_directories(path, made);
            return std::filesystem::is_directory(path, made);
        }
        std::filesystem::create_directories(path.parent_path(), made);
        return ExtractCurrent(zip, path, entry.date);
    });
}
