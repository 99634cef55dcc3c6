// CDiskList, a list of disks by name ("x:") and kind: either a recorder's disk list
// (backupdisklist.dat, fetched with the site's setup files) or this station's own drives.
//
// backupdisklist.dat, the form read and written here (little-endian):
//   header, 16 bytes: "DZDSKLST" (8 bytes, no NUL), u32 version (1), u32 count
//   then count records of 8 bytes: char name[4] ("x:" then NULs), u32 kind (kDisk*)
// A file is read only when its length is exactly what its header announces, the count is at most
// kMaxDisks and every name is a letter and a colon; anything else reads as no list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct tagDISK_LIST_HEADER {
    char szMagic[8];
    uint32_t dwVersion;
    uint32_t dwCount;
};
static_assert(sizeof(tagDISK_LIST_HEADER) == 16);

struct tagDISK_LIST_ENTRY {
    char szName[4];
    uint32_t dwKind;
};
static_assert(sizeof(tagDISK_LIST_ENTRY) == 8);

class CDiskList {
public:
    // Disk kinds.
    static constexpr uint32_t kDiskUnknown = 0;
    static constexpr uint32_t kDiskFixed = 1;
    static constexpr uint32_t kDiskCdRom = 2;
    static constexpr uint32_t kDiskFloppy = 3;
    static constexpr uint32_t kDiskRemovable = 4;
    static constexpr uint32_t kDiskRemovableLarge = 5; // a removable disk that takes a whole store
    static constexpr uint32_t kDiskNetwork = 6;
    static constexpr uint32_t kMaxDisks = 26;
    static constexpr uint32_t kVersion = 1;
    static constexpr char kMagic[8] = {'D', 'Z', 'D', 'S', 'K', 'L', 'S', 'T'};

    CDiskList() = default;
    virtual ~CDiskList() = default;

    // Reads a disk list file (station path); true when it was read. Otherwise the list is empty.
    bool Open(const std::string& path);
    // Lists this station's drives whose kind is switched on, in letter order: fixed, CD-ROM,
    // floppy, removable, network; the last two switches (ram disks, unknown kinds) have no drive
    // here and are kept for the callers' sake. Always true.
    bool Open(int fixed, int cdrom, int floppy, int removable, int network, int ramDisk, int unknown);

    int GetItemCount() const { return static_cast<int>(m_disks.size()); }
    // "x:" of entry index (lower case); empty out of range.
    std::string GetDiskName(int index) const;
    // The kind of entry index; kDiskUnknown out of range.
    uint32_t GetDiskType(int index) const;
    // True when the two-character prefix of a path names a listed disk (either case).
    bool HasDisk(std::string_view drive) const;

    void Add(char letter, uint32_t kind);
    bool FromBytes(std::string_view bytes);
    std::string ToBytes() const;
    bool SaveFile(const std::string& path) const;

private:
    std::vector<tagDISK_LIST_ENTRY> m_disks;
};
