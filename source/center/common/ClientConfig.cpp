#include "source/center/common/ClientConfig.h"

#include "platform/base/FileWrite.h"
#include "platform/videodb/VUtil.h"
#include "source/center/common/AppUtil.h"

#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

namespace {

std::string ConfigPath() {
    return GetAppDirectory() + CClientConfig::kFileName;
}

bool IsDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Reads the file into rec only when it holds exactly one record.
bool ReadWholeRecord(tagCLIENT_CONFIG& rec) {
    std::ifstream in(LocalFilePath(ConfigPath()), std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff size = in.tellg();
    if (size != static_cast<std::streamoff>(sizeof rec))
        return false;
    tagCLIENT_CONFIG read{};
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(&read), sizeof read))
        return false;
    rec = read;
    return true;
}

} // namespace

CClientConfig::CClientConfig() : m_rec{} {}

CClientConfig::~CClientConfig() = default;

void CClientConfig::SetDefaults() {
    m_rec = tagCLIENT_CONFIG{};
    m_rec.nMark = 1;
    m_rec.nReconnectSec = kDefaultReconnectSec;
    // The drive whose folder holds the station root, not the root path's first character (which
    // on this system is always '/').
    m_rec.szSaveDrive[0] = CVUtil::GetProgExcuteDrive();
}

bool CClientConfig::Load() {
    if (!Read()) {
        SetDefaults();
        return Save();
    }
    return true;
}

bool CClientConfig::Read() {
    if (!ReadWholeRecord(m_rec))
        return false;
    m_rec.nDisplayMode = 0;
    // The drive letter becomes part of every store and cache path: a damaged byte there must not
    // send those paths anywhere but to a drive.
    if (!IsDriveLetter(m_rec.szSaveDrive[0])) {
        std::memset(m_rec.szSaveDrive, 0, sizeof m_rec.szSaveDrive);
        m_rec.szSaveDrive[0] = CVUtil::GetProgExcuteDrive();
    }
    return true;
}

bool CClientConfig::Save() {
    m_rec.nMark = 1;
    const std::string_view bytes(reinterpret_cast<const char*>(&m_rec), sizeof m_rec);
    return plat::ReplaceFileContents(LocalFilePath(ConfigPath()), bytes, 0644);
}

void CClientConfig::ShowControlStatusBar(int on) {
    m_rec.dwFlags =
        (m_rec.dwFlags & CLIENT_CONFIG_FLAG_SENSOR_BAR) | (on ? CLIENT_CONFIG_FLAG_CONTROL_BAR : 0);
}

void CClientConfig::ShowSensorStatusBar(int on) {
    m_rec.dwFlags =
        (m_rec.dwFlags & CLIENT_CONFIG_FLAG_CONTROL_BAR) | (on ? CLIENT_CONFIG_FLAG_SENSOR_BAR : 0);
}

bool CClientConfig::SetSaveDrive(char letter) {
    if (!IsDriveLetter(letter))
        return false;
    std::memset(m_rec.szSaveDrive, 0, sizeof m_rec.szSaveDrive);
    m_rec.szSaveDrive[0] = letter;
    return true;
}
