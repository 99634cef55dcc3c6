// The settings store's files and locks; the text form is in SettingsFormat.h.
//
// Every change takes the lock file <root>/settings.lock exclusively (flock), reads the files
// again, applies the change, writes a temporary file beside the store, flushes it, renames it over
// the store and flushes the folder: another process sees the old store or the new one, never a
// part, and a crash leaves one of the two. Reads take the lock shared, so the main and volatile
// files are seen as one state. A damaged or unreadable store is never overwritten: reads answer
// kRegIoError and changes are refused until someone repairs the file, so nothing stored is lost.
// Why is told once; a file that does not parse is not read again until it changes.
//
// The parsed tree is cached with the identity of the files it came from, and the cache keeps those
// files open: an inode that is still open cannot be reused by the next rewrite, so an unchanged
// (device, inode, size, times) really is the file already read, even when two rewrites of equal
// size land within one tick of the file system's clock.
#include "platform/base/Settings.h"

#include "platform/base/ByteOrder.h"
#include "platform/base/FileKind.h"
#include "platform/base/FileLookup.h"
#include "platform/base/FileWrite.h"
#include "platform/base/Notice.h"
#include "platform/base/NoticeTextIds.h"
#include "platform/base/SettingsFormat.h"
#include "platform/base/StationRoot.h"
#include "platform/base/UiWaitCheck.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace plat {
namespace {

using namespace settings_detail;

constexpr const char* kStoreFileName = "settings.reg";
constexpr const char* kLockFileName = "settings.lock";
constexpr const char* kTempSuffix = ".tmp";
// Anything larger is not a store we wrote: its largest value (64 MiB, written as 128 MiB of hex)
// and room for every other key. Reading a larger file would take minutes and as much memory.
constexpr off_t kMaxStoreFileBytes = off_t{2 * kMaxValueBytes + (16u << 20)};

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { Reset(); }
    Fd(Fd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            Reset();
            m_fd = other.m_fd;
            other.m_fd = -1;
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    void Reset() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// What a store file was when it was read; the open descriptor pins its inode (see above).
struct FileIdentity {
    bool present = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};
    Fd held;

    void From(const struct stat& st) {
        present = true;
        dev = st.st_dev;
        ino = st.st_ino;
        size = st.st_size;
        mtime = st.st_mtim;
        ctime = st.st_ctim;
    }
    bool Matches(const struct stat* st) const {
        if (!st)
            return !present;
        return present && dev == st->st_dev && ino == st->st_ino && size == st->st_size &&
               mtime.tv_sec == st->st_mtim.tv_sec && mtime.tv_nsec == st->st_mtim.tv_nsec &&
               ctime.tv_sec == st->st_ctim.tv_sec && ctime.tv_nsec == st->st_ctim.tv_nsec;
    }
};

struct StorePaths {
    std::string root;
    std::string main;
    std::string lock;
    std::string volatileFolder;
    std::string volatileFile; // empty when no safe runtime folder can be named
};

// Which file of the store did not parse, when the last read of the store failed on one.
enum class Damaged { kNone, kMain, kVolatile };

struct StoreCache {
    bool valid = false;
    // The file that did not parse at the last read: until it changes, the store answers its
    // failure without reading it again (a damaged file may be large, and every setting asks).
    Damaged damaged = Damaged::kNone;
    std::string main;
    std::string volatileFile;
    FileIdentity mainId;
    FileIdentity volatileId;
    RegTree tree;
};

// What a change touched, and in which order the files must be written: a change that removes
// volatile keys writes the volatile file first, one that adds a volatile key below new keys writes
// the main file first, so that a crash between the two never leaves a volatile key whose parent
// is missing from the main file visible later under a new key of the same name.
struct Changes {
    bool main = false;
    bool volatileFile = false;
    bool volatileFirst = false;
};

std::mutex g_storeLock;
StoreCache g_cache;
void (*g_writeHook)(const char*) = nullptr;

uint64_t Fnv1a(std::string_view text) {
    uint64_t hash = 14695981039346656037ull;
    for (char c : text) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string RuntimeFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        return runtime;
    return "/tmp/dizude-" + std::to_string(::geteuid());
}

StorePaths CurrentPaths() {
    StorePaths paths;
    const std::filesystem::path root = StationRoot();
    paths.root = root.string();
    paths.main = (root / kStoreFileName).string();
    paths.lock = (root / kLockFileName).string();
    paths.volatileFolder = RuntimeFolder();
    // The volatile file belongs to one station root and one user.
    std::error_code ec;
    std::string key = std::filesystem::absolute(root, ec).lexically_normal().string();
    while (key.size() > 1 && key.back() == '/')
        key.pop_back();
    char name[80];
    std::snprintf(name, sizeof name, "dizude-settings-%u-%016llx.reg", static_cast<unsigned>(::geteuid()),
                  static_cast<unsigned long long>(Fnv1a(key)));
    paths.volatileFile = paths.volatileFolder + "/" + name;
    return paths;
}

// The runtime folder may be a shared /tmp: the volatile file is used only in a folder that is
// ours alone.
bool RuntimeFolderIsPrivate(const std::string& folder) {
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

bool EnsureRuntimeFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    return RuntimeFolderIsPrivate(folder);
}

std::atomic<uint32_t> g_lockWaitMs{Settings::kLockWaitMs};

// Takes the lock file whole (LOCK_SH or LOCK_EX), waiting at most the lock limit for another
// holder; false when the holder kept it that long. flock has no time-out of its own, so a held
// lock is tried again after pauses that grow from 1 ms to kLockRetryMaxMs. A lock the file system
// cannot give at all is not waited for: the atomic renames still keep every file whole.
bool LockWhole(int fd, int operation) {
    constexpr int kLockRetryMaxMs = 20;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_lockWaitMs.load());
    bool reported = false;
    int pauseMs = 1;
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        if (!reported) {
            reported = true;
            ui_wait::BlockingWait(ui_wait::kSettingsLock);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        pauseMs = std::min(pauseMs * 2, kLockRetryMaxMs);
    }
}

