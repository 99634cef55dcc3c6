#include "source/center/session/Unzipper.h"

#include "platform/base/FileLookup.h"
#include "platform/base/StationRoot.h"
#include "source/center/common/AppUtil.h"
#include "source/center/session/FileTransferPaths.h"

#include <unzip.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// Entries are copied in pieces of this size.
constexpr size_t kChunk = 2048;
constexpr size_t kMaxEntryName = 1024;
// The folder bit of an entry's external attributes.
constexpr uint32_t kFolderAttribute = 0x10;

unzFile Zip(void* handle) {
    return static_cast<unzFile>(handle);
}

struct Entry {
    std::string name; // with '/' between its parts
    bool folder = false;
    uint64_t size = 0; // uncompressed, as the archive declares it
    tm_unz date{};
};

// Reads the entry under the archive's cursor; false when its header cannot be read.
bool CurrentEntry(unzFile zip, Entry& entry, unz_file_info64* infoOut = nullptr,
                  std::string* comment = nullptr) {
    unz_file_info64 info{};
    char name[kMaxEntryName + 1] = {};
    char note[256] = {};
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name - 1, nullptr, 0, note, sizeof note - 1) !=
        UNZ_OK)
        return false;
    if (info.size_filename > kMaxEntryName)
        return false;
    entry.name.assign(name, info.size_filename);
    for (char& c : entry.name)
        if (c == '\\')
            c = '/';
    entry.folder = (!entry.name.empty() && entry.name.back() == '/') || (info.external_fa & kFolderAttribute);
    while (!entry.name.empty() && entry.name.back() == '/')
        entry.name.pop_back();
    entry.date = info.tmu_date;
    entry.size = info.uncompressed_size;
    if (infoOut)
        *infoOut = info;
    if (comment)
        comment->assign(note, std::min<size_t>(info.size_file_comment, sizeof note - 1));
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

// The file name alone of an entry name.
std::string_view BaseName(std::string_view name) {
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

bool EndsWithNoCase(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && plat::EqualsNoCase(text.substr(text.size() - tail.size()), tail);
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] == '\\' ? '/' : a[i], y = b[i] == '\\' ? '/' : b[i];
        if (!plat::EqualsNoCase(std::string_view(&x, 1), std::string_view(&y, 1)))
            return false;
    }
    return true;
}

// The entry's DOS date and time, read as local time, become the file's times.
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

// Where an unpack notes its staging folder while it runs: one record per unpack, locked by the
// process that unpacks, so that the next start finds what a killed one left.
std::filesystem::path RecordFolder() {
    return plat::StationRoot() / kUnpackRecordFolder;
}

// A staging folder's name: this prefix and the record's own six characters.
constexpr std::string_view kStagingPrefix = ".unpack-";
// The file in a staging folder that lists, while a commit puts the files in place, where each
// staged file goes and which folders the unpack made: entries of a kind letter and a path, each
// ended by a zero byte; the files' destinations ('F') in the order of the staged files' numbers,
// the folders ('D') outermost first. It exists from before the first rename until the last has
// been made, so a start that finds it knows that a commit was cut short and can take back what it
// had done.
constexpr std::string_view kCommitJournal = "commit";
constexpr char kJournalFile = 'F';
constexpr char kJournalFolder = 'D';
// What a staged file is renamed to while the file it replaces is set aside: its name and this.
constexpr std::string_view kAsideSuffix = ".old";

std::atomic<UnpackCommitHook> g_commitHook{nullptr};
std::atomic<UnpackFlushHook> g_flushHook{nullptr};

// Flushes what was written to fd (a file, or a folder's entries) to the disk.
bool Flush(int fd, const std::filesystem::path& path) {
    if (::fsync(fd) != 0)
        return false;
    if (const UnpackFlushHook hook = g_flushHook.load())
        hook(path.c_str());
    return true;
}

