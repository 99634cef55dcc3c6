#include "programs/backupserver/UploadTarget.h"

#include "platform/base/FileWrite.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A hidden name beside the destination that no earlier file holds (O_EXCL); a few tries are
// plenty with six random letters.
constexpr int kNameTries = 16;
constexpr char kPendingTag[] = ".upload-";
// Only the head of a long destination name goes into the pending name, which must stay within
// the file system's 255 bytes.
constexpr size_t kNameHead = 200;

std::string RandomLetters(size_t count) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string letters(count, 'a');
    for (char& c : letters)
        c = kLetters[pick(generator)];
    return letters;
}

void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

CUploadTarget::~CUploadTarget() {
    Discard();
}

bool CUploadTarget::Create(const std::filesystem::path& destination) {
    Discard();
    // Something that is not a file (a folder, a device) is never replaced by an upload.
    struct stat st {};
    if (::stat(destination.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return false;
    const std::filesystem::path folder = destination.parent_path();
    const std::string base = "." + destination.filename().string().substr(0, kNameHead) + kPendingTag;
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        const std::filesystem::path pending = folder / (base + RandomLetters(6));
        int fd;
        while ((fd = ::open(pending.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666)) <
                   0 &&
               errno == EINTR) {
        }
        if (fd >= 0) {
            m_fd = fd;
            m_destination = destination;
            m_pending = pending;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool CUploadTarget::Write(const void* data, size_t size) {
    return m_fd >= 0 && plat::WriteAll(m_fd, data, size);
}

int64_t CUploadTarget::GetLength() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

bool CUploadTarget::Commit() {
    if (m_fd < 0)
        return false;
    // The bytes reach the disk before the name does: after a power cut the destination holds
    // either the old file or the whole new one.
    const bool synced = ::fsync(m_fd) == 0;
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!synced || !closed || ::rename(m_pending.c_str(), m_destination.c_str()) != 0) {
        ::unlink(m_pending.c_str());
        m_pending.clear();
        return false;
    }
    SyncFolder(m_destination.parent_path());
    m_pending.clear();
    return true;
}

void CUploadTarget::Discard() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_pending.empty())
        ::unlink(m_pending.c_str());
    m_pending.clear();
}
