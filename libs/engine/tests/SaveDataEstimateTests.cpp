/*
 * Checks the size estimates of CSaveDataInformation against a small store built afresh for each
 * fixture test. A time range is turned into a first and a last box number through the time index,
 * and the listed boxes between those numbers set the expected size, a fixed amount per box. List
 * and index must therefore agree, so the fixture fills both with the same three boxes. The last
 * test needs no store and measures files in a folder instead.
 */
#include "libs/engine/SaveDataInformation.h"
#include "platform/storerecords/SITimeIndex.h"
#include "platform/tools/VTime.h"
#include "platform/videodb/ConstitutionData2.h"
#include "platform/videodb/IndexManager2.h"
#include "platform/videodb/TotalIndexManager2.h"
#include "platform/videodb/VUtil.h"
#include "platform/videodb/VdbCodes.h"
#include "testing/ScopedEnv.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

const GUID kEstimateSite{0xE571, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
const std::string kFolder = "C:\\vdb\\EST";

// A store whose list holds the boxes numbered 5, 8 and 9 (6 and 7 are gone) and whose time
// index puts 10:00 in box 5, 10:05 in box 8 and 10:09 in box 9.
class Estimate : public ::testing::Test {
protected:
    // The list is opened over the index object, so the index comes first. A failed ASSERT here
    // makes GoogleTest skip the test body, so no test runs on a half-built store.
    void SetUp() override {
        ASSERT_EQ(CVUtil::MakeDirectory(kFolder.c_str()), 0);
        ASSERT_EQ(CIndexManager2::Create(kFolder.c_str(), &kEstimateSite, 1, 0x20000, 0x10000, -1), 0);
        index = std::make_unique<CTotalIndexManager2>(nullptr);
        ASSERT_EQ(index->AddIndexFile((kFolder + "\\" + CIndexManager2::kFileNames[0]).c_str(), 0), 0);
        list = std::make_unique<CConstitutionData2>();
        ASSERT_EQ(list->Open(&kEstimateSite, "", "", kFolder.c_str(), index.get(), 2, nullptr, 0, 0), 0);
        for (int box : {5, 8, 9}) {
            tagBOX_INFORMATION e{};
            std::strncpy(e.szFolder, kFolder.c_str(), sizeof(e.szFolder) - 1);
            std::snprintf(e.szBoxName, sizeof(e.szBoxName), "%08d", box);
            e.lBoxOrder = box;
            ASSERT_EQ(list->AddBox(&e), 0);
        }
        for (auto [minute, box] : {std::pair{0, 5}, {5, 8}, {9, 9}}) {
            CSITimeIndex r;
            r.dwBoxID = static_cast<uint32_t>(box);
            const CVTime t = At(minute, 0);
            // The frame ID takes the day and the hundredths of a second since midnight: 10:05 is
            // 3,630,000.
            r.FrameID.Set(static_cast<uint32_t>(t.GetTotalDay()), static_cast<uint32_t>(t.GetCSecPDay()), 0);
            ASSERT_EQ(index->AddIndex("C:\\", &r, 0), 0);
        }
    }
    static CVTime At(int minute, int second) { return CVTime(2024, 6, 1, 10, minute, second, 0); }
    tagBOX_INFORMATION Box(long id) {
        tagBOX_INFORMATION e{};
        EXPECT_EQ(list->Find(id, &e), 0);
        return e;
    }

    testing_support::ScopedTimeZone zone{"UTC"};
    testing_support::TempStation station;
    // The list is given this index as a plain pointer. Members are destroyed in reverse order, so
    // the list goes before it.
    std::unique_ptr<CTotalIndexManager2> index;
    std::unique_ptr<CConstitutionData2> list;
};

} // namespace