// The last store file refused, told once until the store is read again: every read of a setting
// meets the same refusal, and a person needs to hear of it once.
NoticeText g_refusalTold;

// A refusal to tell once the store's lock is let go: the sink may itself read settings.
NoticeText g_refusalToTell;
std::atomic<bool> g_refusalNoted{false};

// Notes why a store file is not used (the caller holds g_storeLock).
void TellRefusal(NoticeText text) {
    if (text == g_refusalTold)
        return;
    g_refusalTold = text;
    g_refusalToTell = std::move(text);
    g_refusalNoted.store(true);
}

// Tells the refusal noted, if any; called without g_storeLock.
void TellNotedRefusal() {
    if (!g_refusalNoted.exchange(false))
        return;
    NoticeText text;
    {
        std::lock_guard guard(g_storeLock);
        std::swap(text, g_refusalToTell);
    }
    if (text.id != 0)
        Notify(NoticeKind::Error, text);
}

// Refuses what stands at path when it is not a regular file (told once): errno EINVAL. A socket
// or a folder cannot be opened as a file at all, so the open's own failure does not say why.
bool RefuseIfNoFile(const std::string& path, const struct stat& st) {
    if (S_ISREG(st.st_mode))
        return false;
    TellRefusal({notice_text::kSettingsFileIsNotAFile, {path, NoticeWordId{NotAFileKind(st.st_mode)}}});
    errno = EINVAL;
    return true;
}

