#include "platform/videodb/BoxManagerLocalWriteReader2.h"
#include "platform/videodb/BoxManagerWriter2.h"
#include "platform/videodb/BoxScan.h"
#include "platform/videodb/LocalDays.h"
#include "platform/videodb/VdbCodes.h"
#include "platform/videodb/VdbFormat.h"
#include "platform/videodb/tests/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace vdb_test;

namespace {

constexpr long kIndexSize = 4096 + 80 * 32;
constexpr long kDataSize = 4096 + 8192;
constexpr int kCommitted = 4; // frames written and committed before the cut

struct Snapshot {
    std::vector<uint8_t> index;
    std::vector<uint8_t> data;
};

class Recovery : public ::testing::Test {
protected:
    void SetUp() override {
        CSIhBoxFileIndex index;
        CSIhBoxFileFrame frame;
        ASSERT_EQ(
            CBoxManagerBase2::CreateBox(path.c_str(), nullptr, 1, kIndexSize, kDataSize, &index, &frame), 0);
        CBoxManagerWriter2 writer;
        ASSERT_EQ(writer.LoadBox(path.c_str(), kIndexSize, kDataSize, 1, &index, &frame, nullptr), 0);
        for (int i = 0; i < kCommitted; ++i) {
            auto f = MakeFrame({base + i, i % 2, 1, 20});
            ASSERT_EQ(writer.Write(f.get()), 0);
        }
        ASSERT_EQ(writer.Flush(), 0); // committed: on the disk, and the header counts them
        before = Take();
        // The frame being written when the power goes, with its index record on the disk.
        auto last = MakeFrame({base + kCommitted, 1, 3, 20});
        ASSERT_EQ(writer.Write(last.get()), 0);
        ASSERT_EQ(writer.Flush(), 0);
        after = Take();
        std::memcpy(&lastRecord, after.index.data() + vdb::kHeaderRegion + kCommitted * sizeof(lastRecord),
                    sizeof(lastRecord));
        // The box was used before: old bytes lie where the last frame goes, so a cut write never
        // happens to leave the bytes it did not write as they should be.
        for (size_t i = lastRecord.dwOffset; i < before.data.size(); ++i)
            before.data[i] = static_cast<uint8_t>(0xA5 ^ i);
    }

    Snapshot Take() const {
        return {ReadBytes(Station::Local(path + ".bix")), ReadBytes(Station::Local(path + ".box"))};
    }
    void Put(const Snapshot& s) const {
        WriteBytes(Station::Local(path + ".bix"), s.index);
        WriteBytes(Station::Local(path + ".box"), s.data);
    }

    Station station;
    std::string path = Station::Box(1);
    CVTime base{2024, 6, 30, 23, 59, 59, 0};
    Snapshot before, after;
    vdb::tagVDB_INDEX_RECORD lastRecord{};
};

} // namespace

// The write of the last frame cut after every one of its bytes, with its index record lost or
// already on the disk: recovery keeps every committed frame, keeps the last frame only when all
// of it is there, and the box takes new frames right after the last sound one.
TEST_F(Recovery, CutAtEveryByteOfTheLastFrame) {
    const uint32_t offset = lastRecord.dwOffset;
    const uint32_t total = static_cast<uint32_t>(sizeof(vdb::tagVDB_FRAME_PREFIX)) + lastRecord.dwLength;
    ASSERT_EQ(offset + total, static_cast<uint32_t>(vdb::kHeaderRegion + 5 * (16 + 88)));
    for (int recordKept = 0; recordKept < 2; ++recordKept) {
        for (uint32_t cut = 0; cut <= total; ++cut) {
            SCOPED_TRACE(testing::Message() << "cut " << cut << " record kept " << recordKept);
            Snapshot s = before;
            std::memcpy(s.data.data() + offset, after.data.data() + offset, cut);
            if (recordKept) {
                const size_t slot = vdb::kHeaderRegion + kCommitted * sizeof(lastRecord);
                std::memcpy(s.index.data() + slot, after.index.data() + slot, sizeof(lastRecord));
            }
            Put(s);

            const bool whole = cut == total;
            CBoxManagerWriter2 writer;
            ASSERT_EQ(writer.LoadBox(path.c_str(), kIndexSize, kDataSize, 5, nullptr, nullptr, nullptr), 0);
            CVTime last;
            EXPECT_NE(writer.Recovery(&last), 0);
            EXPECT_EQ(last, base + (whole ? kCommitted : kCommitted - 1));
            auto next = MakeFrame({base + 100, 0, 1, 20});
            ASSERT_EQ(writer.Write(next.get()), 0);
            ASSERT_EQ(writer.CloseBox(), 0);

            CBoxManagerLocalWriteReader2 reader;
            ASSERT_EQ(reader.LoadBox(path.c_str(), 2, nullptr), 0);
            CSIhBoxFileIndex header;
            reader.GetFileHeader(&header, nullptr);
            EXPECT_EQ(header.dwHead[vdb::kIxCount], static_cast<uint32_t>(kCommitted + (whole ? 2 : 1)));
            CSIBoxIndex lastIndex;
            ASSERT_EQ(reader.GetLastIndex(&lastIndex), 0);
            EXPECT_EQ(lastIndex.GetFrameTime(), base + 100);
        }
    }
}

