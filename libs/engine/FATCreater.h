// Makes the stores a recorder writes in ring mode: a folder per site with its time-index files
// and a ring of empty, numbered boxes that fills the free space, listed in the store's box list.
// Everything goes through the drive map, so a store lands in the folder of a mapped drive letter
// and never on a device of its own. The operations are static.
#pragma once

#include "platform/base/WinTypes.h"

#include <atomic>
#include <cstdint>

// Called after the index files (kind 1, text "Index Table") and after each box (kind 2, the box
// path); answering 0 cancels the creation.
using VFAT_PROGRESS = int (*)(const char* text, long kind, void* param);
inline constexpr long VFAT_PROGRESS_INDEX = 1;
inline constexpr long VFAT_PROGRESS_BOX = 2;

class CFATCreater {
public:
    static constexpr uint32_t kListGrowth = 500; // box-list entries added at a time

    virtual ~CFATCreater();

    // The store of a site under root ("<root>\VDB\<site id>"): index files of timeIndexSize and
    // otherIndexSize bytes, and as many boxes of boxDataSize + boxIndexSize bytes as freeMB
    // megabytes hold while more than one box of space stays unclaimed, named "00000001" upward
    // and numbered from firstNumber. 0; 1001 (store folder not made); 1003 (bad sizes, or a
    // folder too long for the box list); 3101 (cancelled: the boxes made stay, no box list is
    // saved); the engine's error when an index file, a box or the box list cannot be written
    // (no box list is saved then either).
    static long VFATCreate(const char* root, GUID site, long freeMB, long firstNumber, int timeIndexSize,
                           int otherIndexSize, int boxDataSize, int boxIndexSize, VFAT_PROGRESS progress,
                           void* param);
    // The older form: index files (timeIndexSize, otherIndexSize bytes) and boxes of
    // boxIndexSize + boxDataSize bytes straight in root, made while the free space of root's
    // drive exceeds a box; boxes are named and numbered by the process-wide counter m_nBoxID and
    // the index by m_nIndexID. 0; 1501 (not enough space for the index files and one box); 1003
    // (bad sizes); the engine's error when an index file or a box cannot be made.
    static long VFATCreate(const char* root, GUID site, int timeIndexSize, int otherIndexSize,
                           int boxIndexSize, int boxDataSize);
    // Only the index files, in root. 0, 1501, or the engine's error.
    static long VFATMainIndexCreate(const char* root, GUID site, int timeIndexSize, int otherIndexSize);
    // The older VFATCreate on every mapped drive after the one that holds the station, each in
    // "<letter>:\vdb\<name>" (name right-aligned in 7 characters). 0, or 1003 for a name that is
    // not one plain folder name.
    static long VFATCreateAll(const char* name, GUID site, int timeIndexSize, int otherIndexSize,
                              int boxIndexSize, int boxDataSize);

    static std::atomic<int32_t> m_nBoxID;   // number of the next box of the older VFATCreate
    static std::atomic<int32_t> m_nIndexID; // number of the next index it makes

protected:
    // Makes every folder level of the path. 0, or 1001.
    static long MakeDirectory(const char* path);
};
