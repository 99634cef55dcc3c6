#include "platform/imaging/WaterMark.h"

#include "platform/base/Settings.h"

extern "C" {
#include <libavutil/hmac.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/random.h>

namespace {

constexpr size_t kNewKeyBytes = 32;
constexpr size_t kMaxKeyBytes = 1024;

enum class KeyState { Read, Missing, Unusable };

KeyState ReadKey(std::vector<uint8_t>& key) {
    plat::RegValue value;
    const long status = plat::Settings::QueryValue(plat::Hive::LocalMachine, CWaterMark::kKeyPath,
                                                   CWaterMark::kKeyName, value);
    if (status == plat::kRegNotFound)
        return KeyState::Missing;
    if (status != plat::kRegOk || (value.type != plat::kRegBinary && value.type != plat::kRegSz) ||
        value.data.size() > kMaxKeyBytes)
        return KeyState::Unusable;
    std::vector<uint8_t> bytes = value.data;
    // A text value counts without its terminating zero.
    if (value.type == plat::kRegSz)
        bytes.erase(std::find(bytes.begin(), bytes.end(), uint8_t{0}), bytes.end());
    if (bytes.empty())
        return KeyState::Unusable;
    key = std::move(bytes);
    return KeyState::Read;
}

bool RandomBytes(uint8_t* out, size_t n) {
    size_t done = 0;
    for (int tries = 0; done < n && tries < 16; ++tries) {
        const ssize_t got = ::getrandom(out + done, n - done, 0);
        if (got > 0)
            done += static_cast<size_t>(got);
        else if (got < 0 && errno != EINTR)
            return false;
    }
    return done == n;
}

} // namespace

CWaterMark::CWaterMark() = default;

CWaterMark::~CWaterMark() {
    std::fill(m_key.begin(), m_key.end(), uint8_t{0});
}

bool CWaterMark::LoadKey() {
    if (!m_key.empty())
        return true;
    // A value that is there but unusable is the operator's to mend: it is never replaced.
    const KeyState state = ReadKey(m_key);
    if (state != KeyState::Missing)
        return state == KeyState::Read;
    uint8_t fresh[kNewKeyBytes];
    if (!RandomBytes(fresh, sizeof(fresh)))
        return false;
    plat::Settings::SetValue(plat::Hive::LocalMachine, kKeyPath, kKeyName, plat::kRegBinary, fresh,
                             sizeof(fresh));
    // Read back: when another program made a key at the same moment, its key is the one stored.
    const bool stored = ReadKey(m_key) == KeyState::Read;
    std::memset(fresh, 0, sizeof(fresh));
    return stored;
}

bool CWaterMark::MakeMark(const BYTE* data, long length, uint8_t* out) {
    if (!data || length <= 0 || !LoadKey())
        return false;
    AVHMAC* hmac = av_hmac_alloc(AV_HMAC_SHA256);
    if (!hmac)
        return false;
    uint8_t digest[32];
    av_hmac_init(hmac, m_key.data(), static_cast<unsigned>(m_key.size()));
    // The library hashes at most 4 GB a call; a picture is far smaller, but take it in parts.
    const uint8_t* p = data;
    size_t left = static_cast<size_t>(length);
    while (left > 0) {
        const unsigned part = static_cast<unsigned>(std::min<size_t>(left, 1u << 30));
        av_hmac_update(hmac, p, part);
        p += part;
        left -= part;
    }
    const int n = av_hmac_final(hmac, digest, sizeof(digest));
    av_hmac_free(hmac);
    if (n < kMarkSize)
        return false;
    std::memcpy(out, digest, kMarkSize);
    return true;
}

BOOL CWaterMark::MkWaterMark_Image(BYTE* data, long length, BYTE* out) {
    if (!MakeMark(data, length, m_byMark)) {
        std::memset(m_byMark, 0, sizeof(m_byMark));
        return FALSE;
    }
    if (out)
        std::memcpy(out, m_byMark, sizeof(m_byMark));
    return TRUE;
}

BOOL CWaterMark::ChkWaterMark_Image(const BYTE* data, long length, const BYTE* mark) {
    uint8_t expected[kMarkSize];
    if (!mark || !MakeMark(data, length, expected))
        return FALSE;
    // Every byte is compared, so the time taken tells nothing of where a forged mark differs.
    uint8_t diff = 0;
    for (long i = 0; i < kMarkSize; ++i)
        diff |= static_cast<uint8_t>(expected[i] ^ mark[i]);
    return diff == 0 ? TRUE : FALSE;
}
