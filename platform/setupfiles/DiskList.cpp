/*
 * Keeps a short list of drive names with their kinds, filled either from a binary file or from the
 * station's own drives. Add and FromBytes both store names as a lower-case letter, a colon and two
 * NULs, and HasDisk relies on that. Both ways of opening replace the previous list, while Add
 * appends to it. ToBytes and FromBytes are inverses, so a saved list reads back the same.
 */
#include "platform/setupfiles/DiskList.h"

#include "platform/base/DriveMap.h"
#include "platform/setupfiles/SetupFileIo.h"

#include <cctype>
#include <cstring>

namespace {

// The largest valid file: 16 + 26 * 8 = 224 bytes.
constexpr size_t kMaxFileSize =
    sizeof(tagDISK_LIST_HEADER) + CDiskList::kMaxDisks * sizeof(tagDISK_LIST_ENTRY);

// The trailing NULs are required too, so GetDiskName can take two characters without looking for
// an end.
bool IsDriveName(const char (&name)[4]) {
    return std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':' && name[2] == '\0' &&
           name[3] == '\0';
}

} // namespace

bool CDiskList::Open(const std::string& path) {
    m_disks.clear();
    std::string bytes;
    if (plat::setupfiles::ReadBounded(path, kMaxFileSize, bytes) != plat::setupfiles::ReadStatus::Ok)
        return false;
    return FromBytes(bytes);
}

bool CDiskList::Open(int fixed, int cdrom, int floppy, int removable, int network, int /*ramDisk*/,
                     int /*unknown*/) {
    m_disks.clear();
    for (char letter : plat::LocalDrives()) {
        uint32_t kind = kDiskUnknown;
        // Stays 0 for a kind with no case below, so such a drive is not listed.
        int on = 0;
        switch (plat::GetDriveKind(letter)) {
        case plat::DriveKind::Fixed:
            kind = kDiskFixed, on = fixed;
            break;
        case plat::DriveKind::CdRom:
            kind = kDiskCdRom, on = cdrom;
            break;
        case plat::DriveKind::Floppy:
            kind = kDiskFloppy, on = floppy;
            break;
        case plat::DriveKind::Removable:
            kind = kDiskRemovable, on = removable;
            break;
        case plat::DriveKind::Network:
            kind = kDiskNetwork, on = network;
            break;
        }
        if (on)
            Add(letter, kind);
    }
    return true;
}

// A character that is not a letter, or an entry beyond kMaxDisks, is dropped without notice; the
// cap keeps the list within what FromBytes accepts.
void CDiskList::Add(char letter, uint32_t kind) {
    if (!std::isalpha(static_cast<unsigned char>(letter)) || m_disks.size() >= kMaxDisks)
        return;
    // Zeroed so that the last two name bytes are the NULs IsDriveName asks for when the list is
    // read back.
    tagDISK_LIST_ENTRY entry{};
    entry.szName[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    entry.szName[1] = ':';
    entry.dwKind = kind;
    m_disks.push_back(entry);
}

std::string CDiskList::GetDiskName(int index) const {
    if (index < 0 || index >= GetItemCount())
        return {};
    return std::string(m_disks[static_cast<size_t>(index)].szName, 2);
}

uint32_t CDiskList::GetDiskType(int index) const {
    if (index < 0 || index >= GetItemCount())
        return kDiskUnknown;
    return m_disks[static_cast<size_t>(index)].dwKind;
}

// Only the first two characters matter, so a full path works: "C:\vdb" matches the entry "c:".
// Only the argument needs lowering.
bool CDiskList::HasDisk(std::string_view drive) const {
    if (drive.size() < 2)
        return false;
    for (const auto& disk : m_disks)
        if (std::tolower(static_cast<unsigned char>(drive[0])) == disk.szName[0] && drive[1] == ':')
            return true;
    return false;
}

// The list is emptied first, so refused bytes leave no list rather than the old one.
bool CDiskList::FromBytes(std::string_view bytes) {
    using plat::setupfiles::TakeRecord;
    m_disks.clear();
    size_t pos = 0;
    tagDISK_LIST_HEADER header;
    // The order matters: the header is looked at only once it has been taken, and the count is
    // capped before it sizes anything. A count of 3 needs exactly 16 + 3 * 8 = 40 bytes.
    if (!TakeRecord(bytes, pos, header) || std::memcmp(header.szMagic, kMagic, sizeof kMagic) != 0 ||
        header.dwVersion != kVersion || header.dwCount > kMaxDisks ||
        bytes.size() != sizeof header + header.dwCount * sizeof(tagDISK_LIST_ENTRY))
        return false;
    std::vector<tagDISK_LIST_ENTRY> disks(header.dwCount);
    for (auto& disk : disks) {
        // The result needs no check, as the length test above guarantees the bytes for each
        // record.
        TakeRecord(bytes, pos, disk);
        if (!IsDriveName(disk.szName))
            return false;
        disk.szName[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(disk.szName[0])));
    }
    // Assigned only when all the names have passed, so a bad record never leaves half a list.
    m_disks = std::move(disks);
    return true;
}

std::string CDiskList::ToBytes() const {
    tagDISK_LIST_HEADER header{};
    std::memcpy(header.szMagic, kMagic, sizeof kMagic);
    header.dwVersion = kVersion;
    header.dwCount = static_cast<uint32_t>(m_disks.size());
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    for (const auto& disk : m_disks)
        bytes.append(reinterpret_cast<const char*>(&disk), sizeof disk);
    return bytes;
}

bool CDiskList::SaveFile(const std::string& path) const {
    return plat::setupfiles::WriteWhole(path, ToBytes(), 0644);
}
