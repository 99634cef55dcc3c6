#include "platform/storerecords/VDBList.h"
#include "platform/videodb/BoxManagerWriter2.h"
#include "platform/videodb/ConstitutionData2.h"
#include "platform/videodb/VDBLoader.h"
#include "platform/videodb/VdbCodes.h"
#include "platform/videodb/tests/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vdb_test;

namespace {

tagBOX_INFORMATION Entry(int number, const char* name) {
    tagBOX_INFORMATION e{};
    std::strncpy(e.szFolder, Station::Folder().c_str(), sizeof(e.szFolder) - 1);
    std::strncpy(e.szBoxName, name, sizeof(e.szBoxName) - 1);
    e.lBoxOrder = number;
    return e;
}

std::vector<int> Numbers(CConstitutionData2& list) {
    std::vector<int> out;
    long pos = 0;
    for (long rc = list.GetFirstItemPos(&pos); rc == 0; rc = list.GetNextItemPos(&pos)) {
        tagBOX_INFORMATION e;
        EXPECT_EQ(list.GetPositionItem(pos, &e), 0);
        out.push_back(e.lBoxOrder);
    }
    return out;
}

const GUID kSite{0xAABBCCDD, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

} // namespace

TEST(BoxList, KeepsBoxOrderAndSurvivesReopening) {
    Station station;
    CConstitutionData2 list;
    EXPECT_EQ(list.Open(&kSite, "", "", Station::Folder().c_str(), nullptr, 1, nullptr, 0, 0), VDB_ERR_LIST);
    ASSERT_EQ(list.Open(&kSite, "", "", Station::Folder().c_str(), nullptr, 2, nullptr, 0, 0), 0);
    long pos = 0;
    EXPECT_EQ(list.GetFirstItemPos(&pos), VDB_ERR_NOT_FOUND);
    for (int n : {3, -2, 1}) {
        char name[16];
        std::snprintf(name, sizeof(name), "%08d", n < 0 ? 9 : n);
        auto e = Entry(n, name);
        ASSERT_EQ(list.AddBox(&e), 0);
    }
    EXPECT_EQ(Numbers(list), (std::vector<int>{-2, 1, 3}));
    ASSERT_EQ(list.SetTotalWritedBoxCount(3), 0);
    // The oldest (first) entry is reused as box 4 and moves to the end.
    tagBOX_INFORMATION first;
    ASSERT_EQ(list.GetFirstItemPos(&pos), 0);
    ASSERT_EQ(list.GetPositionItem(pos, &first), 0);
    first.lBoxOrder = 4;
    ASSERT_EQ(list.SetItem(pos, &first), 0);
    EXPECT_EQ(Numbers(list), (std::vector<int>{1, 3, 4}));
    ASSERT_EQ(list.ChangeBoxID(3, -1), 0);
    EXPECT_EQ(list.ChangeBoxID(42, 5), VDB_ERR_NOT_FOUND);

    CConstitutionData2 again;
    ASSERT_EQ(again.Open(nullptr, "", "", Station::Folder().c_str(), nullptr, 1, nullptr, 0, 0), 0);
    EXPECT_EQ(Numbers(again), (std::vector<int>{-1, 1, 4}));
    long total = 0;
    ASSERT_EQ(again.GetTotalWritedBoxCount(&total), 0);
    EXPECT_EQ(total, 3);
    GUID site{};
    ASSERT_EQ(again.GetSUID(&site), 0);
    EXPECT_EQ(std::memcmp(&site, &kSite, sizeof(site)), 0);
}

TEST(BoxList, FindAndFindNeer) {
    Station station;
    CConstitutionData2 list;
    ASSERT_EQ(list.Open(&kSite, "", "", Station::Folder().c_str(), nullptr, 2, nullptr, 0, 0), 0);
    for (int n : {5, 8, 9}) {
        auto e = Entry(n, "b");
        ASSERT_EQ(list.AddBox(&e), 0);
    }
    struct Case {
        long id;
        long direction;
        long rc;
        int found;
    };
    const Case cases[] = {{5, 1, 0, 5}, {6, 1, 0, 8}, {10, 1, VDB_ERR_NOT_FOUND, 0},
                          {7, 0, 0, 5}, {9, 0, 0, 9}, {4, 0, VDB_ERR_NOT_FOUND, 0}};
    for (const auto& c : cases) {
        tagBOX_INFORMATION e{};
        EXPECT_EQ(list.FindNeer(c.id, &e, c.direction), c.rc) << c.id << " " << c.direction;
        if (c.rc == 0) {
            EXPECT_EQ(e.lBoxOrder, c.found) << c.id << " " << c.direction;
        }
    }
    tagBOX_INFORMATION e{};
    long pos = 0;
    ASSERT_EQ(list.Find(8, &e, &pos), 0);
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(list.Find(7, &e), VDB_ERR_NOT_FOUND);
    pos = 3;
    EXPECT_NE(list.GetNextItemPos(&pos), 0);
}

TEST(BoxList, RemoveItemDeletesTheBoxFilesAndIsFileWriteFollowsTheWriter) {
    Station station;
    CConstitutionData2 list;
    ASSERT_EQ(list.Open(&kSite, "", "", Station::Folder().c_str(), nullptr, 2, nullptr, 0, 0), 0);
    CSIhBoxFileIndex index;
    CSIhBoxFileFrame frame;
    ASSERT_EQ(CBoxManagerBase2::CreateBox(Station::Box(1).c_str(), &kSite, 1, 8192, 16384, &index, &frame),
              0);
    auto e = Entry(1, "00000001");
    ASSERT_EQ(list.AddBox(&e), 0);
    tagIDENTIFY id{1};
    EXPECT_EQ(list.IsFileWrite(&id), 0);
    {
        CBoxManagerWriter2 writer;
        ASSERT_EQ(writer.LoadBox(Station::Box(1).c_str(), 8192, 16384, 1, &index, &frame, nullptr), 0);
        EXPECT_EQ(list.IsFileWrite(&id), 1);
    }
    EXPECT_EQ(list.IsFileWrite(&id), 0);
    ASSERT_EQ(list.RemoveItem(1, 1), 0);
    EXPECT_FALSE(std::filesystem::exists(Station::Local(Station::Box(1) + ".box")));
    EXPECT_FALSE(std::filesystem::exists(Station::Local(Station::Box(1) + ".bix")));
    EXPECT_EQ(list.RemoveItem(1, 1), VDB_ERR_NOT_FOUND);
}

// A damaged or foreign list is refused, never replaced by an empty one.
TEST(BoxList, DamagedListsAreRefused) {
    Station station;
    CVDBList boxes;
    ASSERT_EQ(boxes.Create(4), 1);
    auto e = Entry(1, "00000001");
    boxes.Add(&e);
    const std::string file = Station::Folder() + "\\Box.lst";
    ASSERT_EQ(CVDBLoader::SaveFile(file.c_str(), &boxes), 0);
    const auto good = ReadBytes(Station::Local(file));
    auto with = [&](size_t at, uint8_t value) {
        auto b = good;
        b[at] = value;
        return b;
    };
    const std::vector<std::vector<uint8_t>> bad = {
        {}, std::vector<uint8_t>(good.begin(), good.end() - 1), with(0, 'X'), with(8, 2), with(100, 0x41),
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        WriteBytes(Station::Local(file), bad[i]);
        CConstitutionData2 list;
        EXPECT_EQ(list.Open(nullptr, "", "", Station::Folder().c_str(), nullptr, 2, nullptr, 0, 0),
                  VDB_ERR_LIST)
            << i;
        CVDBList loaded;
        EXPECT_EQ(CVDBLoader::LoadFile(file.c_str(), &loaded), VDB_ERR_LIST) << i;
        EXPECT_EQ(ReadBytes(Station::Local(file)), bad[i]) << i;
    }
    WriteBytes(Station::Local(file), good);
    CVDBList loaded;
    ASSERT_EQ(CVDBLoader::LoadFile(file.c_str(), &loaded), 0);
    ASSERT_EQ(loaded.GetCount(), 1u);
    EXPECT_STREQ(loaded.Get(0)->szBoxName, "00000001");

    // A box name that would leave its folder is never written.
    auto escape = Entry(2, "..\\x");
    boxes.Add(&escape);
    EXPECT_EQ(CVDBLoader::SaveFile(file.c_str(), &boxes), VDB_ERR_LIST);
    CConstitutionData2 list;
    ASSERT_EQ(list.Open(nullptr, "", "", Station::Folder().c_str(), nullptr, 1, nullptr, 0, 0), 0);
    EXPECT_EQ(list.AddBox(&escape), VDB_ERR_BAD_ARGUMENT);
}

// A change whose save fails is not kept: the list in memory stays as the disk has it, and a later
// save does not write the refused change after all.
TEST(BoxList, AChangeThatCannotBeSavedIsNotKept) {
    struct Case {
        const char* name;
        long (*change)(CConstitutionData2&);
    };
    const Case cases[] = {
        {"add",
         [](CConstitutionData2& l) {
             auto e = Entry(3, "00000003");
             return l.AddBox(&e);
         }},
        {"set item",
         [](CConstitutionData2& l) {
             auto e = Entry(7, "00000001");
             return l.SetItem(1, &e);
         }},
        {"remove", [](CConstitutionData2& l) { return l.RemoveItem(1, 1); }},
        {"change number", [](CConstitutionData2& l) { return l.ChangeBoxID(2, 9); }},
        {"total written", [](CConstitutionData2& l) { return l.SetTotalWritedBoxCount(7); }},
    };
    for (const auto& c : cases) {
        Station station;
        // The list starts empty (no box files yet); box 1 is made as a writer makes it, before
        // its entry is added.
        CConstitutionData2 list;
        ASSERT_EQ(list.Open(&kSite, "", "", Station::Folder().c_str(), nullptr, 2, nullptr, 0, 0), 0);
        CSIhBoxFileIndex index;
        CSIhBoxFileFrame frame;
        ASSERT_EQ(
            CBoxManagerBase2::CreateBox(Station::Box(1).c_str(), &kSite, 1, 8192, 16384, &index, &frame), 0);
        for (int n : {1, 2}) {
            char name[16];
            std::snprintf(name, sizeof(name), "%08d", n);
            auto e = Entry(n, name);
            ASSERT_EQ(list.AddBox(&e), 0) << c.name;
        }
        ASSERT_EQ(list.SetTotalWritedBoxCount(2), 0) << c.name;
        // A folder (not empty) in the list's place: no new list can be renamed over it, so every
        // save fails. The list in memory is what the disk had.
        const auto blocker = Station::Local(Station::Folder() + "\\Box.lst");
        ASSERT_TRUE(std::filesystem::remove(blocker)) << c.name;
        ASSERT_TRUE(std::filesystem::create_directories(blocker / "held")) << c.name;
        EXPECT_EQ(c.change(list), VDB_ERR_LIST) << c.name;
        EXPECT_EQ(Numbers(list), (std::vector<int>{1, 2})) << c.name;
        long total = 0;
        ASSERT_EQ(list.GetTotalWritedBoxCount(&total), 0) << c.name;
        EXPECT_EQ(total, 2) << c.name;
        EXPECT_TRUE(std::filesystem::exists(Station::Local(Station::Box(1) + ".box"))) << c.name;

        std::filesystem::remove_all(blocker);
        ASSERT_EQ(list.SetTotalWritedBoxCount(2), 0) << c.name;
        CConstitutionData2 again;
        ASSERT_EQ(again.Open(nullptr, "", "", Station::Folder().c_str(), nullptr, 1, nullptr, 0, 0), 0)
            << c.name;
        EXPECT_EQ(Numbers(again), (std::vector<int>{1, 2})) << c.name;
    }
}

// A growing store's list made again from its box files: each box under the number its headers
// give (the data header when the index file is gone), files that tell nothing left out, the list
// saved for other readers; a store of any other kind still needs its list.
TEST(BoxList, AGrowingStoreWithoutItsListListsItsBoxFiles) {
    Station station;
    for (int n : {3, 5}) {
        CSIhBoxFileIndex index;
        CSIhBoxFileFrame frame;
        ASSERT_EQ(
            CBoxManagerBase2::CreateBox(Station::Box(n).c_str(), &kSite, n, 8192, 16384, &index, &frame), 0);
    }
    ASSERT_TRUE(std::filesystem::remove(Station::Local(Station::Box(5) + ".bix")));
    WriteBytes(Station::Local(Station::Box(4) + ".box"), std::vector<uint8_t>(4096, 0x33));

    CConstitutionData2 ring;
    EXPECT_EQ(ring.Open(&kSite, "", "", Station::Folder().c_str(), nullptr, 1, nullptr, 0, 0), VDB_ERR_LIST);
    CConstitutionData2 list;
    ASSERT_EQ(list.Open(&kSite, "", "", Station::Folder().c_str(), nullptr, 2, nullptr, 0, 0), 0);
    EXPECT_EQ(Numbers(list), (std::vector<int>{3, 5}));
    long total = 0;
    ASSERT_EQ(list.GetTotalWritedBoxCount(&total), 0);
    EXPECT_EQ(total, 5);
    tagBOX_INFORMATION e{};
    ASSERT_EQ(list.Find(5, &e), 0);
    EXPECT_EQ(vdb::BoxPathOf(e), Station::Box(5));

    CConstitutionData2 reader;
    ASSERT_EQ(reader.Open(nullptr, "", "", Station::Folder().c_str(), nullptr, 1, nullptr, 0, 0), 0);
    EXPECT_EQ(Numbers(reader), (std::vector<int>{3, 5}));
}

// The list's version moves with every change a reader must see, the changes of another writer
// of the same folder among them (once its file changed), and stays while nothing changed, so a
// reader takes the entries again only then.
TEST(BoxList, ItsVersionMovesWithEveryChangeAReaderMustSee) {
    Station station;
    CConstitutionData2 list;
    ASSERT_EQ(list.Open(&kSite, "", "", Station::Folder().c_str(), nullptr, 2, nullptr, 0, 0), 0);
    for (int n : {1, 2, 3}) {
        char name[16];
        std::snprintf(name, sizeof(name), "%08d", n);
        auto e = Entry(n, name);
        ASSERT_EQ(list.AddBox(&e), 0);
    }
    uint64_t seen = list.GetVersion();
    EXPECT_EQ(list.GetVersion(), seen);
    const auto moved = [&](const char* change) {
        const uint64_t now = list.GetVersion();
        EXPECT_NE(now, seen) << change;
        seen = now;
    };
    auto e = Entry(4, "00000004");
    ASSERT_EQ(list.AddBox(&e), 0);
    moved("a box added");
    tagBOX_INFORMATION first;
    ASSERT_EQ(list.GetPositionItem(1, &first), 0);
    first.lBoxOrder = 5;
    ASSERT_EQ(list.SetItem(1, &first), 0);
    moved("a box reused");
    ASSERT_EQ(list.ChangeBoxID(2, -2), 0);
    moved("a box renumbered");
    ASSERT_EQ(list.SetTotalWritedBoxCount(5), 0);
    moved("the count of boxes written");
    ASSERT_EQ(list.RemoveItem(1, 0), 0);
    moved("a box removed");
    EXPECT_EQ(list.ChangeBoxID(42, 6), VDB_ERR_NOT_FOUND);
    EXPECT_EQ(list.GetVersion(), seen);

    // Another writer of the same folder (another process) adds a box: the reader's list sees it.
    CConstitutionData2 other;
    ASSERT_EQ(other.Open(&kSite, "", "", Station::Folder().c_str(), nullptr, 1, nullptr, 0, 0), 0);
    auto added = Entry(7, "00000007");
    ASSERT_EQ(other.AddBox(&added), 0);
    moved("a box added by another writer");
    EXPECT_EQ(Numbers(list), Numbers(other));
    EXPECT_EQ(list.GetVersion(), seen);
}
