// The media slots of a job (first free slot, duplicates, removal from the middle, swaps, the eighth
// slot), the media's display forms, and the disk list read from a recorder's file or made from
// this station's drives.
#include "platform/base/DriveMap.h"
#include "platform/setupfiles/BackupMedia.h"
#include "platform/setupfiles/DiskList.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// snprintf cuts text that is too long and still terminates it. The zeroed record keeps unused
// bytes equal between two media built alike.
tagBACKUP_MEDIA Medium(uint32_t type, const char* drive, const char* address = "") {
    tagBACKUP_MEDIA m{};
    m.dwType = type;
    std::snprintf(m.szDrive, sizeof m.szDrive, "%s", drive);
    std::snprintf(m.szAddress, sizeof m.szAddress, "%s", address);
    return m;
}

TEST(BackupMediaSlots, AddFindsTheFirstFreeSlotAndStopsAtTheLimit) {
    tagBACKUP_MEDIA slots[BACKUP_MEDIA_COUNT]{};
    for (int i = 0; i < BACKUP_MEDIA_COUNT; ++i) {
        // The letters run with the index, from "C:" in slot 0 to "J:" in slot 7, so the slot
        // returned must equal i.
        char drive[4] = {static_cast<char>('C' + i), ':', 0, 0};
        EXPECT_EQ(CBackupMedia::AddSlot(slots, BACKUP_MEDIA_COUNT, Medium(BACKUP_MEDIA_LOCAL, drive)), i);
    }
    // The eighth slot was the last: a ninth is refused and changes nothing.
    EXPECT_EQ(CBackupMedia::FirstFreeSlot(slots, BACKUP_MEDIA_COUNT), -1);
    EXPECT_EQ(CBackupMedia::AddSlot(slots, BACKUP_MEDIA_COUNT, Medium(BACKUP_MEDIA_LOCAL, "Z:")), -1);
    EXPECT_STREQ(slots[7].szDrive, "J:");
    // A free record is never added; a limit of one (the embedded dialog) takes only one.
    tagBACKUP_MEDIA one[BACKUP_MEDIA_COUNT]{};
    // Slot 0 is free here, so the refusal comes from the record's type and not from lack of room.
    EXPECT_EQ(CBackupMedia::AddSlot(one, 1, Medium(BACKUP_MEDIA_NONE, "C:")), -1);
    EXPECT_EQ(CBackupMedia::AddSlot(one, 1, Medium(BACKUP_MEDIA_LOCAL, "C:")), 0);
    // The limit is the count passed in, not the size of the array. Slot 1 is free but lies outside
    // a count of one, so it must stay untouched.
    EXPECT_EQ(CBackupMedia::AddSlot(one, 1, Medium(BACKUP_MEDIA_LOCAL, "D:")), -1);
    EXPECT_EQ(one[1].dwType, BACKUP_MEDIA_NONE);
}

