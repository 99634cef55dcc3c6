/*
 * Holds one settings file in memory between opening and Release. Initiate or Create opens it, the
 * changing methods work on m_data and set m_dirty, and Release writes header and data in one go if
 * anything changed. Opening another file releases the current one first, so its pending changes
 * are written then. The changing methods and ReadSettings refuse when nothing is open.
 */
#include "platform/setupfiles/FileSettings.h"

#include "platform/base/ByteOrder.h"
#include "platform/base/DriveMap.h"
#include "platform/base/FileWrite.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace {

void PutLe16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

} // namespace

// Pending changes are written here too, but the outcome is lost; a caller who needs it calls
// Release itself.
CFileSettings::~CFileSettings() {
    Release();
}

std::filesystem::path CFileSettings::LocalPath(const std::string& path) {
    if (!path.empty() && path[0] == '/')
        return path;
    return plat::ToLocalPath(path);
}

bool CFileSettings::Initiate(const std::string& path) {
    Release();
    const std::filesystem::path local = LocalPath(path);
    std::error_code ec;
    const auto size = std::filesystem::file_size(local, ec);
    // Checked before reading, so an oversized file never reaches memory and the header reads below
    // stay in range.
    if (ec || size < kHeaderSize || size > kHeaderSize + kMaxDataSize)
        return false;
    std::ifstream in(local, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The size is compared again with what was actually read, and the stored length must match the
    // rest: 5 data bytes mean length 5 in a file of 21 bytes.
    if (bytes.size() != size || plat::ReadLe32(bytes.data()) != kMagic ||
        plat::ReadLe32(bytes.data() + 8) != size - kHeaderSize)
        return false;
    m_path = local;
    m_major = plat::ReadLe16(bytes.data() + 4);
    m_minor = plat::ReadLe16(bytes.data() + 6);
    m_data.assign(bytes.begin() + kHeaderSize, bytes.end());
    m_open = true;
    m_dirty = false;
    return true;
}

bool CFileSettings::Create(const std::string& path) {
    Release();
    if (path.empty())
        return false;
    m_path = LocalPath(path);
    m_data.clear();
    m_major = 1;
    m_minor = 0;
    m_open = true;
    // Dirty from the start, so Release writes a file even if nothing is appended.
    m_dirty = true;
    return true;
}

bool CFileSettings::Release() {
    if (!m_open)
        return true;
    bool ok = true;
    if (m_dirty) {
        // Zero-filled, which leaves the last header word, bytes 12 to 15, at zero.
        std::string bytes(kHeaderSize, '\0');
        auto* head = reinterpret_cast<uint8_t*>(bytes.data());
        plat::WriteLe32(head, kMagic);
        PutLe16(head + 4, m_major);
        PutLe16(head + 6, m_minor);
        plat::WriteLe32(head + 8, static_cast<uint32_t>(m_data.size()));
        bytes.append(reinterpret_cast<const char*>(m_data.data()), m_data.size());
        std::error_code ec;
        // An error here is not looked at, because the write that follows decides the result.
        std::filesystem::create_directories(m_path.parent_path(), ec);
        ok = plat::ReplaceFileContents(m_path, bytes, 0644);
    }
    // The object closes even when the write failed, and the data is gone, so a second Release has
    // nothing to retry and returns true.
    m_open = false;
    m_dirty = false;
    m_data.clear();
    return ok;
}

bool CFileSettings::EmptySettings() {
    if (!m_open)
        return false;
    m_data.clear();
    m_dirty = true;
    return true;
}

bool CFileSettings::SetVersionSettings(int major, int minor) {
    if (!m_open)
        return false;
    // Just the low 16 bits are kept: 65537 becomes 1.
    m_major = static_cast<uint16_t>(major);
    m_minor = static_cast<uint16_t>(minor);
    m_dirty = true;
    return true;
}

void CFileSettings::GetVersionSettings(int* major, int* minor) const {
    if (major)
        *major = m_major;
    if (minor)
        *minor = m_minor;
}

bool CFileSettings::AppendSettings(const void* data, size_t length) {
    // The cap is the one Initiate applies when reading. A null pointer is accepted with length 0,
    // which still marks the file as changed.
    if (!m_open || (!data && length > 0) || m_data.size() + length > kMaxDataSize)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_data.insert(m_data.end(), bytes, bytes + length);
    m_dirty = true;
    return true;
}

bool CFileSettings::ReadSettings(std::vector<uint8_t>& out, long length) const {
    if (!m_open)
        return false;
    // Any negative length means everything, not just -1.
    const size_t wanted = length < 0 ? m_data.size() : static_cast<size_t>(length);
    if (wanted > m_data.size())
        return false;
    out.assign(m_data.begin(), m_data.begin() + static_cast<std::ptrdiff_t>(wanted));
    return true;
}
