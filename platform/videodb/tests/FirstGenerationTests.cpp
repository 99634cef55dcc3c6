/*
 * Two tests drive the older box classes and the time index against files in a Station folder. The
 * box test writes six frames through both forms of Write, puts the flushed bytes back over the
 * closed files, then has a second writer recover the box and a reader open it. The index test
 * reaches one CTotalIndexManager directly and through the list that was given its address. Each
 * step builds on what the earlier ones left.
 */
#include "platform/storerecords/VFrame.h"
#include "platform/videodb/BoxManagerLocalWriteReader.h"
#include "platform/videodb/BoxManagerLocalWriteReader2.h"
#include "platform/videodb/BoxManagerWriter.h"
#include "platform/videodb/ConstitutionData.h"
#include "platform/videodb/IndexFiles.h"
#include "platform/videodb/IndexManager.h"
#include "platform/videodb/TotalIndexManager.h"
#include "platform/videodb/VdbCodes.h"
#include "platform/videodb/VdbFormat.h"
#include "platform/videodb/tests/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace vdb_test;

namespace {

constexpr long kIndexSize = 4096 + 80 * 16;
constexpr long kDataSize = 4096 + 4096;

// A first-generation frame at GMT seconds with 12 video bytes.
std::unique_ptr<CVFrame> Frame1(uint32_t seconds, uint8_t camera) {
    auto f = std::make_unique<CVFrame>();
    f->Create(12, 0);
    tagBOX_INDEX h{};
    // 4 + 12 + 4 = 20: the length counts 8 bytes beyond the 12 of video, as the frame group's
    // header below does.
    h.dwDataLen = 4 + 12 + 4;
    h.FrameID.dwTime = seconds;
    h.FrameID.byCamera = camera;
    h.byCodecType = 101;
    h.byFrameType = 1;
    f->SetIndex(&h);
    return f;
}

} // namespace

// The first generation's box keeps 40-byte headers and GMT seconds, and recovers the same way.
TEST(FirstGeneration, BoxWriteRecoverAndRead) {
    Station station;
    const std::string path = Station::Box(1);
    tagBOX_FILE_INDEXHDR index;
    tagBOX_FILE_FRAMEHDR frame;
    ASSERT_EQ(CBoxManagerBase::CreateBox(path.c_str(), nullptr, 2, kIndexSize, kDataSize, &index, &frame), 0);
    EXPECT_EQ(index.dwHead[vdb::kIxVersion], 0x100u);
    {
        CBoxManagerWriter writer;
        ASSERT_EQ(writer.LoadBox(path.c_str(), kIndexSize, kDataSize, 1, &index, &frame), 0);
        for (uint32_t s = 0; s < 5; ++s)
            ASSERT_EQ(writer.Write(Frame1(1700000000 + s, static_cast<uint8_t>(s % 2)).get()), 0);
        BYTE video[12] = {};
        tagBOX_INDEX header{};
        header.dwDataLen = 4 + 12 + 4;
        // One second after the loop's last frame, so this sixth frame is the one that recovery and
        // the reader must report as last.
        header.FrameID.dwTime = 1700000005;
        tagFRAMEGROUP group{&header, 12, video, 0, nullptr, 0, nullptr};
        ASSERT_EQ(writer.Write(&group), 0);
        ASSERT_EQ(writer.Flush(), 0);
        // The writer stops without closing the box, as a power cut would leave it.
        const auto bix = ReadBytes(Station::Local(path + ".bix"));
        const auto box = ReadBytes(Station::Local(path + ".box"));
        // Closing comes before the saved bytes go back, so whatever it writes to the two files is
        // overwritten and they stand as they did after Flush.
        writer.CloseBox();
        WriteBytes(Station::Local(path + ".bix"), bix);
        WriteBytes(Station::Local(path + ".box"), box);
    }
    CBoxManagerWriter writer;
    ASSERT_EQ(writer.LoadBox(path.c_str(), kIndexSize, kDataSize, 5, nullptr, nullptr), 0);
    long last = 0;
    EXPECT_NE(writer.Recovery(&last), 0);
    EXPECT_EQ(last, 1700000005);
    writer.CloseBox();

    CBoxManagerLocalWriteReader reader;
    ASSERT_EQ(reader.LoadBox(path.c_str(), 2), 0);
    tagBOX_INDEX lastIndex;
    ASSERT_EQ(reader.GetLastIndex(&lastIndex), 0);
    EXPECT_EQ(lastIndex.FrameID.dwTime, 1700000005u);
    tagIDENTIFY id{};
    ASSERT_EQ(reader.GetBoxID(&id), 0);
    // CreateBox was given number 2 for a path made with Box(1), so the number has to come from the
    // box and not from its name.
    EXPECT_EQ(id.lBoxID, 2);
    // A second-generation reader does not take a first-generation box for its own.
    CBoxManagerLocalWriteReader2 other;
    EXPECT_EQ(other.LoadBox(path.c_str(), 2, nullptr), VDB_ERR_BOX_HEADER);
}

TEST(FirstGeneration, ListAndTimeIndex) {
    Station station;
    CTotalIndexManager index;
    // Declared after the index whose address it is given, so it is destroyed first.
    CConstitutionData list;
    ASSERT_EQ(list.Open(nullptr, "", "", Station::Folder().c_str(), &index, 2, 0, 0), 0);
    ASSERT_EQ(CIndexManager::Create(Station::Folder().c_str(), nullptr, 1, 0x10000, 0x8000), 0);
    for (long kind = 0; kind < 4; ++kind)
        ASSERT_EQ(index.AddIndexFile((Station::Folder() + "\\" + vdb::kIndexFileNames[kind]).c_str(), kind),
                  0);
    for (uint32_t m = 0; m < 3; ++m) {
        tagTimeIndex r{};
        r.dwBoxID = m + 1;
        r.FrameID.dwTime = 1700000000 + 60 * m;
        ASSERT_EQ(index.AddIndex("C:\\", &r, 0), 0);
    }
    tagTimeIndex found{};
    // The records lie 60 seconds apart. 1700000070 falls between boxes 2 and 3 and gives box 2;
    // 1700000059, a second short of box 2, gives box 1.
    ASSERT_EQ(index.Search(1700000070, &found, 1, 0), 0);
    EXPECT_EQ(found.dwBoxID, 2u);
    ASSERT_EQ(index.Search(1700000059, &found, 0, 0), 0);
    EXPECT_EQ(found.dwBoxID, 1u);
    ASSERT_EQ(index.RemoveIndex(2, 1700000060, 0), 0);
    // This is box 1's own time, yet box 3, 120 seconds later, must come back: the removal has to
    // take box 1's record as well as box 2's.
    ASSERT_EQ(index.Search(1700000000, &found, 1, 0), 0);
    EXPECT_EQ(found.dwBoxID, 3u);

    // Deleting a box through the list takes its index records away.
    tagBOX_INFORMATION e{};
    std::strncpy(e.szFolder, Station::Folder().c_str(), sizeof(e.szFolder) - 1);
    std::strncpy(e.szBoxName, "00000003", sizeof(e.szBoxName) - 1);
    // Matches the dwBoxID of the one record still in the index, so removing this item leaves the
    // search nothing to find.
    e.lBoxOrder = 3;
    ASSERT_EQ(list.AddBox(&e), 0);
    ASSERT_EQ(list.RemoveItem(1, 1), 0);
    EXPECT_EQ(index.Search(1700000000, &found, 1, 0), VDB_ERR_NONE);
}