// Flushes a folder's entries, so that the files made or renamed in it stay after a power cut. A
// file system that cannot flush a folder has done what it can already.
bool FlushFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool flushed = Flush(fd, folder) || errno == EINVAL || errno == ENOTSUP;
    ::close(fd);
    return flushed;
}

std::filesystem::path AsideOf(const std::filesystem::path& temp) {
    return temp.string() + std::string(kAsideSuffix);
}

bool Exists(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Takes back the renames of a commit that was cut short, as the commit itself does when a rename
// fails: every destination gets back the file it held before (set aside as "<n>.old"), and a file
// that replaced nothing goes. What a staged file's two names tell: its temporary name still there
// and nothing set aside, the commit had not reached it; something set aside, that is the old file,
// whether the new one was put in place yet or not; neither, the new file stands where none was.
// Then the folders the unpack made go when they are empty again. A path outside the staging
// folder's own folder is not touched, whatever the list says.
void UndoCutCommit(const std::filesystem::path& staging) {
    const int fd = ::open((staging / kCommitJournal).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return;
    std::string text;
    char piece[4096];
    for (ssize_t n; (n = ::read(fd, piece, sizeof piece)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        text.append(piece, size_t(n));
    }
    ::close(fd);
    const std::filesystem::path target = staging.parent_path().lexically_normal();
    const auto inTarget = [&](const std::filesystem::path& path) {
        return path.is_absolute() && path != target && plat::IsWithin(path, target) &&
               !plat::IsWithin(path, staging.lexically_normal());
    };
    std::vector<std::filesystem::path> files, folders;
    // Only whole entries count: a list cut short while it was written comes before any rename.
    for (size_t at = 0, end; (end = text.find('\0', at)) != std::string::npos; at = end + 1) {
        if (end == at)
            continue;
        std::filesystem::path path =
            std::filesystem::path(text.substr(at + 1, end - at - 1)).lexically_normal();
        if (text[at] == kJournalFile)
            files.push_back(std::move(path));
        else if (text[at] == kJournalFolder)
            folders.push_back(std::move(path));
    }
    for (size_t i = files.size(); i-- > 0;) {
        if (!inTarget(files[i]))
            continue;
        const std::filesystem::path temp = staging / std::to_string(i);
        const std::filesystem::path aside = AsideOf(temp);
        if (Exists(aside))
            ::rename(aside.c_str(), files[i].c_str());
        else if (!Exists(temp))
            ::unlink(files[i].c_str());
    }
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        if (inTarget(*it))
            ::rmdir(it->c_str()); // only when empty: nothing of anyone else goes
}

// The record of one running unpack: a file named at random in the record folder that holds the
// staging folder's path, locked while the unpack runs.
class UnpackRecord {
public:
    UnpackRecord() = default;
    UnpackRecord(const UnpackRecord&) = delete;
    UnpackRecord& operator=(const UnpackRecord&) = delete;
    ~UnpackRecord() { Close(); }

    // Makes the record and answers the staging folder it names below target (not made yet).
    bool Open(const std::filesystem::path& target, std::filesystem::path& staging) {
        std::error_code ec;
        std::filesystem::create_directories(RecordFolder(), ec);
        std::string name = (RecordFolder() / "XXXXXX").string();
        m_fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (m_fd < 0)
            return false;
        m_path = name;
        staging = target / (std::string(kStagingPrefix) + m_path.filename().string());
        const std::string text = staging.string();
        return ::flock(m_fd, LOCK_EX) == 0 && WriteAllTo(m_fd, text.data(), text.size());
    }

    // The record on the disk, with its name in the record folder: the next start finds the
    // staging folder through it.
    bool FlushToDisk() const { return m_fd >= 0 && Flush(m_fd, m_path) && FlushFolder(RecordFolder()); }

    void Close() {
        if (m_fd < 0)
            return;
        ::unlink(m_path.c_str());
        ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
    std::filesystem::path m_path;
};

// What one extraction has made so far: the folders it created (outermost first) and each file
// complete under a temporary name in a staging folder of its own inside the target. Commit puts
// them all in place or none; Discard removes everything, so that an extraction that fails part
// way leaves nothing behind.
class Staging {
public:
    explicit Staging(std::filesystem::path target) : m_target(std::move(target)) {}
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;
    ~Staging() { Discard(); }

    // A folder that exists or could be made; a path that is something else fails.
    bool MakeFolder(const std::filesystem::path& folder) {
        std::error_code ec;
        std::vector<std::filesystem::path> missing;
        for (std::filesystem::path p = folder; !p.empty() && !std::filesystem::exists(p, ec);
             p = p.parent_path()) {
            missing.push_back(p);
            if (p == p.parent_path())
                break;
        }
        std::filesystem::create_directories(folder, ec);
        for (auto it = missing.rbegin(); it != missing.rend(); ++it)
            if (std::filesystem::is_directory(*it, ec))
                m_folders.push_back(*it);
        return std::filesystem::is_directory(folder, ec);
    }

    // Copies the current entry, which declares size bytes, to a temporary file in the staging
    // folder. More or fewer bytes than declared fail, so the bound checked on the declared sizes
    // holds.
    bool Extract(unzFile zip, const std::filesystem::path& path, uint64_t size, const tm_unz& date) {
        if (m_staging.empty() && !OpenStaging())
            return false;
        if (unzOpenCurrentFile(zip) != UNZ_OK)
            return false;
        const std::filesystem::path temp = m_staging / std::to_string(m_files.size());
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        bool ok = fd >= 0;
        if (ok)
            m_files.push_back({temp, path, {}, date});
        uint64_t written = 0;
        char chunk[kChunk];
        while (ok) {
            const int n = unzReadCurrentFile(zip, chunk, sizeof chunk);
            if (n == 0)
                break;
            written += n > 0 ? uint64_t(n) : 0;
            ok = n > 0 && written <= size && WriteAllTo(fd, chunk, size_t(n));
        }
        // An entry that ends short of its size is cut; the checksum, compared when the entry is
        // closed, is only checked on a whole one.
        ok = unzCloseCurrentFile(zip) == UNZ_OK && ok && written == size;
        if (fd >= 0) {
            // On the disk before a rename puts it in the place of the file it replaces.
            ok = ok && ::fchmod(fd, 0644) == 0 && Flush(fd, temp);
            ok = ::close(fd) == 0 && ok;
        }
        return ok;
    }

    // Every file into its place, with the entry's date, or none: a file a rename would replace is
    // first moved aside into the staging folder, and when a later rename fails each file already
    // placed is taken back and what it replaced returns. A folder is never replaced by a file.
    //
    // A commit cut short by the end of the process is taken back at the next start: the list of
    // destinations is written before the first rename and removed after the last, and
    // RemoveUnpackLeftovers undoes what a staging folder with that list shows was done. So that
    // the names alone tell how far each file got, a file taken back here returns to its
    // temporary name before what it replaced returns.
    bool Commit() {
        if (!m_files.empty() && !WriteJournal()) {
            Discard();
            return false;
        }
        size_t placed = 0;
        for (; placed < m_files.size(); ++placed) {
            File& file = m_files[placed];
            struct stat st {};
            if (::lstat(file.path.c_str(), &st) == 0) {
                if (S_ISDIR(st.st_mode))
                    break;
                const std::filesystem::path aside = AsideOf(file.temp);
                if (::rename(file.path.c_str(), aside.c_str()) != 0)
                    break;
                file.aside = aside;
            }
            if (const UnpackCommitHook hook = g_commitHook.load())
                hook(placed);
            if (::rename(file.temp.c_str(), file.path.c_str()) != 0) {
                if (!file.aside.empty() && ::rename(file.aside.c_str(), file.path.c_str()) == 0)
                    file.aside.clear();
                break;
            }
        }
        if (placed < m_files.size()) {
            for (size_t i = placed; i-- > 0;) {
                const File& file = m_files[i];
                if (::rename(file.path.c_str(), file.temp.c_str()) != 0)
                    ::unlink(file.path.c_str());
                if (!file.aside.empty())
                    ::rename(file.aside.c_str(), file.path.c_str());
            }
            Discard();
            return false;
        }
        // Every file is in place: from here on a cut leaves the new files, and only the staging
        // folder with the old ones is left to remove.
        ::unlink((m_staging / kCommitJournal).c_str());
        for (const File& file : m_files)
            SetDate(file.path, file.date);
        // The folders now hold the files; only the staging folder and what was set aside go.
        m_folders.clear();
        Discard();
        return true;
    }

    void Discard() {
        m_files.clear();
        std::error_code ec;
        if (!m_staging.empty())
            std::filesystem::remove_all(m_staging, ec);
        m_staging.clear();
        m_record.Close();
        for (auto it = m_folders.rbegin(); it != m_folders.rend(); ++it)
            std::filesystem::remove(*it, ec); // only when empty: nothing of anyone else goes
        m_folders.clear();
    }

private:
    // The list of destinations and made folders, written whole and flushed to the disk with what
    // leads a start to it (the staging folder's name in the target, the record), all before the
    // first rename: a power cut in the middle of the renames then leaves a list to take them back
    // by, not renames without one.
    bool WriteJournal() const {
        std::string text;
        for (const File& file : m_files) {
            text += kJournalFile;
            text += file.path.string();
            text += '\0';
        }
        for (const std::filesystem::path& folder : m_folders) {
            text += kJournalFolder;
            text += folder.string();
            text += '\0';
        }
        const std::filesystem::path journal = m_staging / kCommitJournal;
        const int fd = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const bool written = WriteAllTo(fd, text.data(), text.size()) && Flush(fd, journal);
        return ::close(fd) == 0 && written && FlushFolder(m_staging) && FlushFolder(m_target) &&
               m_record.FlushToDisk();
    }

    // The staging folder, once its record names it.
    bool OpenStaging() {
        std::filesystem::path staging;
        if (!m_record.Open(m_target, staging) || ::mkdir(staging.c_str(), 0700) != 0) {
            m_record.Close();
            return false;
        }
        m_staging = staging;
        return true;
    }

    struct File {
        std::filesystem::path temp;
        std::filesystem::path path;
        std::filesystem::path aside; // what the file replaced, while the commit may still fail
        tm_unz date;
    };
    std::filesystem::path m_target;
    std::filesystem::path m_staging;
    UnpackRecord m_record;
    std::vector<std::filesystem::path> m_folders;
    std::vector<File> m_files;
};

// Stages one entry below target: a folder entry makes its folder (nothing with ignorePath), a
// file lands at its name, or at its file name alone with ignorePath. The name was checked.
bool StageEntry(unzFile zip, const Entry& entry, const std::filesystem::path& target, bool ignorePath,
                Staging& staging) {
    if (entry.folder)
        return ignorePath || staging.MakeFolder(target / std::filesystem::path(entry.name));
    const std::filesystem::path path =
        target / std::filesystem::path(ignorePath ? std::string(BaseName(entry.name)) : entry.name);
    return staging.MakeFolder(path.parent_path()) && staging.Extract(zip, path, entry.size, entry.date);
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
    if (!archive || !*archive)
        return false;
    m_zip = unzOpen64(LocalFilePath(archive).c_str());
    if (!m_zip)
        return false;
    // The default output folder: the archive's path without its extension.
    std::string folder(archive);
    const size_t dot = folder.find_last_of('.');
    const size_t slash = folder.find_last_of("\\/");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        folder.resize(dot);
    m_outputFolder = folder.substr(0, 260);
    return true;
}

bool CUnzipper::Close() {
    bool ok = true;
    if (m_zip) {
        unzCloseCurrentFile(Zip(m_zip));
        ok = unzClose(Zip(m_zip)) == UNZ_OK;
    }
    m_zip = nullptr;
    m_outputFolder.clear();
    return ok;
}

bool CUnzipper::SetOutputFolder(const char* folder) {
    if (!folder || !*folder)
        return false;
    const std::filesystem::path local = LocalFilePath(folder);
    std::error_code ec;
    if (std::filesystem::exists(local, ec) && !std::filesystem::is_directory(local, ec))
        return false;
    std::filesystem::create_directories(local, ec);
    if (!std::filesystem::is_directory(local, ec))
        return false;
    m_outputFolder = folder;
    return true;
}

int CUnzipper::GetFileCount() const {
    if (!m_zip)
        return 0;
    unz_global_info64 info{};
    if (unzGetGlobalInfo64(Zip(m_zip), &info) != UNZ_OK)
        return 0;
    return static_cast<int>(std::min<ZPOS64_T>(info.number_entry, 0x7FFFFFFF));
}

bool CUnzipper::GotoFirstFile(const char* extension) {
    if (!m_zip || unzGoToFirstFile(Zip(m_zip)) != UNZ_OK)
        return false;
    if (!extension || !*extension)
        return true;
    Entry entry;
    if (CurrentEntry(Zip(m_zip), entry)) {
        std::string tail = extension[0] == '.' ? extension : std::string(".") + extension;
        if (EndsWithNoCase(entry.name, tail))
            return true;
    }
    return GotoNextFile(extension);
}

bool CUnzipper::GotoNextFile(const char* extension) {
    if (!m_zip)
        return false;
    const std::string tail = !extension || !*extension
                                 ? std::string()
                                 : (extension[0] == '.' ? extension : std::string(".") + extension);
    while (unzGoToNextFile(Zip(m_zip)) == UNZ_OK) {
        Entry entry;
        if (tail.empty())
            return true;
        if (CurrentEntry(Zip(m_zip), entry) && EndsWithNoCase(entry.name, tail))
            return true;
    }
    return false;
}

bool CUnzipper::GotoFile(int index) {
    if (!m_zip || index < 0 || index >= GetFileCount() || unzGoToFirstFile(Zip(m_zip)) != UNZ_OK)
        return false;
    for (int i = 0; i < index; ++i)
        if (unzGoToNextFile(Zip(m_zip)) != UNZ_OK)
            return false;
    return true;
}

bool CUnzipper::GotoFile(const char* name, bool ignorePath) {
    if (!m_zip || !name || !*name)
        return false;
    const std::string_view wanted(name);
    int r = unzGoToFirstFile(Zip(m_zip));
    // With ignorePath an exact name still wins over a file name that matches only alone.
    int loose = -1;
    for (int i = 0; r == UNZ_OK; ++i, r = unzGoToNextFile(Zip(m_zip))) {
        Entry entry;
        if (!CurrentEntry(Zip(m_zip), entry))
            return false;
        if (SameName(entry.name, wanted))
            return true;
        if (ignorePath && loose < 0 && SameName(BaseName(entry.name), BaseName(wanted)))
            loose = i;
    }
    return loose >= 0 && GotoFile(loose);
}

bool CUnzipper::GetFileInfo(UZ_FILEINFO& out) const {
    std::memset(&out, 0, sizeof out);
    if (!m_zip)
        return false;
    Entry entry;
    unz_file_info64 info{};
    std::string comment;
    if (!CurrentEntry(Zip(m_zip), entry, &info, &comment))
        return false;
    std::string name = entry.name;
    std::replace(name.begin(), name.end(), '/', '\\');
    std::strncpy(out.szFileName, name.c_str(), sizeof out.szFileName - 1);
    std::strncpy(out.szComment, comment.c_str(), sizeof out.szComment - 1);
    out.dwVersion = static_cast<uint32_t>(info.version);
    out.dwVersionNeeded = static_cast<uint32_t>(info.version_needed);
    out.dwFlags = static_cast<uint32_t>(info.flag);
    out.dwCompressionMethod = static_cast<uint32_t>(info.compression_method);
    out.dwDosDate = static_cast<uint32_t>(info.dosDate);
    out.dwCRC = static_cast<uint32_t>(info.crc);
    out.dwCompressedSize = info.compressed_size;
    out.dwUncompressedSize = info.uncompressed_size;
    out.dwInternalAttrib = static_cast<uint32_t>(info.internal_fa);
    out.dwExternalAttrib = static_cast<uint32_t>(info.external_fa);
    out.bFolder = entry.folder;
    return true;
}

bool CUnzipper::UnzipFile(const char* folder, bool ignorePath) {
    if (!m_zip)
        return false;
    const std::string target = folder && *folder ? std::string(folder) : m_outputFolder;
    Entry entry;
    if (target.empty() || !CurrentEntry(Zip(m_zip), entry) || !IsSafeRelativeName(entry.name) ||
        entry.size > kMaxUnzipBytes)
        return false;
    const std::filesystem::path local = LocalFilePath(target);
    Staging staging(local);
    return staging.MakeFolder(local) && StageEntry(Zip(m_zip), entry, local, ignorePath, staging) &&
           staging.Commit();
}

bool CUnzipper::UnzipTo(const char* folder, bool ignorePath) {
    if (!m_zip || !folder || !*folder || GetFileCount() == 0)
        return false;
    unzFile zip = Zip(m_zip);
    // Every name and the sizes and count of the entries are checked before anything is written,
    // so a hostile archive leaves no trace.
    size_t entries = 0;
    uint64_t total = 0;
    const bool acceptable = ForEachEntry(zip, [&](const Entry& entry) {
        total += entry.folder ? 0 : std::min<uint64_t>(entry.size, kMaxUnzipBytes + 1);
        return IsSafeRelativeName(entry.name) && ++entries <= kMaxUnzipEntries && total <= kMaxUnzipBytes;
    });
    if (!acceptable)
        return false;
    // Then every entry is staged, and only a whole archive is put in place.
    const std::filesystem::path target = LocalFilePath(folder);
    Staging staging(target);
    return staging.MakeFolder(target) &&
           ForEachEntry(
               zip,
               [&](const Entry& entry) { return StageEntry(zip, entry, target, ignorePath, staging); }) &&
           staging.Commit();
}

bool CUnzipper::Unzip(bool ignorePath) {
    return !m_outputFolder.empty() && UnzipTo(m_outputFolder.c_str(), ignorePath);
}

bool UnzipArchive(const char* archive, const char* folder, bool ignorePath) {
    CUnzipper unzipper(archive);
    const bool ok = unzipper.UnzipTo(folder, ignorePath);
    unzipper.Close();
    return ok;
}

UnpackCommitHook SetUnpackCommitHookForTests(UnpackCommitHook hook) {
    return g_commitHook.exchange(hook);
}

UnpackFlushHook SetUnpackFlushHookForTests(UnpackFlushHook hook) {
    return g_flushHook.exchange(hook);
}

void RemoveUnpackLeftovers() {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(RecordFolder(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // A record still locked is an unpack that runs now, in another copy of the program.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        char text[4096];
        const ssize_t n = ::read(fd, text, sizeof text);
        const std::filesystem::path staging(std::string(text, n > 0 ? size_t(n) : 0));
        // Only a staging folder of an unpack is removed, whatever the record says, and only after
        // a commit it shows cut short has been taken back.
        std::error_code removed;
        if (staging.is_absolute() && staging.filename().string().starts_with(kStagingPrefix)) {
            UndoCutCommit(staging);
            std::filesystem::remove_all(staging, removed);
        }
        ::unlink(it->path().c_str());
        ::close(fd);
    }
}
