// The box list and the file wrapper.
#include "libs/videostore/VFile.h"
#include "platform/storerecords/VDBList.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>

namespace {

// A negative order is named "00000000" while lBoxOrder keeps its sign, so Box(-1) and Box(0)
// differ only in lBoxOrder.
tagBOX_INFORMATION Box(int32_t order) {
    tagBOX_INFORMATION box{};
    std::snprintf(box.szFolder, sizeof(box.szFolder), "C:\\vdb\\SITE");
    std::snprintf(box.szBoxName, sizeof(box.szBoxName), "%08d", order < 0 ? 0 : order);
    box.lBoxOrder = order;
    return box;
}

// Reads through Get in index order, so a comparison checks the sequence as well as the contents.
std::vector<int32_t> Orders(const CVDBList& list) {
    std::vector<int32_t> out;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        out.push_back(list.Get(i)->lBoxOrder);
    return out;
}

} // namespace

// With no array every call must refuse, and AddSize does not make a first one: it answers 0 here.
TEST(VDBList, CreateZeroLeavesNoArray) {
    CVDBList list;
    const tagBOX_INFORMATION box = Box(1);
    EXPECT_EQ(list.Create(0), 0);
    EXPECT_EQ(list.GetArray(), nullptr);
    EXPECT_EQ(list.Add(&box), 0);
    EXPECT_EQ(list.AddSize(5), 0);
    EXPECT_EQ(list.Set(0, &box), 0);
    EXPECT_EQ(list.Get(0), nullptr);
    EXPECT_EQ(list.GetFirstItem(), nullptr);
    EXPECT_EQ(list.GetLastItem(), nullptr);
    EXPECT_EQ(list.Delete(0), 0);
}

TEST(VDBList, FullListGrowsOnlyWhenAsked) {
    CVDBList list;
    ASSERT_EQ(list.Create(2), 1);
    const tagBOX_INFORMATION a = Box(3), b = Box(1), c = Box(2);
    EXPECT_EQ(list.Add(&a), 1);
    EXPECT_EQ(list.Add(&b), 1);
    EXPECT_EQ(list.IsFull(), 1);
    EXPECT_EQ(list.Add(&c), 0);
    // The cast picks the overload for a single item; a bare nullptr would fit the one taking a
    // list as well.
    EXPECT_EQ(list.Add(static_cast<const tagBOX_INFORMATION*>(nullptr)), 0);
    ASSERT_EQ(list.AddSize(1), 1);
    EXPECT_EQ(list.GetSize(), 3u);
    EXPECT_EQ(list.Add(&c), 1);
    EXPECT_EQ(Orders(list), (std::vector<int32_t>{3, 1, 2}));
    EXPECT_NE(list.Get(0), &a); // items are copies
    EXPECT_STREQ(list.Get(0)->szBoxName, "00000003");

    // Another list is appended whole, growing by 500 entries.
    CVDBList big;
    ASSERT_EQ(big.Create(1), 1);
    ASSERT_EQ(big.Add(&list), 1);
    EXPECT_EQ(big.GetCount(), 3u);
    // Three items do not fit the single entry, so one step of growth gives 1 + 500 = 501.
    EXPECT_EQ(big.GetSize(), 501u);
    // The list grows while it is its own source, so the number to copy has to be the count from
    // before the call: 3 + 3 = 6.
    ASSERT_EQ(big.Add(&big), 1); // to itself: each item once
    EXPECT_EQ(Orders(big), (std::vector<int32_t>{3, 1, 2, 3, 1, 2}));
    CVDBList fresh;
    ASSERT_EQ(fresh.Add(&list), 1);
    EXPECT_EQ(fresh.GetSize(), 500u);
}

TEST(VDBList, SortDeleteAndUsedCount) {
    CVDBList list;
    ASSERT_EQ(list.Create(8), 1);
    for (int32_t order : {5, -1, 2, 0, 9}) {
        const tagBOX_INFORMATION box = Box(order);
        list.Add(&box);
    }
    list.SortList();
    EXPECT_EQ(Orders(list), (std::vector<int32_t>{-1, 0, 2, 5, 9}));
    // Of the five orders only 2, 5 and 9 count as used; -1 and 0 do not.
    EXPECT_EQ(list.GetUsedCnt(), 3u);

    // The last item takes the deleted place and the list is sorted again.
    ASSERT_EQ(list.Delete(0), 1);
    // 9 moves into place 0, giving 9, 0, 2, 5, and the sort restores the order.
    EXPECT_EQ(Orders(list), (std::vector<int32_t>{0, 2, 5, 9}));
    // The limit is the count of 4, not the room for 8, so index 4 is refused.
    EXPECT_EQ(list.Delete(4), 0);
    ASSERT_EQ(list.Delete(3), 1);
    EXPECT_EQ(Orders(list), (std::vector<int32_t>{0, 2, 5}));
    EXPECT_EQ(list.GetFirstItem()->lBoxOrder, 0);
    EXPECT_EQ(list.GetLastItem()->lBoxOrder, 5);

    const tagBOX_INFORMATION replaced = Box(7);
    // Set does not sort: the list is now 0, 7, 5, and a sort would have put 5 at index 1.
    EXPECT_EQ(list.Set(1, &replaced), 1);
    EXPECT_EQ(list.Get(1)->lBoxOrder, 7);
    EXPECT_EQ(list.Set(3, &replaced), 0);
    list.Destroy();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.GetSize(), 0u);
}

TEST(VFile, OpenReadWriteSeekAndClose) {
    testing_support::TempStation station;
    std::filesystem::create_directories(station.Root() / "drives/d/vdb");
    CVFile file;
    EXPECT_EQ(file.GetFilePath(), nullptr);
    EXPECT_EQ(file.Read(nullptr, 0), -1);
    EXPECT_EQ(file.Tell(), -1);
    EXPECT_EQ(file.GetLength(), -1);

    const int fd = file.Open("D:\\vdb\\Box.lst", O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_STREQ(file.GetFilePath(), "D:\\vdb\\Box.lst");
    EXPECT_EQ(file.GetOpenFlag(), O_RDWR | O_CREAT);
    EXPECT_EQ(file.GetOpenMode(), 0600);
    EXPECT_EQ(file.Write("abcdef", 6), 6);
    EXPECT_EQ(file.Seek(2, SEEK_SET), 2);
    EXPECT_EQ(file.GetLength(), 6);
    EXPECT_EQ(file.Tell(), 2); // GetLength puts the position back
    char buf[8] = {};
    // Four of the six bytes lie past position 2, so a request for 8 is answered short. The zeroed
    // buffer supplies the terminator for the string comparison.
    EXPECT_EQ(file.Read(buf, 8), 4);
    EXPECT_STREQ(buf, "cdef");
    EXPECT_EQ(file.Flush(), 0);
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(file.Close(), -1); // no descriptor is touched twice
    EXPECT_EQ(file.GetFilePath(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(station.Root() / "drives/d/vdb/Box.lst"));

    // The same file in another spelling is found; a missing folder is not made.
    EXPECT_GE(file.Open("d:\\VDB\\box.LST", O_RDONLY, 0), 0);
    EXPECT_EQ(file.GetLength(), 6);
    // The wrapper still held Box.lst; after the failed open it reports no path, not the earlier
    // one.
    EXPECT_EQ(file.Open("D:\\none\\x", O_RDONLY, 0), -1);
    EXPECT_EQ(file.GetFilePath(), nullptr);
}
