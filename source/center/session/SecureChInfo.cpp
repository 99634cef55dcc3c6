/*
 * Holds sixteen words in memory and moves them to and from a little-endian file. Load and
 * ProbeFile share a reader that fills a local array, so a short file never leaves the words half
 * replaced. Reset and SetWord change memory first and write the file only when asked, so a failed
 * save returns false with the new values still in memory.
 */
#include "source/center/session/SecureChInfo.h"

#include "platform/base/ByteOrder.h"
#include "platform/base/FileWrite.h"
#include "source/center/common/AppUtil.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <unistd.h>

CSecureChInfo::CSecureChInfo() {
    // The station root's file, never one of whatever folder the process was started in.
    Load((std::filesystem::path(GetAppDirectory()) / kFileName).string());
}

CSecureChInfo::~CSecureChInfo() = default;

int CSecureChInfo::ReadFile(std::string_view path, std::array<int32_t, kWordCount>& words) {
    const int fd = ::open(LocalFilePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    uint8_t bytes[kFileSize];
    size_t got = 0;
    // A read may bring fewer bytes than asked for, so the loop goes on until all 64 are in. An
    // interrupted read is repeated; end of file or another error leaves got short.
    while (got < sizeof bytes) {
        const ssize_t n = ::read(fd, bytes + got, sizeof bytes - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    if (got < sizeof bytes)
        return 0;
    // Word i lies at byte 4 * i, so word 15 takes bytes 60 to 63.
    for (int i = 0; i < kWordCount; ++i)
        words[size_t(i)] = static_cast<int32_t>(plat::ReadLe32(bytes + 4 * i));
    return 1;
}

bool CSecureChInfo::Load(std::string_view path) {
    std::array<int32_t, kWordCount> words{};
    if (ReadFile(path, words) != 1)
        return false;
    // The lock is taken after the disk read, so SetWord never waits for the file.
    std::lock_guard lock(m_lock);
    m_words = words;
    return true;
}

bool CSecureChInfo::ProbeFile(std::string_view path) {
    std::array<int32_t, kWordCount> words{};
    const int r = ReadFile(path, words);
    if (r < 0)
        return false;
    m_words.fill(0);
    return r == 1;
}

bool CSecureChInfo::Reset(std::string_view path, bool save) {
    m_words.fill(0);
    return !save || Save(path) == kSaved;
}

bool CSecureChInfo::SetWord(int index, const int32_t* value, std::string_view path, bool save) {
    if (index < 0 || index >= kWordCount || !value)
        return false;
    {
        std::lock_guard lock(m_lock);
        m_words[size_t(index)] = *value;
    }
    return !save || Save(path) == kSaved;
}

int32_t CSecureChInfo::GetWord(int index) const {
    return index >= 0 && index < kWordCount ? m_words[size_t(index)] : 0;
}

int CSecureChInfo::Save(std::string_view path) {
    const std::filesystem::path file = LocalFilePath(path);
    // The file is replaced whole, so that a cut write never leaves it half old and half new and a
    // link planted at its name is replaced, not written through. A longer file keeps what follows
    // the words.
    std::string bytes(kFileSize, '\0');
    for (int i = 0; i < kWordCount; ++i)
        plat::WriteLe32(reinterpret_cast<uint8_t*>(bytes.data()) + 4 * i,
                        static_cast<uint32_t>(m_words[size_t(i)]));
    // A 100-byte file yields 36 tail bytes and is written back as 100; a 40-byte file has nothing
    // past offset 64 and becomes 64. O_NOFOLLOW keeps a link's target from supplying the tail.
    if (const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW); fd >= 0) {
        char chunk[4096];
        ssize_t n = 0;
        if (::lseek(fd, static_cast<off_t>(kFileSize), SEEK_SET) == static_cast<off_t>(kFileSize))
            while ((n = ::read(fd, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR))
                if (n > 0)
                    bytes.append(chunk, static_cast<size_t>(n));
        ::close(fd);
    }
    return plat::ReplaceFileContents(file, bytes, 0600) ? kSaved : kNotSaved;
}
