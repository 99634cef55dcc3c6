// CBackupMedia, the list of backup media a site knows (BackupMedia.dat): local drives and
// station backup servers that a backup schedule may write to. An entry is active when its type is
// not BACKUP_MEDIA_NONE.
//
// BackupMedia.dat, the form written here (little-endian):
//   header, 16 bytes: "DZBKMEDI" (8 bytes, no NUL), u32 version (1), u32 count
//   then count tagBACKUP_MEDIA records of 264 bytes, in list order
// A file is read only when its length is exactly what its header announces and the count is at
// most kMaxMedia. The records are kept as read (texts are read within their fields by whoever
// shows them). The file holds the remote media's passwords, so it is written readable by its
// owner only.
#pragma once

#include "platform/setupfiles/BackupRecords.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct tagBACKUP_MEDIA_FILE_HEADER {
    char szMagic[8];
    uint32_t dwVersion;
    uint32_t dwCount;
};
static_assert(sizeof(tagBACKUP_MEDIA_FILE_HEADER) == 16);
static_assert(offsetof(tagBACKUP_MEDIA_FILE_HEADER, dwCount) == 12);
inline constexpr char kBackupMediaMagic[8] = {'D', 'Z', 'B', 'K', 'M', 'E', 'D', 'I'};
inline constexpr uint32_t kBackupMediaVersion = 1;

class CBackupMedia {
public:
    static constexpr uint32_t kMaxMedia = 64;
    static constexpr size_t kMaxFileSize =
        sizeof(tagBACKUP_MEDIA_FILE_HEADER) + kMaxMedia * sizeof(tagBACKUP_MEDIA);

    CBackupMedia() = default;
    virtual ~CBackupMedia() = default;
    CBackupMedia(const CBackupMedia&) = delete;
    CBackupMedia& operator=(const CBackupMedia&) = delete;

    // Reads BackupMedia.dat (station path); true when it was read. A file that is missing or not
    // of the form leaves the list as it was.
    bool Create(const std::string& path);
    // Empties the list; false: no file was read.
    bool Create();
    // Writes the list whole, owner-only; true when written (a failed write keeps the old file).
    bool SaveFile(const std::string& path) const;

    // The first active index at or after start; negative when there is none.
    int GetNextActiveItem(int start) const;
    // Copies entry index; false for an index out of range or a null record.
    bool GetItem(int index, tagBACKUP_MEDIA* media) const;
    // Appends a copy; its index, or negative for a null or inactive record or a full list.
    int AddMedia(const tagBACKUP_MEDIA* media);
    int GetCount() const { return static_cast<int>(m_items.size()); }

    bool FromBytes(std::string_view bytes);
    std::string ToBytes() const;

    // How lists show a medium: "Drive : X:" (local), "Network : address:X:" (backup server);
    // empty for a free entry. The short forms: "name[X:]" and "name[address:port]".
    static std::string DisplayText(const tagBACKUP_MEDIA& media);
    static std::string ShortText(const tagBACKUP_MEDIA& media);

    // Operations on a job's ordered media slots (the first `limit` of the schedule's eight; used
    // entries first, free entries of type 0 after them).
    // The first free slot below limit; negative when every slot is used.
    static int FirstFreeSlot(const tagBACKUP_MEDIA* slots, int limit);
    // The number of used slots below limit (they come first).
    static int UsedSlots(const tagBACKUP_MEDIA* slots, int limit);
    // The used slot of the same type, drive and address as media; negative when there is none.
    static int FindSame(const tagBACKUP_MEDIA* slots, int limit, const tagBACKUP_MEDIA& media);
    // Copies media into the first free slot: its index, or negative when the slots are full or
    // media is free.
    static int AddSlot(tagBACKUP_MEDIA* slots, int limit, const tagBACKUP_MEDIA& media);
    // Removes slot index, moving the later slots up and clearing the last; false out of range.
    static bool RemoveSlot(tagBACKUP_MEDIA* slots, int limit, int index);
    // Exchanges two slots; false when either is out of range.
    static bool SwapSlots(tagBACKUP_MEDIA* slots, int limit, int a, int b);

private:
    std::vector<tagBACKUP_MEDIA> m_items;
};