TEST_F(Estimate, BoxesBetweenTwoIdsCountOnlyThoseInTheStore) {
    struct Case {
        long first, last, count;
    };
    // 5 to 9 spans five numbers but three listed boxes; swapped ends count none.
    const Case cases[] = {{5, 9, 3}, {5, 8, 2}, {8, 9, 2}, {5, 5, 1}, {9, 5, 0}};
    for (const Case& c : cases) {
        tagBOX_INFORMATION a = Box(c.first), b = Box(c.last);
        EXPECT_EQ(CSaveDataInformation::GetTotBoxCount(list.get(), &a, &b, c.first, c.last), c.count)
            << c.first << ".." << c.last;
    }
    EXPECT_EQ(CSaveDataInformation::GetTotBoxCount(static_cast<CConstitutionData2*>(nullptr), nullptr,
                                                   nullptr, 5, 9),
              VDB_ERR_BAD_ARGUMENT);
}

TEST_F(Estimate, RangeEstimates) {
    // Neither end falls on a record: 10:00:30 leads back to the 10:00 record in box 5, and
    // 10:09:30 to the 10:09 record in box 9.
    CVTime from = At(0, 30), to = At(9, 30);
    long first = 0, last = 0;
    ASSERT_EQ(CSaveDataInformation::GetBoxIDInfo(index.get(), from, to, &first, &last), 0);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 9);
    // Three boxes at 66 give 198; counting the missing 6 and 7 as well would give 330.
    EXPECT_EQ(CSaveDataInformation::GetEstimateDataSize(list.get(), index.get(), from, to), 3 * 66);
    // Inside one box.
    CVTime a = At(0, 10), b = At(0, 50);
    EXPECT_EQ(CSaveDataInformation::GetEstimateDataSize(list.get(), index.get(), a, b), 66);
    // Missing objects, or a range the index does not cover.
    EXPECT_EQ(CSaveDataInformation::GetBoxIDInfo(static_cast<CTotalIndexManager2*>(nullptr), from, to, &first,
                                                 &last),
              VDB_ERR_NOT_OPEN);
    EXPECT_EQ(CSaveDataInformation::GetEstimateDataSize(nullptr, index.get(), from, to), 0);
    // The range runs from 9:00 to 9:30 and ends before the first record at 10:00, so no box can be
    // named for it.
    CVTime early = CVTime(2024, 6, 1, 9, 0, 0, 0), earlier = CVTime(2024, 6, 1, 9, 30, 0, 0);
    EXPECT_EQ(CSaveDataInformation::GetBoxIDInfo(index.get(), early, earlier, &first, &last), VDB_ERR_NONE);
    EXPECT_EQ(CSaveDataInformation::GetEstimateDataSize(list.get(), index.get(), early, earlier), 0);
}

// Box files count in whole megabytes, each rounded down; a missing file adds nothing.
TEST(EstimateBoxFiles, WholeMegabytesOfEachFile) {
    testing_support::TempStation station;
    const std::filesystem::path folder = station.Root() / "unit";
    std::filesystem::create_directories(folder);
    // Writing one byte creates the file, and the temporary stream closes at the end of its
    // statement, before resize_file sets the exact length.
    const auto sized = [&](const char* name, uintmax_t bytes) {
        std::ofstream(folder / name).put('x');
        std::filesystem::resize_file(folder / name, bytes);
    };
    sized("00000001.box", 1048575);
    sized("00000001.bix", 3 * 1048576 + 5);
    sized("00000002.box", 1048576);
    sized("00000004.box", 7 * 1048576);
    // Box 1 gives 0 + 3 and box 2 gives 1. Adding up the bytes before rounding would give 5.
    EXPECT_EQ(CSaveDataInformation::GetEstimateBoxUnitDataSize(folder.c_str(), 1, 2), 4);
    EXPECT_EQ(CSaveDataInformation::GetEstimateBoxUnitDataSize(folder.c_str(), 1, 1), 3);
    EXPECT_EQ(CSaveDataInformation::GetEstimateBoxUnitDataSize(folder.c_str(), 3, 4), 7);
    EXPECT_EQ(CSaveDataInformation::GetEstimateBoxUnitDataSize(folder.c_str(), 2, 1), 0);
    EXPECT_EQ(CSaveDataInformation::GetEstimateBoxUnitDataSize(nullptr, 1, 2), 0);
}
