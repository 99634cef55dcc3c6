/*
 * Preallocates recording stores: index files first, then empty boxes until the space is used up.
 * The longer VFATCreate works from a free-space figure given by its caller and ends by saving a
 * box list; the shorter one asks the drive again after each box and saves no list. VFATCreateAll
 * runs the shorter one on several drives, and VFATMainIndexCreate stops after the index files.
 * Files already made stay when a later step fails.
 */
#include "libs/engine/FATCreater.h"

#include "libs/engine/DiskSpace.h"
#include "libs/engine/WriteCodes.h"
#include "platform/base/FileLookup.h"
#include "platform/storerecords/VDBList.h"
#include "platform/videodb/BoxListStore.h"
#include "platform/videodb/BoxManagerBase2.h"
#include "platform/videodb/IndexManager2.h"
#include "platform/videodb/VDBLoader.h"
#include "platform/videodb/VUtil.h"
#include "platform/videodb/VdbCodes.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

std::atomic<int32_t> CFATCreater::m_nBoxID{0};
std::atomic<int32_t> CFATCreater::m_nIndexID{0};

namespace {

constexpr int64_t kMB = 1 << 20;
constexpr int kIndexFilesBesideTime = 3; // pre-alarm, sensor and motion
constexpr int kDriveBuffer = 32;
constexpr size_t kMaxName = 64;

std::string BoxName(int64_t number) {
    char name[24];
    std::snprintf(name, sizeof(name), "%08lld", static_cast<long long>(number));
    return name;
}

// The path with its separator, as the index maker takes a folder.
std::string WithSeparator(const std::string& path) {
    return vdb::JoinPath(path, "");
}

// A drive whose space cannot be read counts as full, so callers refuse to start or stop making
// boxes.
long FreeMB(const std::string& drive) {
    long totalMB = 0, freeMB = 0;
    if (brevin::GetDiskFreeSpaceMB(drive.c_str(), &totalMB, &freeMB) != VDB_OK)
        return 0;
    return freeMB;
}

} // namespace

CFATCreater::~CFATCreater() = default;

long CFATCreater::MakeDirectory(const char* path) {
    return CVUtil::MakeDirectory(path) == VDB_OK ? WR_OK : WR_ERR_FOLDER;
}

long CFATCreater::VFATCreate(const char* root, GUID site, long freeMB, long firstNumber, int timeIndexSize,
                             int otherIndexSize, int boxDataSize, int boxIndexSize, VFAT_PROGRESS progress,
                             void* param) {
    if (!root || !*root || timeIndexSize <= 0 || otherIndexSize <= 0 || boxDataSize <= 0 || boxIndexSize <= 0)
        return WR_ERR_BAD_ARGUMENT;
    const int64_t boxKB = (static_cast<int64_t>(boxDataSize) + boxIndexSize) / 1024;
    if (boxKB <= 0)
        return WR_ERR_BAD_ARGUMENT; // boxes of no size would never fill the space
    const std::string folder = vdb::JoinPath(vdb::JoinPath(root, "VDB"), CVUtil::SUIDToString(&site));
    tagBOX_INFORMATION entry{};
    // Using >= keeps one byte of szFolder for the terminator, which the memcpy below does not
    // copy; it comes from the zeroed entry.
    if (folder.size() >= sizeof(entry.szFolder))
        return WR_ERR_BAD_ARGUMENT;
    if (MakeDirectory(folder.c_str()) != WR_OK)
        return WR_ERR_FOLDER;
    long rc =
        CIndexManager2::Create(WithSeparator(folder).c_str(), &site, 0, timeIndexSize, otherIndexSize, -1);
    if (rc != VDB_OK)
        return rc;
    if (progress && progress("Index Table", VFAT_PROGRESS_INDEX, param) == 0)
        return WR_ERR_CANCELLED;
    std::this_thread::yield();

    CVDBList list;
    list.Create(kListGrowth);
    // With 200 MB free, a 2 MB time index, 1 MB for each other index and boxes of 65 MB, 204800 -
    // 5120 = 199680 KB remain. Two boxes are made; the 66560 KB then left equal one box exactly,
    // and the loop asks for more than that, so no third follows.
    int64_t remainingKB =
        static_cast<int64_t>(freeMB) * 1024 -
        (static_cast<int64_t>(timeIndexSize) + kIndexFilesBesideTime * int64_t{otherIndexSize}) / 1024;
    int64_t number = firstNumber;
    for (int64_t r = 1; remainingKB > boxKB; ++r, ++number, remainingKB -= boxKB) {
        // The file name counts from 1 while lBoxOrder counts from firstNumber: with firstNumber
        // 501 the first box is named 00000001 and has order 501.
        const std::string name = BoxName(r);
        entry = tagBOX_INFORMATION{};
        std::memcpy(entry.szFolder, folder.c_str(), folder.size());
        std::memcpy(entry.szBoxName, name.c_str(), name.size());
        entry.lBoxOrder = static_cast<int32_t>(number);
        if (list.IsFull())
            list.AddSize(kListGrowth);
        list.Add(&entry);
        const std::string path = vdb::BoxPathOf(entry);
        rc = CBoxManagerBase2::CreateBox(path.c_str(), &site, static_cast<long>(number), boxIndexSize,
                                         boxDataSize, nullptr, nullptr);
        if (rc != VDB_OK)
            return rc; // a list naming a box that is not there would fail the recorder later
        if (progress && progress(path.c_str(), VFAT_PROGRESS_BOX, param) == 0)
            return WR_ERR_CANCELLED;
        std::this_thread::yield();
    }
    return CVDBLoader::SaveFile(vdb::JoinPath(folder, "Box.lst").c_str(), &list, &site, 0);
}

