#include "libs/engine/FATCreater.h"
#include "libs/engine/WriteCodes.h"
#include "libs/engine/tests/WritePathSupport.h"
#include "platform/videodb/BoxManagerLocalWriteReader2.h"

#include <gtest/gtest.h>

using namespace write_test;

namespace {

constexpr int kBoxIndex = 16384;
constexpr int kBoxData = 245760; // with the index part, 256 KB a box

struct Progress {
    std::vector<std::pair<std::string, long>> calls;
    size_t stopAt = 0; // the call that answers 0 (1-based); 0: never
    static int Call(const char* text, long kind, void* param) {
        auto* self = static_cast<Progress*>(param);
        self->calls.emplace_back(text, kind);
        return self->calls.size() == self->stopAt ? 0 : 1;
    }
};

vdb::BoxListData List() {
    vdb::BoxListData data;
    EXPECT_EQ(vdb::LoadBoxList(StoreFolder() + "\\Box.lst", data), 0);
    return data;
}

class StoreCreation : public ::testing::Test {
protected:
    Station station;
};

} // namespace

// Room for three and a half boxes after the index files makes three boxes.
TEST_F(StoreCreation, BoxesFillTheSpaceLeavingMoreThanOneBoxUnclaimed) {
    Progress progress;
    // Index files of 128 KB in all, then 896 KB: 3.5 boxes.
    ASSERT_EQ(CFATCreater::VFATCreate("C:\\", kSite, 1, -50, 32768, 32768, kBoxData, kBoxIndex,
                                      Progress::Call, &progress),
              0);
    const auto list = List();
    ASSERT_EQ(list.entries.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.entries[i].lBoxOrder, -50 + i);
        EXPECT_EQ(std::string(list.entries[i].szBoxName), BoxName(i + 1));
        EXPECT_EQ(std::string(list.entries[i].szFolder), StoreFolder());
        CBoxManagerLocalWriteReader2 box;
        ASSERT_EQ(box.LoadBox((StoreFolder() + "\\" + BoxName(i + 1)).c_str(), 2, nullptr), 0);
        tagIDENTIFY id{};
        box.GetBoxID(&id);
        EXPECT_EQ(id.lBoxID, -50 + i);
    }
    EXPECT_EQ(list.site.Data1, kSite.Data1);
    for (const char* name : CIndexManager2::kFileNames)
        EXPECT_TRUE(CVUtil::IsFile((StoreFolder() + "\\" + name).c_str())) << name;
    ASSERT_EQ(progress.calls.size(), 4u);
    EXPECT_EQ(progress.calls[0], (std::pair<std::string, long>{"Index Table", VFAT_PROGRESS_INDEX}));
    EXPECT_EQ(progress.calls[3],
              (std::pair<std::string, long>{StoreFolder() + "\\00000003", VFAT_PROGRESS_BOX}));
}

// Exactly one box of room is not more than one box: no box, and an empty box list.
TEST_F(StoreCreation, RoomForExactlyOneBoxMakesNone) {
    ASSERT_EQ(
        CFATCreater::VFATCreate("C:\\", kSite, 1, 1, 393216, 131072, kBoxData, kBoxIndex, nullptr, nullptr),
        0);
    EXPECT_TRUE(List().entries.empty());
    EXPECT_FALSE(CVUtil::IsFile((StoreFolder() + "\\00000001.box").c_str()));
}

TEST_F(StoreCreation, AProgressFunctionCancels) {
    Progress atIndex{{}, 1};
    EXPECT_EQ(CFATCreater::VFATCreate("C:\\", kSite, 2, 1, 32768, 32768, kBoxData, kBoxIndex, Progress::Call,
                                      &atIndex),
              WR_ERR_CANCELLED);
    EXPECT_FALSE(CVUtil::IsFile((StoreFolder() + "\\00000001.box").c_str()));
    EXPECT_FALSE(CVUtil::IsFile((StoreFolder() + "\\Box.lst").c_str()));

    Progress atSecondBox{{}, 3};
    EXPECT_EQ(CFATCreater::VFATCreate("C:\\", kSite, 2, 1, 32768, 32768, kBoxData, kBoxIndex, Progress::Call,
                                      &atSecondBox),
              WR_ERR_CANCELLED);
    EXPECT_TRUE(CVUtil::IsFile((StoreFolder() + "\\00000002.box").c_str())); // boxes made stay
    EXPECT_FALSE(CVUtil::IsFile((StoreFolder() + "\\00000003.box").c_str()));
    EXPECT_FALSE(CVUtil::IsFile((StoreFolder() + "\\Box.lst").c_str()));
}

