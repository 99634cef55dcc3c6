#include "source/center/session/SecureChInfo.h"

#include "platform/base/ByteOrder.h"
#include "platform/base/FileWrite.h"
#include "source/center/common/AppUtil.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

CSecureChInfo::CSecureChInfo() {
    Load(kFileName);
}

CSecureChInfo::~CSecureChInfo() = default;

int CSecureChInfo::ReadFile(std::string_view path, std::array<int32_t, kWordCount>& words) {
    const int fd = ::open(LocalFilePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    uint8_t bytes[kFileSize];
    size_t got = 0;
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
    for (int i = 0; i < kWordCount; ++i)
        words[size_t(i)] = static_cast<int32_t>(plat::ReadLe32(bytes + 4 * i));
    return 1;
}

bool CSecureChInfo::Load(std::string_view path) {
    std::array<int32_t, kWordCount> words{};
    if (ReadFile(path, words) != 1)
        return false;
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
    // Opened without truncating: a longer file keeps what follows the words.
    const int fd = ::open(LocalFilePath(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return kNotSaved;
    uint8_t bytes[kFileSize];
    for (int i = 0; i < kWordCount; ++i)
        plat::WriteLe32(bytes + 4 * i, static_cast<uint32_t>(m_words[size_t(i)]));
    const bool ok = plat::WriteAll(fd, bytes, sizeof bytes);
    ::close(fd);
    return ok ? kSaved : kNotSaved;
}