// A box that lost its index header and whose first frame is damaged has no sound frame.
TEST_F(Recovery, ABoxWithoutSoundFramesHasNoTime) {
    Snapshot s = before;
    s.data[vdb::kHeaderRegion + 30] ^= 0x5A;
    for (size_t copy : {size_t{0}, size_t{2048}})
        std::memset(s.index.data() + copy, 0, 1116);
    Put(s);
    CBoxManagerWriter2 writer;
    ASSERT_EQ(writer.LoadBox(path.c_str(), kIndexSize, kDataSize, 5, nullptr, nullptr, nullptr), 0);
    CVTime last(1, 1);
    EXPECT_NE(writer.Recovery(&last), 0);
    EXPECT_EQ(last.GetTotalDay(), 0);
    tagIDENTIFY id{};
    ASSERT_EQ(writer.GetBoxID(&id), 0);
    EXPECT_EQ(id.lBoxID, 1); // the data file's header still names the box
}

// Frames below the committed count were synced before the count was written: they are trusted
// without reading them back, and a reader checks each one when it reads it.
TEST_F(Recovery, CommittedFramesAreKept) {
    Snapshot s = before;
    s.data[vdb::kHeaderRegion + 30] ^= 0x5A;
    Put(s);
    CBoxManagerWriter2 writer;
    ASSERT_EQ(writer.LoadBox(path.c_str(), kIndexSize, kDataSize, 5, nullptr, nullptr, nullptr), 0);
    CVTime last;
    EXPECT_NE(writer.Recovery(&last), 0); // the writer never closed the box
    EXPECT_EQ(last, base + (kCommitted - 1));
}

// Two frames were written after the committed ones, and the power took the first of them but
// not the second, which still lies whole in the data file past the last sound frame. The box is
// continued, either at once (it was not closed cleanly) or after a writer closed it with the four
// committed frames (a box repaired before it was continued). The next frame written has the lost
// frame's length, so it ends where the old one begins: it stays the box's last frame all the
// same, and a repair leaves nothing of the data file past the last sound frame.
TEST_F(Recovery, AFrameCutOffByAPowerCutNeverFollowsTheNextOne) {
    const uint32_t lost = lastRecord.dwOffset;
    const uint32_t frameBytes = static_cast<uint32_t>(sizeof(vdb::tagVDB_FRAME_PREFIX)) + lastRecord.dwLength;
    for (const bool closedFirst : {false, true}) {
        SCOPED_TRACE(closedFirst ? "closed before it was continued" : "continued as the power left it");
        Put(before);
        if (closedFirst) {
            CBoxManagerWriter2 writer;
            ASSERT_EQ(writer.LoadBox(path.c_str(), kIndexSize, kDataSize, vdb::kLoadContinue, nullptr,
                                     nullptr, nullptr),
                      0);
            CVTime last;
            writer.Recovery(&last);
            ASSERT_EQ(writer.CloseBox(), 0);
        }
        const Snapshot start = Take();
        Snapshot written;
        {
            CBoxManagerWriter2 writer;
            ASSERT_EQ(writer.LoadBox(path.c_str(), kIndexSize, kDataSize, vdb::kLoadContinue, nullptr,
                                     nullptr, nullptr),
                      0);
            CVTime last;
            writer.Recovery(&last);
            for (int i = 0; i < 2; ++i)
                ASSERT_EQ(writer.Write(MakeFrame({base + kCommitted + i, 1, 1, 20}).get()), 0);
            ASSERT_EQ(writer.Flush(), 0);
            written = Take();
        }
        // The box as the power cut left it: the headers and records of the start, both frames'
        // bytes in the data file, the first of them damaged.
        Snapshot cut = start;
        std::copy(written.data.begin() + lost, written.data.begin() + lost + 2 * frameBytes,
                  cut.data.begin() + lost);
        cut.data[lost + 30] ^= 0x5A;
        Put(cut);

        CBoxManagerWriter2 writer;
        ASSERT_EQ(writer.LoadBox(path.c_str(), kIndexSize, kDataSize, vdb::kLoadContinue, nullptr, nullptr,
                                 nullptr),
                  0);
        CVTime last;
        EXPECT_EQ(writer.Recovery(&last) != 0, !closedFirst);
        EXPECT_EQ(last, base + (kCommitted - 1));
        if (!closedFirst) {
            const std::vector<uint8_t> repaired = ReadBytes(Station::Local(path + ".box"));
            ASSERT_EQ(repaired.size(), start.data.size());
            EXPECT_TRUE(
                std::all_of(repaired.begin() + lost, repaired.end(), [](uint8_t b) { return b == 0; }));
        }
        auto next = MakeFrame({base + 100, 0, 1, 20});
        ASSERT_EQ(next->GetIndex()->dwDataLen + 60, lastRecord.dwLength);
        ASSERT_EQ(writer.Write(next.get()), 0);
        ASSERT_EQ(writer.CloseBox(), 0);

        CBoxManagerLocalWriteReader2 reader;
        ASSERT_EQ(reader.LoadBox(path.c_str(), vdb::kLoadRead, nullptr), 0);
        CSIhBoxFileIndex header;
        reader.GetFileHeader(&header, nullptr);
        EXPECT_EQ(header.dwHead[vdb::kIxCount], static_cast<uint32_t>(kCommitted + 1));
        CSIBoxIndex lastIndex;
        ASSERT_EQ(reader.GetLastIndex(&lastIndex), 0);
        EXPECT_EQ(lastIndex.GetFrameTime(), base + 100);
    }
}

