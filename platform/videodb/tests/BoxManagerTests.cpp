/*
 * Makes one small box on disk and checks what a writer puts into its index part (.bix) and data
 * part (.box), mostly by opening the files again with a separate reader. The usual path is
 * CreateBox, LoadBox with the two headers it filled in, Write, then CloseBox or the writer's
 * destructor, and last a reader's LoadBox, GetLastIndex and GetFileHeader. Other tests cover
 * refused sizes and arguments, a full box, continuing, reusing and emptying a box, and a damaged
 * header copy.
 */
#include "platform/storerecords/VFrame2.h"
#include "platform/videodb/BoxManagerLocalWriteReader2.h"
#include "platform/videodb/BoxManagerWriter2.h"
#include "platform/videodb/VdbCodes.h"
#include "platform/videodb/VdbFormat.h"
#include "platform/videodb/tests/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vdb_test;

namespace {

constexpr long kIndexSize = 4096 + 80 * 64; // room for 64 frames
constexpr long kDataSize = 4096 + 40000;

const GUID kSite{0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

// GoogleTest builds a new fixture for each test, so no frames carry over from one to the next. The
// index and frame members hold the headers from CreateBox, and most tests hand them on to LoadBox.
class Box : public ::testing::Test {
protected:
    void SetUp() override {
        // The box number is 7 although the path is that of box 1, so a test that reads 7 back
        // knows it came from the headers and not from the file name.
        ASSERT_EQ(CBoxManagerBase2::CreateBox(path.c_str(), &kSite, 7, kIndexSize, kDataSize, &index, &frame),
                  0);
    }

    // Writes n frames of cameras 0-2, a hundredth apart from base, into the writer.
    void WriteFrames(CBoxManagerWriter2& writer, int n, int first = 0) {
        // Time and camera follow from i alone, so a test can work out the last frame: after 20
        // frames it is i = 19, at base + 19, camera 1. A second call continues the series through
        // first.
        for (int i = first; i < first + n; ++i) {
            auto f = MakeFrame({base + i, i % 3, i % 5 == 0 ? 1 : 3});
            // A failed ASSERT leaves only this helper; the calling test goes on with fewer frames
            // and fails again at its later checks.
            ASSERT_EQ(writer.Write(f.get()), 0) << "frame " << i;
        }
    }

    Station station;
    std::string path = Station::Box(1);
    CSIhBoxFileIndex index;
    CSIhBoxFileFrame frame;
    CVTime base{2024, 3, 1, 10, 0, 0, 0};
};

} // namespace

TEST_F(Box, CreateBoxWritesHeadersWithTheNumber) {
    EXPECT_EQ(static_cast<int32_t>(index.dwHead[vdb::kIxBoxNumber]), 7);
    EXPECT_EQ(index.dwHead[vdb::kIxVersion], 0x200u);
    // (kIndexSize - 4096) / 80 = 5120 / 80 = 64 records.
    EXPECT_EQ(index.dwHead[vdb::kIxCapacity], 64u);
    EXPECT_EQ(frame.dwWords[vdb::kDwBoxNumber], 7u);
    EXPECT_EQ(std::filesystem::file_size(Station::Local(path + ".box")), static_cast<uintmax_t>(kDataSize));
    // An index size of 100 does not even cover the 4096 bytes kIndexSize sets aside before its
    // records.
    EXPECT_EQ(CBoxManagerBase2::CreateBox(path.c_str(), &kSite, 1, 100, kDataSize, nullptr, nullptr),
              VDB_ERR_BAD_ARGUMENT);
}

// Data offsets are 32-bit words: a data part of 4 GiB or more is refused before any room is
// taken on the disk, both when a box is made and when one is loaded to be filled.
TEST_F(Box, DataSizesBeyondThirtyTwoBitsAreRefused) {
    // The cast comes before the addition, so this is 4294967296 only where long is wider than 32
    // bits; with a 32-bit long the sum would not be a large size at all.
    const long tooLarge = static_cast<long>(UINT32_MAX) + 1;
    const std::string other = Station::Box(2);
    EXPECT_EQ(CBoxManagerBase2::CreateBox(other.c_str(), &kSite, 2, kIndexSize, tooLarge, nullptr, nullptr),
              VDB_ERR_BAD_ARGUMENT);
    EXPECT_FALSE(std::filesystem::exists(Station::Local(other + ".box")));
    CBoxManagerWriter2 writer;
    EXPECT_EQ(writer.LoadBox(path.c_str(), kIndexSize, tooLarge, 1, &index, &frame, nullptr),
              VDB_ERR_BAD_ARGUMENT);
    EXPECT_EQ(std::filesystem::file_size(Station::Local(path + ".box")), static_cast<uintmax_t>(kDataSize));
    // The box itself is untouched and loads with its own size.
    ASSERT_EQ(writer.LoadBox(path.c_str(), kIndexSize, kDataSize, 1, &index, &frame, nullptr), 0);
    // A refused LoadBox leaves the writer object usable for a correct one.
    EXPECT_EQ(writer.IsOpen(), 1);
}

TEST_F(Box, WrittenFramesAreReadBackAfterClose) {
    CBoxManagerWriter2 writer;
    ASSERT_EQ(writer.LoadBox(path.c_str(), kIndexSize, kDataSize, 1, &index, &frame, nullptr), 0);
    WriteFrames(writer, 20);
    tagIDENTIFY id{};
    ASSERT_EQ(writer.GetBoxID(&id), 0);
    EXPECT_EQ(id.lBoxID, 7);
    std::string indexPath;
    ASSERT_EQ(writer.GetIndexPath(&indexPath), 0);
    EXPECT_EQ(indexPath, path + ".bix");
    ASSERT_EQ(writer.CloseBox(), 0);
    EXPECT_EQ(writer.IsOpen(), 0);

    CBoxManagerLocalWriteReader2 reader;
    // The reader refuses mode 5, which the writer accepts for continuing a box.
    EXPECT_EQ(reader.LoadBox(path.c_str(), 5, nullptr), VDB_ERR_BAD_ARGUMENT);
    ASSERT_EQ(reader.LoadBox(path.c_str(), 2, nullptr), 0);
    CSIBoxIndex last;
    ASSERT_EQ(reader.GetLastIndex(&last), 0);
    EXPECT_EQ(last.GetFrameTime(), base + 19);
    EXPECT_EQ(last.FrameID.GetCamera(), 19 % 3);
    CSIhBoxFileIndex header;
    ASSERT_EQ(reader.GetFileHeader(&header, nullptr), 0);
    EXPECT_EQ(header.dwHead[vdb::kIxCount], 20u);
    // The state is 0 only because the writer was closed; while a box is open for writing it is
    // kStateWriting, as the continue test checks.
    EXPECT_EQ(header.dwHead[vdb::kIxState], 0u);
}

// Grouped parts and whole frames make the same bytes on disk.
TEST_F(Box, GroupedWriteStoresTheSameFrame) {
    CBoxManagerWriter2 writer;
    ASSERT_EQ(writer.LoadBox(path.c_str(), kIndexSize, kDataSize, 1, &index, &frame, nullptr), 0);
    auto whole = MakeFrame({base, 2, 1, 40});
    ASSERT_EQ(writer.Write(whole.get()), 0);
    CSIBoxIndex header = *whole->GetIndex();
    // Only time and camera change, so the copied header still counts the same video length. One
    // hundredth past 10:00 stays within the day.
    header.FrameID.Set(header.FrameID.GetTotalDay(), header.FrameID.GetCSecPDay() + 1, 2);
    BYTE* video = nullptr;
    long videoLength = 0;
    whole->GetVideoBuffer(&video, &videoLength);
    tagFRAMEGROUP2 group{&header, nullptr, videoLength, video, 0, nullptr, 0, nullptr};
    ASSERT_EQ(writer.Write(&group), 0);
    group.lVideoLength = videoLength - 1; // no longer what the header counts
    EXPECT_EQ(writer.Write(&group), VDB_ERR_FRAME);
    ASSERT_EQ(writer.CloseBox(), 0);

    CBoxManagerLocalWriteReader2 reader;
    ASSERT_EQ(reader.LoadBox(path.c_str(), 2, nullptr), 0);
    CSIBoxIndex last;
    ASSERT_EQ(reader.GetLastIndex(&last), 0);
    // The last record is still that of the accepted group, so the refused write added none.
    EXPECT_EQ(std::memcmp(&last, &header, sizeof(header)), 0);
}

TEST_F(Box, FullBoxesAndRefusedCalls) {
    CBoxManagerWriter2 writer;
    auto f = MakeFrame({base, 0, 1, 1000});
    EXPECT_EQ(writer.Write(f.get()), VDB_ERR_NOT_OPEN);
    EXPECT_NE(writer.IsDataFull(10), 0);
    ASSERT_EQ(writer.LoadBox(path.c_str(), kIndexSize, kDataSize, 1, &index, &frame, nullptr), 0);
    EXPECT_EQ(writer.LoadBox(path.c_str(), kIndexSize, kDataSize, 3, &index, &frame, nullptr),
              VDB_ERR_BAD_ARGUMENT);
    // Loads again after the refusal, so the steps below do not depend on what a refused load
    // leaves of the earlier one.
    ASSERT_EQ(writer.LoadBox(path.c_str(), kIndexSize, kDataSize, 1, &index, &frame, nullptr), 0);
    int written = 0;
    while (!writer.IsDataFull(f->GetIndex()->dwDataLen)) {
        ASSERT_EQ(writer.Write(f.get()), 0);
        ++written;
    }
    // One frame takes 1084 bytes: 36 take 39024, and a 37th would need 40108.
    EXPECT_EQ(written, 36); // 40000 bytes hold 36 frames of 16 + 60 + 1008 bytes
    EXPECT_EQ(writer.Write(f.get()), VDB_ERR_BOX_DATA_FULL);
    // The two limits are separate: 36 of the 64 index records are used when the data part is full.
    EXPECT_EQ(writer.IsIndexFull(), 0);
    // The cast picks the overload, since Write also takes a tagFRAMEGROUP2 pointer.
    EXPECT_EQ(writer.Write(static_cast<CVFrame2*>(nullptr)), VDB_ERR_BAD_ARGUMENT);
}

TEST_F(Box, ContinueAppendsAfterTheLastFrame) {
    {
        CBoxManagerWriter2 writer;
        ASSERT_EQ(writer.LoadBox(path.c_str(), kIndexSize, kDataSize, 1, &index, &frame, nullptr), 0);
        WriteFrames(writer, 10);
    } // the destructor closes the box cleanly
    CBoxManagerWriter2 writer;
    // Mode 5 gets no headers from the caller and goes on from what the box holds; mode 1 is given
    // them.
    ASSERT_EQ(writer.LoadBox(path.c_str(), kIndexSize, kDataSize, 5, nullptr, nullptr, nullptr), 0);
    CVTime last;
    EXPECT_EQ(writer.Recovery(&last), 0); // closed cleanly: nothing to repair
    EXPECT_EQ(last, base + 9);
    WriteFrames(writer, 10, 10);
    // A recorder's commit goes on in the background, and the box stays writable through ReOpen;
    // Flush waits for everything.
    ASSERT_EQ(writer.SetFileHeader(nullptr, nullptr, 1), 0);
    ASSERT_EQ(writer.ReOpen(), 0);
    WriteFrames(writer, 5, 20);
    ASSERT_EQ(writer.Flush(), 0);
    CSIhBoxFileIndex header;
    ASSERT_EQ(writer.GetFileHeader(&header, nullptr), 0);
    // 10 frames before the reopening, 10 after it and 5 after ReOpen make 25.
    EXPECT_EQ(header.dwHead[vdb::kIxCount], 25u);
    EXPECT_EQ(header.dwHead[vdb::kIxState], vdb::kStateWriting);
}

// A reused box takes the new number, and its earlier frames are gone.
TEST_F(Box, ReuseCutsOffTheEarlierFrames) {
    {
        CBoxManagerWriter2 writer;
        ASSERT_EQ(writer.LoadBox(path.c_str(), kIndexSize, kDataSize, 1, &index, &frame, nullptr), 0);
        WriteFrames(writer, 10);
    }
    CBoxManagerLocalWriteReader2 reader;
    ASSERT_EQ(reader.LoadBox(path.c_str(), 2, nullptr), 0);
    ASSERT_EQ(reader.GetFileHeader(&index, &frame), 0);
    reader.CloseBox();
    // The headers are read from the box and changed in three places, so the other fields stay as
    // they were. The number stands in both headers and must change in both; the zero count drops
    // the ten old frames.
    index.dwHead[vdb::kIxBoxNumber] = 8;
    index.dwHead[vdb::kIxCount] = 0;
    frame.dwWords[vdb::kDwBoxNumber] = 8;
    {
        CBoxManagerWriter2 writer;
        ASSERT_EQ(writer.LoadBox(path.c_str(), kIndexSize, kDataSize, 1, &index, &frame, nullptr), 0);
        auto f = MakeFrame({base + 5000, 1, 1});
        ASSERT_EQ(writer.Write(f.get()), 0);
    }
    ASSERT_EQ(reader.LoadBox(path.c_str(), 2, nullptr), 0);
    tagIDENTIFY id{};
    reader.GetBoxID(&id);
    EXPECT_EQ(id.lBoxID, 8);
    CSIBoxIndex last;
    ASSERT_EQ(reader.GetLastIndex(&last), 0);
    EXPECT_EQ(last.GetFrameTime(), base + 5000);
    CSIhBoxFileIndex header;
    reader.GetFileHeader(&header, nullptr);
    EXPECT_EQ(header.dwHead[vdb::kIxCount], 1u);
}

// Emptying gives the box a negative number and no frames.
TEST_F(Box, SetEmptyBox) {
    CBoxManagerWriter2 writer;
    ASSERT_EQ(writer.LoadBox(path.c_str(), kIndexSize, kDataSize, 1, &index, &frame, nullptr), 0);
    WriteFrames(writer, 5);
    ASSERT_EQ(writer.SetEmptyBox(-3), 0);
    writer.CloseBox();
    CBoxManagerLocalWriteReader2 reader;
    ASSERT_EQ(reader.LoadBox(path.c_str(), 2, nullptr), 0);
    tagIDENTIFY id{};
    reader.GetBoxID(&id);
    EXPECT_EQ(id.lBoxID, -3);
    CSIBoxIndex last;
    // An emptied box still loads; it just has no last record to give.
    EXPECT_EQ(reader.GetLastIndex(&last), VDB_ERR_NONE);
}

// A header copy torn by a power cut leaves the other copy, which still opens the box.
TEST_F(Box, ATornHeaderCopyIsPassedOver) {
    {
        CBoxManagerWriter2 writer;
        ASSERT_EQ(writer.LoadBox(path.c_str(), kIndexSize, kDataSize, 1, &index, &frame, nullptr), 0);
        WriteFrames(writer, 6);
    }
    for (const char* ext : {".bix", ".box"}) {
        // The third character of the extension picks the second offset: 2088 in .bix, 532 in .box.
        // Offset 40 is tried in both files.
        auto bytes = ReadBytes(Station::Local(path + ext));
        // Damage whichever copy was written last.
        for (size_t at : {size_t{40}, size_t{ext[2] == 'i' ? 2048u + 40u : 512u + 20u}}) {
            // Each round starts from the undamaged bytes, so just one copy is bad at a time.
            auto damaged = bytes;
            // Flipping all eight bits changes the byte whatever it held.
            damaged[at] ^= 0xFF;
            WriteBytes(Station::Local(path + ext), damaged);
            CBoxManagerLocalWriteReader2 reader;
            ASSERT_EQ(reader.LoadBox(path.c_str(), 2, nullptr), 0) << ext << " " << at;
            CSIBoxIndex last;
            ASSERT_EQ(reader.GetLastIndex(&last), 0);
            EXPECT_EQ(last.GetFrameTime(), base + 5);
        }
        // Puts the .bix file back before the .box round, which would otherwise run with damage in
        // both files.
        WriteBytes(Station::Local(path + ext), bytes);
    }
}