// All three parts must match. The cases change the type alone, then the address alone, and then
// look for a drive letter that is held only by a medium of the other type.
TEST(BackupMediaSlots, SameMeansTypeDriveAndAddress) {
    tagBACKUP_MEDIA slots[BACKUP_MEDIA_COUNT]{};
    CBackupMedia::AddSlot(slots, 8, Medium(BACKUP_MEDIA_LOCAL, "D:"));
    CBackupMedia::AddSlot(slots, 8, Medium(BACKUP_MEDIA_REMOTE, "E:", "10.0.0.5"));
    struct Case {
        tagBACKUP_MEDIA m;
        int found;
    } cases[] = {
        {Medium(BACKUP_MEDIA_LOCAL, "D:"), 0},
        {Medium(BACKUP_MEDIA_REMOTE, "D:"), -1},
        {Medium(BACKUP_MEDIA_REMOTE, "E:", "10.0.0.5"), 1},
        {Medium(BACKUP_MEDIA_REMOTE, "E:", "10.0.0.6"), -1},
        {Medium(BACKUP_MEDIA_LOCAL, "E:"), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBackupMedia::FindSame(slots, 8, c.m), c.found) << c.m.szDrive << " " << c.m.szAddress;
}

TEST(BackupMediaSlots, RemovalFromTheMiddleMovesTheLaterOnesUpAndClearsTheLast) {
    tagBACKUP_MEDIA slots[BACKUP_MEDIA_COUNT]{};
    for (const char* d : {"C:", "D:", "E:", "F:", "G:", "H:", "I:", "J:"})
        CBackupMedia::AddSlot(slots, 8, Medium(BACKUP_MEDIA_LOCAL, d));
    // Index 3 holds "F:". The media in slots 4 to 7 move to 3 to 6, which keeps their order and
    // leaves no gap among the used slots.
    ASSERT_TRUE(CBackupMedia::RemoveSlot(slots, 8, 3));
    const char* expected[] = {"C:", "D:", "E:", "G:", "H:", "I:", "J:"};
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(slots[i].szDrive, expected[i]);
    const tagBACKUP_MEDIA zero{};
    // The whole record is compared, because a type left behind in the last slot would make "J:"
    // appear twice and the slot count as used.
    EXPECT_EQ(std::memcmp(&slots[7], &zero, sizeof zero), 0);
    EXPECT_EQ(CBackupMedia::UsedSlots(slots, 8), 7);
    // Index 8 is one past the last slot and -1 lies before the first; both are refused.
    EXPECT_FALSE(CBackupMedia::RemoveSlot(slots, 8, 8));
    EXPECT_FALSE(CBackupMedia::RemoveSlot(slots, 8, -1));

    ASSERT_TRUE(CBackupMedia::SwapSlots(slots, 8, 0, 1));
    EXPECT_STREQ(slots[0].szDrive, "D:");
    EXPECT_STREQ(slots[1].szDrive, "C:");
    // Slot 7 is valid though free, so it is index 8 that makes the swap fail.
    EXPECT_FALSE(CBackupMedia::SwapSlots(slots, 8, 7, 8));
}

// The two forms show different parts of a remote medium: the long one gives address and drive, the
// short one name, address and port. A free record gives empty text even when it has a drive.
TEST(BackupMediaSlots, DisplayForms) {
    tagBACKUP_MEDIA remote = Medium(BACKUP_MEDIA_REMOTE, "E:", "192.168.0.9");
    std::snprintf(remote.szName, sizeof remote.szName, "%s", "Depot");
    remote.dwPort = 8090;
    tagBACKUP_MEDIA local = Medium(BACKUP_MEDIA_LOCAL, "D:");
    std::snprintf(local.szName, sizeof local.szName, "%s", "Disk");
    EXPECT_EQ(CBackupMedia::DisplayText(local), "Drive : D:");
    EXPECT_EQ(CBackupMedia::DisplayText(remote), "Network : 192.168.0.9:E:");
    EXPECT_EQ(CBackupMedia::ShortText(local), "Disk[D:]");
    EXPECT_EQ(CBackupMedia::ShortText(remote), "Depot[192.168.0.9:8090]");
    EXPECT_EQ(CBackupMedia::DisplayText(Medium(BACKUP_MEDIA_NONE, "C:")), "");
    // A field without its terminator is read within its bound.
    std::memset(local.szDrive, 'X', sizeof local.szDrive);
    EXPECT_EQ(CBackupMedia::DisplayText(local), "Drive : " + std::string(64, 'X'));
}

TEST(DiskList, FileRoundTripAndRefusals) {
    testing_support::TempStation station;
    CDiskList list;
    list.Add('C', CDiskList::kDiskFixed);
    // Letters are accepted in either case and kept in lower case: 'C' comes back as "c:". HasDisk
    // takes a full path and ignores case too, so "E:\\vdb" finds the drive added as 'e'.
    list.Add('e', CDiskList::kDiskCdRom);
    const std::string path = (station.Root() / "backupdisklist.dat").string();
    ASSERT_TRUE(list.SaveFile(path));
    CDiskList read;
    ASSERT_TRUE(read.Open(path));
    ASSERT_EQ(read.GetItemCount(), 2);
    EXPECT_EQ(read.GetDiskName(0), "c:");
    EXPECT_EQ(read.GetDiskType(1), CDiskList::kDiskCdRom);
    EXPECT_TRUE(read.HasDisk("E:\\vdb"));
    EXPECT_FALSE(read.HasDisk("d:\\"));
    // An index past the end gives an empty name.
    EXPECT_EQ(read.GetDiskName(2), "");

    const std::string good = list.ToBytes();
    std::string badName = good;
    // Byte 16 is the first disk's name and byte 12 the low byte of the count. The count of 27 is
    // one more than there are drive letters.
    badName[16] = '1';
    std::string badCount = good;
    badCount[12] = 27;
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {{"short", good.substr(0, good.size() - 1)},
                 {"long", good + '\0'},
                 {"name not a drive", badName},
                 {"count past the table", badCount},
                 {"empty", ""}};
    for (const Case& c : cases) {
        CDiskList bad;
        // A disk is added first so that the check below means something: a refused read empties
        // the list. The holiday lists differ here, as they keep their contents when a file is
        // refused.
        bad.Add('Z', CDiskList::kDiskFixed);
        EXPECT_FALSE(bad.FromBytes(c.bytes)) << c.what;
        EXPECT_EQ(bad.GetItemCount(), 0) << c.what;
    }
    // A missing file has the same effect, and the two disks read earlier are gone.
    EXPECT_FALSE(read.Open((station.Root() / "missing.dat").string()));
    EXPECT_EQ(read.GetItemCount(), 0);
}

TEST(DiskList, StationDrivesFollowTheirKindsAndSwitches) {
    testing_support::TempStation station;
    // A folder named after a letter under "drives" stands for a drive of the station. C is given
    // no kind below and counts as a fixed disk.
    for (char letter : {'c', 'd', 'e'})
        std::filesystem::create_directories(station.Root() / "drives" / std::string(1, letter));
    ASSERT_TRUE(plat::SetDriveKind('D', plat::DriveKind::CdRom));
    ASSERT_TRUE(plat::SetDriveKind('E', plat::DriveKind::Network));
    CDiskList all;
    all.Open(1, 1, 0, 1, 1, 1, 0);
    ASSERT_EQ(all.GetItemCount(), 3);
    EXPECT_EQ(all.GetDiskType(0), CDiskList::kDiskFixed);
    EXPECT_EQ(all.GetDiskType(1), CDiskList::kDiskCdRom);
    EXPECT_EQ(all.GetDiskType(2), CDiskList::kDiskNetwork);
    CDiskList fixedOnly;
    // With only the first switch on, just the fixed disk is listed, although the folders of d and
    // e still exist.
    fixedOnly.Open(1, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(fixedOnly.GetItemCount(), 1);
    EXPECT_EQ(fixedOnly.GetDiskName(0), "c:");
}

} // namespace