// A box used as box 1 is reused as box 5 and the process ends with one frame written. Then the
// index copy that the reuse wrote is damaged, and the copy left is box 1's. The data header,
// written with the reuse, tells the box: it is read as box 5 with its frame, and continued.
TEST(RecoveryAfterReuse, ABoxWhoseReuseIndexCopyIsLostIsReadUnderItsNewNumber) {
    Station station;
    const std::string path = Station::Box(1);
    const CVTime base{2024, 7, 1, 10, 0, 0, 0};
    CSIhBoxFileIndex index;
    CSIhBoxFileFrame frame;
    ASSERT_EQ(CBoxManagerBase2::CreateBox(path.c_str(), nullptr, 1, kIndexSize, kDataSize, &index, &frame),
              0);
    {
        CBoxManagerWriter2 first;
        ASSERT_EQ(first.LoadBox(path.c_str(), kIndexSize, kDataSize, vdb::kLoadNew, &index, &frame, nullptr),
                  0);
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(first.Write(MakeFrame({base + i, 0, 1, 20}).get()), 0);
        ASSERT_EQ(first.CloseBox(), 0);
    }
    const std::vector<uint8_t> firstUse = ReadBytes(Station::Local(path + ".bix"));
    index.dwHead[vdb::kIxBoxNumber] = 5;
    index.dwHead[vdb::kIxCount] = 0;
    frame.dwWords[vdb::kDwBoxNumber] = 5;
    std::vector<uint8_t> bix, box;
    {
        CBoxManagerWriter2 reuse;
        ASSERT_EQ(reuse.LoadBox(path.c_str(), kIndexSize, kDataSize, vdb::kLoadNew, &index, &frame, nullptr),
                  0);
        ASSERT_EQ(reuse.Write(MakeFrame({base + 6000, 1, 1, 20}).get()), 0);
        bix = ReadBytes(Station::Local(path + ".bix"));
        box = ReadBytes(Station::Local(path + ".box"));
    }
    const auto headerOf = [](const std::vector<uint8_t>& file, uint32_t at) {
        vdb::IndexHeader h(vdb::kLayoutGen2);
        std::memcpy(h.Bytes(), file.data() + at, h.Size());
        return h;
    };
    // The copy the reuse wrote, and box 1's last header in the other one.
    const uint32_t reused = headerOf(bix, 0).Word(vdb::kIxBoxNumber) == 5 ? 0 : vdb::kIndexHeaderCopyB;
    const uint32_t other = reused ? 0 : vdb::kIndexHeaderCopyB;
    ASSERT_EQ(headerOf(bix, reused).Word(vdb::kIxBoxNumber), 5u);
    std::memcpy(bix.data() + other, firstUse.data() + other, vdb::kIndexHeaderCopyB);
    ASSERT_EQ(headerOf(bix, other).Word(vdb::kIxBoxNumber), 1u);
    ASSERT_TRUE(headerOf(bix, other).IsSound());
    bix[reused + 40] ^= 0x01;
    WriteBytes(Station::Local(path + ".bix"), bix);
    WriteBytes(Station::Local(path + ".box"), box);

    vdb::VdbFile indexFile, dataFile;
    ASSERT_TRUE(indexFile.Open(Station::Local(path + ".bix"), vdb::VdbFile::Mode::Read));
    ASSERT_TRUE(dataFile.Open(Station::Local(path + ".box"), vdb::VdbFile::Mode::Read));
    vdb::BoxScan scan;
    ASSERT_EQ(vdb::ScanBox(vdb::kLayoutGen2, indexFile, dataFile, scan), 0);
    EXPECT_EQ(scan.boxNumber, 5);
    ASSERT_EQ(scan.records.size(), 1u);
    EXPECT_EQ(vdb::ReadFrameFacts(vdb::kLayoutGen2, scan.records[0].byHeader).key,
              vdb::KeyOfTime(base + 6000));

    CBoxManagerWriter2 again;
    ASSERT_EQ(
        again.LoadBox(path.c_str(), kIndexSize, kDataSize, vdb::kLoadContinue, nullptr, nullptr, nullptr), 0);
    tagIDENTIFY id{-1};
    ASSERT_EQ(again.GetBoxID(&id), 0);
    EXPECT_EQ(id.lBoxID, 5);
    EXPECT_EQ(again.Write(MakeFrame({base + 6001, 1, 1, 20}).get()), 0);
}