// Takes the box index size before the data size, the reverse of the longer overload; both are int,
// so the compiler will not notice a swap.
long CFATCreater::VFATCreate(const char* root, GUID site, int timeIndexSize, int otherIndexSize,
                             int boxIndexSize, int boxDataSize) {
    if (!root || !*root || timeIndexSize <= 0 || otherIndexSize <= 0 || boxIndexSize <= 0 || boxDataSize <= 0)
        return WR_ERR_BAD_ARGUMENT;
    MakeDirectory(root);
    long freeMB = FreeMB(root);
    const int64_t boxMB = (static_cast<int64_t>(boxIndexSize) + boxDataSize) / kMB;
    const int64_t needMB =
        (static_cast<int64_t>(timeIndexSize) + 2 * int64_t{otherIndexSize} + boxIndexSize + boxDataSize) /
        kMB;
    if (freeMB <= needMB)
        return WR_ERR_NO_SPACE;
    const std::string folder = WithSeparator(root);
    // The increment uses up a number even when the index cannot be made; being atomic, it gives
    // concurrent calls different numbers.
    long rc = CIndexManager2::Create(folder.c_str(), &site, m_nIndexID++, timeIndexSize, otherIndexSize, -1);
    if (rc != VDB_OK)
        return rc;
    // However the drive reports its space, no more boxes are made than the space first read holds.
    const int64_t bound =
        static_cast<int64_t>(freeMB) * kMB / (static_cast<int64_t>(boxIndexSize) + boxDataSize) + 1;
    // For 65 MB boxes and 200 MB free, bound is 3 + 1 = 4. It ends the loop even if the drive
    // keeps reporting the same free space.
    for (int64_t made = 0; boxMB < freeMB && made < bound; ++made) {
        const int32_t number = m_nBoxID++;
        const std::string path = folder + BoxName(number);
        rc = CBoxManagerBase2::CreateBox(path.c_str(), &site, number, boxIndexSize, boxDataSize, nullptr,
                                         nullptr);
        if (rc != VDB_OK)
            return rc;
        freeMB = FreeMB(root);
    }
    return WR_OK;
}

long CFATCreater::VFATMainIndexCreate(const char* root, GUID site, int timeIndexSize, int otherIndexSize) {
    if (!root || !*root || timeIndexSize <= 0 || otherIndexSize <= 0)
        return WR_ERR_BAD_ARGUMENT;
    // Only the first three characters, such as "D:\", are asked for their space, since root itself
    // may not exist yet; strnlen keeps a shorter root in bounds.
    const std::string drive(root, strnlen(root, 3));
    const int64_t needMB = (static_cast<int64_t>(timeIndexSize) + 2 * int64_t{otherIndexSize}) / kMB;
    if (FreeMB(drive) <= needMB)
        return WR_ERR_NO_SPACE;
    MakeDirectory(root);
    return CIndexManager2::Create(WithSeparator(root).c_str(), &site, 0, timeIndexSize, otherIndexSize, -1);
}

long CFATCreater::VFATCreateAll(const char* name, GUID site, int timeIndexSize, int otherIndexSize,
                                int boxIndexSize, int boxDataSize) {
    // The name becomes one folder of every drive: nothing that could lead elsewhere.
    if (!name || std::strlen(name) > kMaxName || !plat::SafeJoin("x", name))
        return WR_ERR_BAD_ARGUMENT;
    char drives[kDriveBuffer] = {};
    CVUtil::GetLocalDrives(1, 0, 0, 0, 0, drives, sizeof(drives));
    const char program =
        static_cast<char>(std::toupper(static_cast<unsigned char>(CVUtil::GetProgExcuteDrive())));
    for (const char* d = drives; *d; ++d) {
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(*d)));
        // Both letters are upper case here, so the comparison follows the alphabet: a program on D
        // skips C and D and starts with E.
        if (letter <= program)
            continue;
        char root[300];
        std::snprintf(root, sizeof(root), "%c:\\vdb\\%7s", letter, name);
        // The result is dropped, so a full or failing drive does not keep the later ones from
        // getting their store.
        VFATCreate(root, site, timeIndexSize, otherIndexSize, boxIndexSize, boxDataSize);
    }
    return WR_OK;
}
