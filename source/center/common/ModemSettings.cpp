/*
 * Moves the connection record between memory and its file. Load and Save copy the struct as raw
 * bytes, so its layout is the file format and must not shift.
 */
#include "source/center/common/ModemSettings.h"

#include "platform/base/FileWrite.h"
#include "source/center/common/AppUtil.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace {

std::filesystem::path SettingsPath() {
    return LocalFilePath(GetAppDirectory() + CModemSettings::kFileName);
}

} // namespace

CModemSettings::CModemSettings() : m_rec{} {
    // The initialiser has zeroed the rest, flags and reserved bytes included.
    m_rec.nConnectType = -1;
    m_rec.nDialParam1 = -1;
    m_rec.nDialParam2 = -1;
    m_rec.nDialParam3 = -1;
}

CModemSettings::~CModemSettings() = default;

bool CModemSettings::Load() {
    const int fd = ::open(SettingsPath().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Bytes gather here first, so a read that fails halfway leaves m_rec untouched.
    uint8_t bytes[sizeof m_rec];
    size_t got = 0;
    bool ok = true;
    while (got < sizeof bytes) {
        const ssize_t n = ::read(fd, bytes + got, sizeof bytes - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false; // a folder of that name, or a failing disk: nothing of it is taken
            break;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (!ok)
        return false;
    // A 4-byte file replaces only the connection type; an empty one changes nothing, yet Load
    // still answers true.
    std::memcpy(&m_rec, bytes, got);
    return true;
}

bool CModemSettings::Save() {
    const std::filesystem::path path = SettingsPath();
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    const std::string_view bytes(reinterpret_cast<const char*>(&m_rec), sizeof m_rec);
    return plat::ReplaceFileContents(path, bytes, 0644);
}

// An empty file loads but leaves the type at -1, which is not the LAN either.
bool IsSavedConnectionLan() {
    CModemSettings settings;
    return settings.Load() && settings.GetConnectType() == MODEM_CONNECT_LAN;
}
