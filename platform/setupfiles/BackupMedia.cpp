/*
 * Keeps the media list in memory, turns it into the bytes of BackupMedia.dat and back, and edits
 * the slot array of a job in place. Loading runs from Create through FromBytes, which checks the
 * whole image before it replaces m_items; saving runs through ToBytes into one whole write. The
 * slot functions are static and work on the caller's array, sharing no state with the list. They
 * clip limit to BACKUP_MEDIA_COUNT and treat a null array as having no slots.
 */
#include "platform/setupfiles/BackupMedia.h"

#include "platform/setupfiles/SetupFileIo.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// A text field of a record, read within its bound.
template <size_t N> std::string Field(const char (&text)[N]) {
    // A field filled to its last byte has no terminator; the bound then gives all N characters
    // instead of running on into the next field.
    return std::string(text, strnlen(text, N));
}

} // namespace

std::string CBackupMedia::DisplayText(const tagBACKUP_MEDIA& media) {
    if (media.dwType == BACKUP_MEDIA_LOCAL)
        return "Drive : " + Field(media.szDrive);
    if (media.dwType == BACKUP_MEDIA_REMOTE)
        return "Network : " + Field(media.szAddress) + ":" + Field(media.szDrive);
    return {};
}

std::string CBackupMedia::ShortText(const tagBACKUP_MEDIA& media) {
    if (media.dwType == BACKUP_MEDIA_LOCAL)
        return Field(media.szName) + "[" + Field(media.szDrive) + "]";
    if (media.dwType == BACKUP_MEDIA_REMOTE)
        return Field(media.szName) + "[" + Field(media.szAddress) + ":" + std::to_string(media.dwPort) + "]";
    return {};
}

// The null test stands before the first access, so a null array ends the loop at once. A limit of
// 12 still stops after index 7.
int CBackupMedia::FirstFreeSlot(const tagBACKUP_MEDIA* slots, int limit) {
    for (int i = 0; slots && i < limit && i < BACKUP_MEDIA_COUNT; ++i)
        if (slots[i].dwType == BACKUP_MEDIA_NONE)
            return i;
    return -1;
}

// Counts over the whole range instead of stopping at the first free slot, so types 1, 0, 2 give 2.
int CBackupMedia::UsedSlots(const tagBACKUP_MEDIA* slots, int limit) {
    int used = 0;
    for (int i = 0; slots && i < limit && i < BACKUP_MEDIA_COUNT; ++i)
        if (slots[i].dwType != BACKUP_MEDIA_NONE)
            ++used;
    return used;
}

// Name, port and password take no part: the same drive at the same address under another port
// counts as the same medium. Bytes behind a text's terminator are ignored too.
int CBackupMedia::FindSame(const tagBACKUP_MEDIA* slots, int limit, const tagBACKUP_MEDIA& media) {
    for (int i = 0; slots && i < limit && i < BACKUP_MEDIA_COUNT; ++i)
        if (slots[i].dwType != BACKUP_MEDIA_NONE && slots[i].dwType == media.dwType &&
            Field(slots[i].szDrive) == Field(media.szDrive) &&
            Field(slots[i].szAddress) == Field(media.szAddress))
            return i;
    return -1;
}

int CBackupMedia::AddSlot(tagBACKUP_MEDIA* slots, int limit, const tagBACKUP_MEDIA& media) {
    // A free record copied in would get an index although its slot still counts as free.
    if (media.dwType == BACKUP_MEDIA_NONE)
        return -1;
    const int slot = FirstFreeSlot(slots, limit);
    if (slot >= 0)
        std::memcpy(&slots[slot], &media, sizeof media);
    return slot;
}

bool CBackupMedia::RemoveSlot(tagBACKUP_MEDIA* slots, int limit, int index) {
    // With limit 4 and index 1, slots 2 and 3 move to 1 and 2, and slot 3 is zeroed. Slots from
    // limit on stay untouched, so a limit of 7 spares AVI options kept in the eighth entry.
    const int end = std::min(limit, BACKUP_MEDIA_COUNT);
    if (!slots || index < 0 || index >= end)
        return false;
    for (int i = index; i + 1 < end; ++i)
        std::memcpy(&slots[i], &slots[i + 1], sizeof slots[i]);
    std::memset(&slots[end - 1], 0, sizeof slots[end - 1]);
    return true;
}

bool CBackupMedia::SwapSlots(tagBACKUP_MEDIA* slots, int limit, int a, int b) {
    const int end = std::min(limit, BACKUP_MEDIA_COUNT);
    if (!slots || a < 0 || b < 0 || a >= end || b >= end)
        return false;
    // Free slots are exchanged as well, so keeping the used ones in front is up to the caller.
    std::swap(slots[a], slots[b]);
    return true;
}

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
    // The count is bounded before it enters the size product. The exact length, 544 bytes for two
    // media, guarantees a whole record to each TakeRecord below, whose result is therefore not
    // tested.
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

// To walk the active entries, pass the last answer plus 1 until the result is negative. Entries
// read from a file may be inactive, hence the skipping.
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
    // The cap matches the one in FromBytes, so a list grown here can be read back after saving.
    if (!media || media->dwType == BACKUP_MEDIA_NONE || m_items.size() >= kMaxMedia)
        return -1;
    m_items.push_back(*media);
    return GetCount() - 1;
}