// Opens a file of the store without waiting on it: a named pipe in its place would otherwise hold
// the open until something writes into the pipe, and the program would hang at its start. Anything
// but a regular file is refused (told once) and answers an invalid descriptor with errno EINVAL.
Fd OpenStoreFile(const std::string& path, int flags, struct stat& st) {
    Fd fd(::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0600));
    if (!fd.Valid()) {
        const int error = errno;
        const bool follow = (flags & O_NOFOLLOW) == 0;
        if (error != ENOENT && (follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) == 0 &&
            RefuseIfNoFile(path, st))
            return fd;
        errno = error;
        return fd;
    }
    if (::fstat(fd.Get(), &st) != 0)
        return Fd();
    if (RefuseIfNoFile(path, st))
        return Fd();
    // Reads and locks wait as usual from here on.
    const int status = ::fcntl(fd.Get(), F_GETFL);
    if (status >= 0)
        ::fcntl(fd.Get(), F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

// Missing; read whole; not begun as a store is (only its first line read); failed.
enum class ReadResult { Missing, Read, NotAStore, Failed };

// Reads into text[done, size) until the file ends; false on a read error.
bool ReadUpTo(int fd, std::string& text, size_t& done) {
    while (done < text.size()) {
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break; // shorter than it was a moment ago: only a hand edit in place does that
        done += static_cast<size_t>(n);
    }
    return true;
}

// Whether a store file's first bytes are its header line, as every store we write begins.
bool BeginsAsStore(std::string_view head) {
    if (!head.starts_with(kHeaderLine))
        return false;
    head.remove_prefix(kHeaderLine.size());
    return head.empty() || head.front() == '\n' || head.front() == '\r';
}

// Reads a whole store file into text and pins it in id. A file that does not begin as a store
// does is damaged whatever follows: only its first line is read, so a large one costs no time.
ReadResult ReadStoreFile(const std::string& path, bool noFollow, std::string& text, FileIdentity& id) {
    id = FileIdentity();
    text.clear();
    struct stat st {};
    Fd fd = OpenStoreFile(path, O_RDONLY | (noFollow ? O_NOFOLLOW : 0), st);
    if (!fd.Valid())
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    if (st.st_size > kMaxStoreFileBytes) {
        TellRefusal({notice_text::kSettingsFileTooLarge,
                     {path, std::to_string(st.st_size), std::to_string(kMaxStoreFileBytes)}});
        return ReadResult::Failed;
    }
    size_t done = 0;
    text.resize(std::min(static_cast<size_t>(st.st_size), kHeaderLine.size() + 1));
    if (!ReadUpTo(fd.Get(), text, done))
        return ReadResult::Failed;
    text.resize(done);
    const bool store = done == 0 || BeginsAsStore(text);
    if (store && done < static_cast<size_t>(st.st_size)) {
        text.resize(static_cast<size_t>(st.st_size));
        if (!ReadUpTo(fd.Get(), text, done))
            return ReadResult::Failed;
        text.resize(done);
    }
    id.From(st);
    id.held = std::move(fd);
    return store ? ReadResult::Read : ReadResult::NotAStore;
}

bool StatPath(const std::string& path, struct stat& st) {
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// Whether the files are still those the cache was filled from, or those that failed to parse:
// only the files read at that time count (a damaged main file stops the read before the other).
bool CacheMatches(const StorePaths& paths, const std::string& volatilePath) {
    if ((!g_cache.valid && g_cache.damaged == Damaged::kNone) || g_cache.main != paths.main ||
        g_cache.volatileFile != volatilePath)
        return false;
    struct stat mainStat {};
    const bool mainThere = StatPath(paths.main, mainStat);
    if (!g_cache.mainId.Matches(mainThere ? &mainStat : nullptr))
        return false;
    if (g_cache.damaged == Damaged::kMain)
        return true;
    struct stat volatileStat {};
    const bool volatileThere = StatPath(volatilePath, volatileStat);
    return g_cache.volatileId.Matches(volatileThere ? &volatileStat : nullptr);
}

// Notes that a store file does not parse: told once, and remembered with the file's identity, so
// it is not read again until it changes.
void NoteDamaged(StoreFile file, const std::string& path) {
    g_cache.tree.Clear();
    g_cache.damaged = file == StoreFile::Main ? Damaged::kMain : Damaged::kVolatile;
    TellRefusal({notice_text::kSettingsFileDamaged, {path}});
}

// Parses a store file as read into the cache's tree; false when it is damaged (noted).
bool ParseInto(ReadResult read, const std::string& text, StoreFile file, const std::string& path) {
    if (read == ReadResult::Read && ParseStore(text, file, g_cache.tree))
        return true;
    NoteDamaged(file, path);
    return false;
}

// Brings the cache up to the files on disk. The caller holds g_storeLock and the lock file.
long LoadStore(const StorePaths& paths) {
    const bool volatileUsable = RuntimeFolderIsPrivate(paths.volatileFolder);
    const std::string volatilePath = volatileUsable ? paths.volatileFile : std::string();
    if (CacheMatches(paths, volatilePath))
        return g_cache.valid ? kRegOk : kRegIoError;
    g_cache.valid = false;
    g_cache.damaged = Damaged::kNone;
    g_cache.main = paths.main;
    g_cache.volatileFile = volatilePath;
    g_cache.tree.Clear();
    std::string text;
    switch (const ReadResult read = ReadStoreFile(paths.main, false, text, g_cache.mainId)) {
    case ReadResult::Failed:
        return kRegIoError;
    case ReadResult::Read:
    case ReadResult::NotAStore:
        if (!ParseInto(read, text, StoreFile::Main, paths.main))
            return kRegIoError;
        break;
    case ReadResult::Missing:
        break;
    }
    if (!volatilePath.empty()) {
        switch (const ReadResult read = ReadStoreFile(volatilePath, true, text, g_cache.volatileId)) {
        case ReadResult::Failed:
            return kRegIoError;
        case ReadResult::Read:
        case ReadResult::NotAStore:
            if (!ParseInto(read, text, StoreFile::Volatile, volatilePath))
                return kRegIoError;
            break;
        case ReadResult::Missing:
            break;
        }
    } else {
        g_cache.volatileId = FileIdentity();
    }
    g_cache.valid = true;
    g_refusalTold = NoticeText();
    return kRegOk;
}

// Replaces path with text: temporary file, flush, rename, flush the folder.
bool ReplaceFile(const std::string& path, const std::string& folder, const std::string& text,
                 FileIdentity& id) {
    const std::string temp = path + kTempSuffix;
    // A temporary file left by a writer that died is stale: we hold the lock, so nobody else
    // is writing it now.
    ::unlink(temp.c_str());
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.Valid())
        return false;
    // The store can hold passwords: owner only, whatever the umask.
    if (::fchmod(fd.Get(), 0600) != 0 || !WriteAll(fd.Get(), text.data(), text.size()) ||
        ::fsync(fd.Get()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    if (g_writeHook)
        g_writeHook(temp.c_str());
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename is durable only once the folder is flushed. A file system that cannot flush a
    // folder has already done what it can, so a failure here is not a failed write.
    if (Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir.Valid())
        ::fsync(dir.Get());
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        return false;
    id = FileIdentity();
    id.From(st);
    id.held = std::move(fd);
    return true;
}

long CommitChanges(const StorePaths& paths, const Changes& changes) {
    const auto writeMain = [&] {
        return ReplaceFile(paths.main, paths.root, FormatStore(g_cache.tree, StoreFile::Main),
                           g_cache.mainId);
    };
    const auto writeVolatile = [&] {
        if (!EnsureRuntimeFolder(paths.volatileFolder))
            return false;
        if (g_cache.volatileFile != paths.volatileFile) {
            // The runtime folder has just been made: from now on the cache follows its file.
            g_cache.volatileFile = paths.volatileFile;
        }
        return ReplaceFile(paths.volatileFile, paths.volatileFolder,
                           FormatStore(g_cache.tree, StoreFile::Volatile), g_cache.volatileId);
    };
    bool ok = true;
    if (changes.volatileFirst) {
        ok = (!changes.volatileFile || writeVolatile()) && (!changes.main || writeMain());
    } else {
        ok = (!changes.main || writeMain()) && (!changes.volatileFile || writeVolatile());
    }
    if (!ok) {
        // The two files are not replaced as one: when the second write fails the first keeps its
        // change, which the ordering above leaves harmless.
        // The tree in memory has the change the files did not get: read them again next time.
        g_cache.valid = false;
        g_cache.tree.Clear();
        return kRegAccessDenied;
    }
    return kRegOk;
}

// Opens the lock file; for a change it is made (with the station root) when missing.
// A lock file that is there but not a regular file is refused (told once): valid false, refused
// true.
Fd OpenLockFile(const StorePaths& paths, bool forChange, bool& refused) {
    if (forChange) {
        std::error_code ec;
        std::filesystem::create_directories(paths.root, ec);
    }
    struct stat st {};
    Fd fd = OpenStoreFile(paths.lock, (forChange ? O_RDWR : O_RDONLY) | O_CREAT, st);
    refused = !fd.Valid() && errno == EINVAL;
    return fd;
}

template <class Reader> long ReadStoreHeld(Reader&& reader) {
    try {
        std::lock_guard guard(g_storeLock);
        const StorePaths paths = CurrentPaths();
        // Without a lock file (a read-only or missing station root) the atomic renames still
        // give whole files; only the pairing of the two files is then not guaranteed.
        bool refused = false;
        Fd lock = OpenLockFile(paths, false, refused);
        if (refused)
            return kRegIoError;
        if (lock.Valid() && !LockWhole(lock.Get(), LOCK_SH))
            return kRegTimeout;
        if (const long status = LoadStore(paths); status != kRegOk)
            return status;
        return reader(static_cast<const RegTree&>(g_cache.tree));
    } catch (const std::exception&) {
        return kRegIoError;
    }
}

template <class Changer> long ChangeStoreHeld(Changer&& changer) {
    try {
        std::lock_guard guard(g_storeLock);
        const StorePaths paths = CurrentPaths();
        bool refused = false;
        Fd lock = OpenLockFile(paths, true, refused);
        if (refused)
            return kRegIoError;
        if (!lock.Valid())
            return kRegAccessDenied;
        if (!LockWhole(lock.Get(), LOCK_EX))
            return kRegTimeout;
        if (const long status = LoadStore(paths); status != kRegOk)
            return status;
        Changes changes;
        const long status = changer(g_cache.tree, changes);
        if (status != kRegOk || (!changes.main && !changes.volatileFile))
            return status;
        return CommitChanges(paths, changes);
    } catch (const std::exception&) {
        g_cache.valid = false;
        g_cache.tree.Clear();
        return kRegAccessDenied;
    }
}

template <class Reader> long ReadStore(Reader&& reader) {
    const long status = ReadStoreHeld(std::forward<Reader>(reader));
    TellNotedRefusal();
    return status;
}

template <class Changer> long ChangeStore(Changer&& changer) {
    const long status = ChangeStoreHeld(std::forward<Changer>(changer));
    TellNotedRefusal();
    return status;
}

// A key path split into its names; false for a path the registry would refuse.
bool SplitKeyPath(Hive hive, std::string_view path, size_t& root, std::vector<std::string_view>& names) {
    root = static_cast<size_t>(hive);
    if (root >= kHiveCount)
        return false;
    while (!path.empty() && path.front() == '\\')
        path.remove_prefix(1);
    while (!path.empty() && path.back() == '\\')
        path.remove_suffix(1);
    names.clear();
    while (!path.empty()) {
        const size_t end = std::min(path.find('\\'), path.size());
        const std::string_view name = path.substr(0, end);
        if (name.empty() || name.size() > kMaxKeyNameBytes || names.size() >= kMaxKeyDepth)
            return false;
        names.push_back(name);
        path.remove_prefix(std::min(end + 1, path.size()));
    }
    return true;
}

const RegNode* FindKey(const RegTree& tree, size_t root, const std::vector<std::string_view>& names) {
    const RegNode* node = &tree.roots[root];
    for (std::string_view name : names) {
        node = node->FindSubKey(name);
        if (!node)
            return nullptr;
    }
    return node;
}

// Finds the key, making what is missing. A key made below a volatile one is volatile too.
RegNode* MakeKey(RegTree& tree, size_t root, const std::vector<std::string_view>& names, bool isVolatile,
                 Changes& changes) {
    RegNode* node = &tree.roots[root];
    for (std::string_view name : names) {
        RegNode* next = node->FindSubKey(name);
        if (!next) {
            next = &node->AddSubKey(std::string(name), isVolatile || node->isVolatile);
            (next->isVolatile ? changes.volatileFile : changes.main) = true;
        }
        node = next;
    }
    return node;
}

void NoteChangeOf(const RegNode& key, Changes& changes) {
    (key.isVolatile ? changes.volatileFile : changes.main) = true;
}

// The names that list gives of the key at path; names is replaced only when the key exists.
template <class Lister>
long ListNames(Hive hive, std::string_view path, std::vector<std::string>& names, Lister&& list) {
    size_t root = 0;
    std::vector<std::string_view> parts;
    if (!SplitKeyPath(hive, path, root, parts))
        return kRegInvalidParam;
    return ReadStore([&](const RegTree& tree) {
        const RegNode* key = FindKey(tree, root, parts);
        if (!key)
            return kRegNotFound;
        names.clear();
        list(*key, names);
        return kRegOk;
    });
}

} // namespace

long Settings::CreateKey(Hive hive, std::string_view path, bool isVolatile) {
    size_t root = 0;
    std::vector<std::string_view> names;
    if (!SplitKeyPath(hive, path, root, names))
        return kRegInvalidParam;
    return ChangeStore([&](RegTree& tree, Changes& changes) {
        MakeKey(tree, root, names, isVolatile, changes);
        return kRegOk;
    });
}

bool Settings::KeyExists(Hive hive, std::string_view path) {
    size_t root = 0;
    std::vector<std::string_view> names;
    if (!SplitKeyPath(hive, path, root, names))
        return false;
    return ReadStore([&](const RegTree& tree) {
               return FindKey(tree, root, names) ? kRegOk : kRegNotFound;
           }) == kRegOk;
}

long Settings::DeleteKey(Hive hive, std::string_view path) {
    size_t root = 0;
    std::vector<std::string_view> names;
    if (!SplitKeyPath(hive, path, root, names) || names.empty())
        return kRegInvalidParam; // a root cannot be deleted
    const std::string_view last = names.back();
    names.pop_back();
    return ChangeStore([&](RegTree& tree, Changes& changes) {
        auto* parent = const_cast<RegNode*>(FindKey(tree, root, names));
        if (!parent)
            return kRegNotFound;
        const RegNode* key = parent->FindSubKey(last);
        if (!key)
            return kRegNotFound;
        changes.main = !key->isVolatile;
        changes.volatileFile = key->HoldsVolatile();
        changes.volatileFirst = true;
        parent->RemoveSubKey(last);
        return kRegOk;
    });
}

long Settings::QueryValue(Hive hive, std::string_view path, std::string_view name, RegValue& out) {
    size_t root = 0;
    std::vector<std::string_view> names;
    if (!SplitKeyPath(hive, path, root, names) || name.size() > kMaxValueNameBytes)
        return kRegInvalidParam;
    return ReadStore([&](const RegTree& tree) {
        const RegNode* key = FindKey(tree, root, names);
        const RegNamedValue* value = key ? key->FindValue(name) : nullptr;
        if (!value)
            return kRegNotFound;
        out.type = value->type;
        out.data = value->data;
        return kRegOk;
    });
}

long Settings::SetValue(Hive hive, std::string_view path, std::string_view name, uint32_t type,
                        const void* data, size_t size) {
    size_t root = 0;
    std::vector<std::string_view> names;
    if (!SplitKeyPath(hive, path, root, names) || name.size() > kMaxValueNameBytes || size > kMaxValueBytes ||
        (!data && size != 0))
        return kRegInvalidParam;
    const auto* bytes = static_cast<const uint8_t*>(data);
    return ChangeStore([&](RegTree& tree, Changes& changes) {
        RegNode* key = MakeKey(tree, root, names, false, changes);
        RegNamedValue* value = key->FindValue(name);
        if (value && value->type == type && value->data.size() == size &&
            (size == 0 || std::memcmp(value->data.data(), bytes, size) == 0))
            return kRegOk; // unchanged: no rewrite
        if (!value)
            value = &key->AddValue(RegNamedValue{std::string(name), type, {}});
        value->type = type;
        value->data.assign(bytes, bytes + size);
        NoteChangeOf(*key, changes);
        return kRegOk;
    });
}

long Settings::DeleteValue(Hive hive, std::string_view path, std::string_view name) {
    size_t root = 0;
    std::vector<std::string_view> names;
    if (!SplitKeyPath(hive, path, root, names) || name.size() > kMaxValueNameBytes)
        return kRegInvalidParam;
    return ChangeStore([&](RegTree& tree, Changes& changes) {
        auto* key = const_cast<RegNode*>(FindKey(tree, root, names));
        if (!key)
            return kRegNotFound;
        if (!key->RemoveValue(name))
            return kRegNotFound;
        NoteChangeOf(*key, changes);
        return kRegOk;
    });
}

long Settings::EnumSubKeys(Hive hive, std::string_view path, std::vector<std::string>& names) {
    return ListNames(hive, path, names, [](const RegNode& key, std::vector<std::string>& out) {
        for (const auto& child : key.SubKeys())
            out.push_back(child->name);
    });
}

long Settings::EnumValues(Hive hive, std::string_view path, std::vector<std::string>& names) {
    return ListNames(hive, path, names, [](const RegNode& key, std::vector<std::string>& out) {
        for (const auto& value : key.Values())
            out.push_back(value.name);
    });
}

std::string Settings::GetString(Hive hive, std::string_view path, std::string_view name,
                                std::string_view def) {
    RegValue value;
    // REG_EXPAND_SZ (2) is a string too; its references are left as they are.
    if (QueryValue(hive, path, name, value) != kRegOk || (value.type != kRegSz && value.type != 2))
        return std::string(def);
    const auto end = std::find(value.data.begin(), value.data.end(), uint8_t{0});
    return std::string(value.data.begin(), end);
}

long Settings::SetString(Hive hive, std::string_view path, std::string_view name, std::string_view text) {
    std::vector<uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    return SetValue(hive, path, name, kRegSz, data.data(), data.size());
}

uint32_t Settings::GetDword(Hive hive, std::string_view path, std::string_view name, uint32_t def) {
    RegValue value;
    if (QueryValue(hive, path, name, value) != kRegOk || value.type != kRegDword || value.data.size() != 4)
        return def;
    return ReadLe32(value.data.data());
}

long Settings::SetDword(Hive hive, std::string_view path, std::string_view name, uint32_t value) {
    const auto data = Le32Bytes(value);
    return SetValue(hive, path, name, kRegDword, data.data(), data.size());
}

std::filesystem::path Settings::StorePath() {
    return CurrentPaths().main;
}

std::filesystem::path Settings::VolatileStorePath() {
    return CurrentPaths().volatileFile;
}

void Settings::SetLockWaitForTests(uint32_t ms) {
    g_lockWaitMs.store(ms == 0 ? kLockWaitMs : ms);
}

void Settings::SetWriteHookForTests(void (*hook)(const char* tempPath)) {
    std::lock_guard guard(g_storeLock);
    g_writeHook = hook;
}

} // namespace plat
