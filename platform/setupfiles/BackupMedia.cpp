#include "platform/setupfiles/BackupMedia.h"

#include "platform/setupfiles/SetupFileIo.h"

#include <cstring>

bool CBackupMedia::Create(const std::string& path) {
    std::string bytes;
    if (plat::setupfiles::ReadBounded(path, kMaxFileSize, bytes) != plat::setupfiles::ReadStatus::Ok)
        return false;
    return FromBytes(bytes);
}

bool CBackupMedia::Create() {
    m_items.clear();
    return false;
}

bool CBackupMedia::FromBytes(std::string_view bytes) {
    using plat::setupfiles::TakeRecord;
    size_t pos = 0;
    tagBACKUP_MEDIA_FILE_HEADER header;
    if (!TakeRecord(bytes, pos, header) ||
        std::memcmp(header.szMagic, kBackupMediaMagic, sizeof header.szMagic) != 0 ||
        header.dwVersion != kBackupMediaVersion || header.dwCount > kMaxMedia ||
        bytes.size() != sizeof header + header.dwCount * sizeof(tagBACKUP_MEDIA))
        return false;
    std::vector<tagBACKUP_MEDIA> items(header.dwCount);
    for (auto& item : items)
        TakeRecord(bytes, pos, item);
    m_items = std::move(items);
    return true;
}

std::string CBackupMedia::ToBytes() const {
    tagBACKUP_MEDIA_FILE_HEADER header{};
    std::memcpy(header.szMagic, kBackupMediaMagic, sizeof header.szMagic);
    header.dwVersion = kBackupMediaVersion;
    header.dwCount = static_cast<uint32_t>(m_items.size());
    std::string bytes;
    plat::setupfiles::PutRecord(bytes, header);
    for (const auto& item : m_items)
        plat::setupfiles::PutRecord(bytes, item);
    return bytes;
}

bool CBackupMedia::SaveFile(const std::string& path) const {
    return plat::setupfiles::WriteWhole(path, ToBytes(), 0600);
}

int CBackupMedia::GetNextActiveItem(int start) const {
    for (int i = start < 0 ? 0 : start; i < GetCount(); ++i)
        if (m_items[static_cast<size_t>(i)].dwType != BACKUP_MEDIA_NONE)
            return i;
    return -1;
}

bool CBackupMedia::GetItem(int index, tagBACKUP_MEDIA* media) const {
    if (!media || index < 0 || index >= GetCount())
        return false;
    std::memcpy(media, &m_items[static_cast<size_t>(index)], sizeof *media);
    return true;
}

int CBackupMedia::AddMedia(const tagBACKUP_MEDIA* media) {
    if (!media || media->dwType == BACKUP_MEDIA_NONE || m_items.size() >= kMaxMedia)
        return -1;
    m_items.push_back(*media);
    return GetCount() - 1;
}