TEST_F(StoreCreation, RefusesSizesThatMakeNoStore) {
    EXPECT_EQ(CFATCreater::VFATCreate("C:\\", kSite, 1, 1, 32768, 32768, 500, 500, nullptr, nullptr),
              WR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(
        CFATCreater::VFATCreate(nullptr, kSite, 1, 1, 32768, 32768, kBoxData, kBoxIndex, nullptr, nullptr),
        WR_ERR_BAD_ARGUMENT);
    const std::string deep = "C:\\" + std::string(100, 'd');
    EXPECT_EQ(CFATCreater::VFATCreate(deep.c_str(), kSite, 1, 1, 32768, 32768, kBoxData, kBoxIndex, nullptr,
                                      nullptr),
              WR_ERR_BAD_ARGUMENT); // the box list could not hold the folder
}

// The older form fills a small fake drive with boxes straight in the root, numbered by the
// process-wide counter, while the drive keeps a megabyte free.
TEST_F(StoreCreation, TheOlderFormFillsASmallDrive) {
    std::filesystem::create_directories(plat::DriveFolder('E'));
    FakeDrive drive(2 << 20);
    const int32_t first = CFATCreater::m_nBoxID;
    const int32_t index = CFATCreater::m_nIndexID;
    ASSERT_EQ(CFATCreater::VFATCreate("E:\\vdb\\older", kSite, 32768, 16384, 8192, 57344), 0);
    // 80 KB of index files, then boxes of 64 KB while no more than 1 MB is used.
    EXPECT_EQ(CFATCreater::m_nBoxID - first, 15);
    EXPECT_EQ(CFATCreater::m_nIndexID, index + 1);
    EXPECT_TRUE(CVUtil::IsFile(("E:\\vdb\\older\\" + BoxName(first) + ".box").c_str()));
    EXPECT_TRUE(CVUtil::IsFile(("E:\\vdb\\older\\" + BoxName(first + 14) + ".bix").c_str()));
    EXPECT_TRUE(CVUtil::IsFile("E:\\vdb\\older\\Time.inx"));
    EXPECT_LT(FakeDrive::Used(plat::DriveFolder('E')), uint64_t{2} << 20);

    FakeDrive full(0);
    EXPECT_EQ(CFATCreater::VFATCreate("E:\\vdb\\more", kSite, 32768, 16384, 8192, 57344), WR_ERR_NO_SPACE);
    EXPECT_EQ(CFATCreater::VFATMainIndexCreate("E:\\vdb\\more", kSite, 32768, 16384), WR_ERR_NO_SPACE);
}

TEST_F(StoreCreation, TheMainIndexAlone) {
    FakeDrive drive(uint64_t{1} << 30);
    ASSERT_EQ(CFATCreater::VFATMainIndexCreate("C:\\vdb\\main", kSite, 32768, 16384), 0);
    for (const char* name : CIndexManager2::kFileNames)
        EXPECT_TRUE(CVUtil::IsFile((std::string("C:\\vdb\\main\\") + name).c_str())) << name;
}

// Stores go on every mapped drive after the one that holds the station, and only there.
TEST_F(StoreCreation, EveryDriveAfterTheProgramDrive) {
    ASSERT_TRUE(plat::SetDriveFolder('D', station.Root()));
    for (char letter : {'C', 'E', 'F'})
        std::filesystem::create_directories(plat::DriveFolder(letter));
    ASSERT_EQ(CVUtil::GetProgExcuteDrive(), 'D');
    FakeDrive drive(1 << 20);
    ASSERT_EQ(CFATCreater::VFATCreateAll("SITE", kSite, 32768, 16384, 8192, 57344), 0);
    EXPECT_TRUE(CVUtil::IsFile("E:\\vdb\\   SITE\\Time.inx"));
    EXPECT_TRUE(CVUtil::IsFile("F:\\vdb\\   SITE\\Time.inx"));
    EXPECT_FALSE(CVUtil::IsDirectory("C:\\vdb"));
    EXPECT_FALSE(CVUtil::IsDirectory("D:\\vdb"));

    // A name is one plain folder name: nothing that leads out of "vdb".
    for (const char* bad : {"..", "a\\b", "a/b", "c:x", ""}) {
        EXPECT_EQ(CFATCreater::VFATCreateAll(bad, kSite, 32768, 16384, 8192, 57344), WR_ERR_BAD_ARGUMENT)
            << bad;
    }
    EXPECT_EQ(CFATCreater::VFATCreateAll(nullptr, kSite, 32768, 16384, 8192, 57344), WR_ERR_BAD_ARGUMENT);
}
