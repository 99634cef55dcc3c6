// The frame containers: building from parts, adopting and copying buffers, and finding the
// block, video and audio parts.
#include "platform/storerecords/FrameCheck.h"
#include "platform/storerecords/StoreCodes.h"
#include "platform/storerecords/VFrame.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/storerecords/tests/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace store_test;

namespace {

// Builds frames through the different entry points of CVFrame and CVFrame2 and reads them back
// through the accessors, comparing bytes, lengths and null answers. Most inputs come from Pattern,
// whose rising bytes show a part taken from the wrong offset, and from Header2, whose data length
// matches the parts it is given. The tests also pin who owns a buffer: copied and adopted buffers
// belong to the frame, borrowed and forgotten ones to the caller. Pointers from the accessors lead
// into the frame's buffer, so the frame must outlive their use.
Bytes Pattern(size_t n, uint8_t start) {
    Bytes out(n);
    std::iota(out.begin(), out.end(), start);
    return out;
}

// Both length words are counted even for empty parts: video 10 without audio gives 4 + 10 + 4 + 0
// = 18. The block size is looked up only when the flag is set, so a test can pass an index outside
// the table without it. Index 1 with the flag, video 7 and audio 5 give 300 + 4 + 7 + 4 + 5 = 320.
CSIBoxIndex Header2(uint32_t flags, uint8_t blockIndex, uint32_t video, uint32_t audio) {
    CSIBoxIndex h;
    h.dwFlags = flags;
    h.byBlockIndex = blockIndex;
    h.byCodecType = 151;
    h.FrameID.Set(730120, 100, 3);
    const uint32_t block =
        (flags & VF_FLAG_BLOCKDATA) ? static_cast<uint32_t>(CSIBoxIndex::BlockDataSize(blockIndex)) : 0;
    h.dwDataLen = block + 4 + video + 4 + audio;
    return h;
}

} // namespace

TEST(VFrame2, NoBlockDataNoAudio) {
    const CSIBoxIndex h = Header2(0, 0, 10, 0);
    const Bytes video = Pattern(10, 1);
    CVFrame2 frame;
    ASSERT_EQ(frame.Create(&h, nullptr, video.data(), 10, nullptr, 0), 1);

    // The outputs start as a non-null pointer and -1, so null and 0 afterwards must have been
    // written by the call.
    BYTE* p = reinterpret_cast<BYTE*>(1);
    long n = -1;
    frame.GetAudioBuffer(&p, &n);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(n, 0);
    p = reinterpret_cast<BYTE*>(1);
    frame.GetImgData(&p, &n);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(n, 0);
    frame.GetVideoBuffer(&p, &n);
    ASSERT_EQ(n, 10);
    EXPECT_EQ(Bytes(p, p + n), video);

    frame.GetBuffer(&p, &n);
    // The 18 data bytes include the audio length word, which stays in the frame with the value 0.
    EXPECT_EQ(n, 60 + 18);
    EXPECT_EQ(CheckFrameBuffer(p, static_cast<size_t>(n), VF_VERSION_2), VS_OK);
    frame.GetFrameBuffer(&p, &n);
    EXPECT_EQ(n, 18);
    EXPECT_EQ(CVFrame2::GetVersion(), 0x200);
}

TEST(VFrame2, BlockDataVideoAndAudio) {
    const CSIBoxIndex h = Header2(VF_FLAG_BLOCKDATA | VF_FLAG_AUDIO, 1, 7, 5);
    const Bytes block = Pattern(300, 0);
    const Bytes video = Pattern(7, 50);
    const Bytes audio = Pattern(5, 90);
    CVFrame2 frame;
    // The block data carries no size argument: its 300 bytes follow from index 1 in the header, so
    // the caller must supply that many.
    ASSERT_EQ(frame.Create(&h, block.data(), video.data(), 7, audio.data(), 5), 1);

    BYTE* p = nullptr;
    long n = 0;
    frame.GetImgData(&p, &n);
    ASSERT_EQ(n, 300);
    EXPECT_EQ(Bytes(p, p + n), block);
    frame.GetVideoBuffer(&p, &n);
    ASSERT_EQ(n, 7);
    EXPECT_EQ(Bytes(p, p + n), video);
    frame.GetAudioBuffer(&p, &n);
    ASSERT_EQ(n, 5);
    EXPECT_EQ(Bytes(p, p + n), audio);
    EXPECT_EQ(frame.GetIndex()->dwFlags, VF_FLAG_BLOCKDATA | VF_FLAG_AUDIO);
}

TEST(VFrame2, BlockFlagWithoutBlockDataIsClearedAndTheSurplusZeroed) {
    // The data length counts 1200 bytes for row 3 besides the parts: 1200 + 4 + 6 + 4 + 2 = 1216.
    // Create gets no block data for them.
    const CSIBoxIndex h = Header2(VF_FLAG_BLOCKDATA, 3, 6, 2);
    const Bytes video = Pattern(6, 10);
    const Bytes audio = Pattern(2, 20);
    CVFrame2 frame;
    ASSERT_EQ(frame.Create(&h, nullptr, video.data(), 6, audio.data(), 2), 1);
    EXPECT_EQ(h.dwFlags, VF_FLAG_BLOCKDATA); // the caller's record is untouched
    EXPECT_EQ(frame.GetIndex()->dwFlags, 0u);

    BYTE* buffer = nullptr;
    long length = 0;
    frame.GetBuffer(&buffer, &length);
    ASSERT_EQ(length, 60 + 1200 + 16);
    // With the flag cleared, readers look for the video length word right after the header, so the
    // parts have to move up to offset 60.
    EXPECT_EQ(Bytes(buffer + 60, buffer + 64), Hex("06000000"));
    // The 1200 bytes that the data length still counts sit at the end, zeroed.
    EXPECT_EQ(Bytes(buffer + 60 + 16, buffer + length), Bytes(1200, 0));
    BYTE* p = nullptr;
    long n = 0;
    // The audio is found through its length word, as this header never had VF_FLAG_AUDIO set.
    frame.GetAudioBuffer(&p, &n);
    EXPECT_EQ(Bytes(p, p + n), audio);
    EXPECT_EQ(CheckFrameBuffer(buffer, static_cast<size_t>(length), VF_VERSION_2), VS_OK);
}

TEST(VFrame2, CreateRefusesAHeaderThatDoesNotCountItsParts) {
    CSIBoxIndex h = Header2(0, 0, 10, 0);
    // Were this header accepted, its data part would be 8 bytes too small for the parts to be
    // copied in.
    h.dwDataLen = 10; // 4 + 10 + 4 needed
    const Bytes video = Pattern(10, 1);
    CVFrame2 frame;
    EXPECT_EQ(frame.Create(&h, nullptr, video.data(), 10, nullptr, 0), VS_ERR_BAD_ARGUMENT);
    // A refused Create leaves the frame without a buffer, so there is no half-built header to
    // read.
    EXPECT_EQ(frame.GetIndex(), nullptr);
    // With block data the block-size index must name a row of the table.
    h = Header2(VF_FLAG_BLOCKDATA, 12, 10, 0);
    EXPECT_EQ(frame.Create(&h, nullptr, video.data(), 10, nullptr, 0), VS_ERR_BAD_ARGUMENT);
    EXPECT_EQ(frame.Create(nullptr, nullptr, video.data(), 10, nullptr, 0), VS_ERR_BAD_ARGUMENT);
}

// Without the block-data flag byte 54 is not read: whatever it holds, the frame is built with no
// block data, keeps the byte as it came, and passes the receivers' check, also adopted as bytes.
TEST(VFrame2, WithoutTheBlockFlagTheBlockSizeIndexIsNotRead) {
    const Bytes block = Pattern(1200, 40);
    const Bytes video = Pattern(12, 1);
    const Bytes audio = Pattern(4, 90);
    for (const uint8_t index :
         {uint8_t{0}, uint8_t{3}, uint8_t{11}, uint8_t{12}, uint8_t{200}, uint8_t{255}}) {
        SCOPED_TRACE(static_cast<int>(index));
        const CSIBoxIndex h = Header2(0, index, 12, 4);
        CVFrame2 frame;
        // Block data is handed over although the flag is off, and must be ignored: the length
        // below is 84, with no room for the 1200 bytes.
        ASSERT_EQ(frame.Create(&h, block.data(), video.data(), 12, audio.data(), 4), 1);
        EXPECT_EQ(frame.GetIndex()->byBlockIndex, index);
        BYTE* p = nullptr;
        long n = -1;
        frame.GetImgData(&p, &n);
        EXPECT_EQ(n, 0);
        BYTE* buffer = nullptr;
        long length = 0;
        frame.GetBuffer(&buffer, &length);
        ASSERT_EQ(length, 60 + 4 + 12 + 4 + 4);
        EXPECT_EQ(CheckFrameBuffer(buffer, static_cast<size_t>(length), VF_VERSION_2), VS_OK);

        // The last argument 1 asks for a copy, so both frames free a buffer of their own at the
        // end of the pass.
        CVFrame2 adopted;
        ASSERT_EQ(adopted.Create(buffer, length, 1), 1);
        adopted.GetVideoBuffer(&p, &n);
        EXPECT_EQ(Bytes(p, p + n), video);
        adopted.GetAudioBuffer(&p, &n);
        EXPECT_EQ(Bytes(p, p + n), audio);
    }
}

TEST(VFrame2, WatermarkTrailerIsLeftOutOfTheVideoLength) {
    const CSIBoxIndex h = Header2(VF_FLAG_WATERMARK | VF_FLAG_AUDIO, 0, 100, 3);
    const Bytes video = Pattern(100, 0);
    const Bytes audio = Hex("AABBCC");
    CVFrame2 frame2;
    ASSERT_EQ(frame2.Create(&h, nullptr, video.data(), 100, audio.data(), 3), 1);
    BYTE* p = nullptr;
    long n = 0;
    frame2.GetVideoBuffer(&p, &n);
    // The trailer takes the last 16 of the 100 bytes. The length word still says 100, and the
    // audio must be located from that; starting from 84 would land inside the trailer.
    EXPECT_EQ(n, 84);
    frame2.GetAudioBuffer(&p, &n);
    EXPECT_EQ(Bytes(p, p + n), audio);

    // The same frame in the first generation.
    CVFrame frame1;
    // Create with part sizes makes the buffer first; the header and the parts are then written
    // into it.
    ASSERT_EQ(frame1.Create(100, 3), 1);
    tagBOX_INDEX h1{};
    h1.dwFlags = VF_FLAG_WATERMARK | VF_FLAG_AUDIO;
    h1.dwDataLen = 4 + 100 + 4 + 3;
    frame1.SetIndex(&h1);
    frame1.SetVideoData(0, video.data(), 100);
    frame1.SetAudioData(0, audio.data(), 3);
    EXPECT_NE(frame1.GetVideoData(&n), nullptr);
    EXPECT_EQ(n, 84);
    p = frame1.GetAudioData(&n);
    EXPECT_EQ(Bytes(p, p + n), audio);
}

TEST(VFrame2, CreateFromHeaderAndDataPart) {
    const CSIBoxIndex h = Header2(0, 0, 2, 1);
    const Bytes data = Hex("02000000 AAAA 01000000 BB");
    CVFrame2 frame;
    // No size is passed along with the data, so the caller must provide as many bytes as the
    // header counts, here 4 + 2 + 4 + 1 = 11.
    ASSERT_EQ(frame.Create(&h, data.data()), 1);
    BYTE* p = nullptr;
    long n = 0;
    frame.GetFrameBuffer(&p, &n);
    EXPECT_EQ(Bytes(p, p + n), data);
    // Creating again on the same object replaces the earlier contents, so none of the old data
    // bytes may show through.
    ASSERT_EQ(frame.Create(&h, nullptr), 1); // no data: zeros
    frame.GetFrameBuffer(&p, &n);
    EXPECT_EQ(Bytes(p, p + n), Bytes(data.size(), 0));
}

TEST(VFrame2, AdoptAndCopyBuffers) {
    const CSIBoxIndex h = Header2(0, 0, 1, 0);
    CVFrame2 built;
    const BYTE one = 0x7E;
    built.Create(&h, nullptr, &one, 1, nullptr, 0);
    BYTE* bytes = nullptr;
    long length = 0;
    built.GetBuffer(&bytes, &length);

    // The frame will take this buffer over and free it, so it comes from new[] and the test has no
    // delete[] for it.
    auto* adopted = new BYTE[static_cast<size_t>(length)];
    std::memcpy(adopted, bytes, static_cast<size_t>(length));
    CVFrame2 owner;
    ASSERT_EQ(owner.Create(adopted, length, 0), 1);
    BYTE* p = nullptr;
    // The length output may be null when only the pointer is wanted.
    owner.GetBuffer(&p, nullptr);
    EXPECT_EQ(p, adopted); // adopted, freed by the frame

    CVFrame2 copy;
    ASSERT_EQ(copy.Create(bytes, length, 1), 1);
    copy.GetBuffer(&p, nullptr);
    EXPECT_NE(p, bytes);
    copy.Destroy();
    EXPECT_EQ(copy.GetIndex(), nullptr);
    // This overwrites length, which described the buffer of built until now; any later use of
    // bytes would need it fetched again.
    copy.GetBuffer(&p, &length);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(length, 0);
}

// A borrowed buffer is read in place and left to its owner: its parts are the frame's, and
// neither a new Create nor the destructor frees it.
TEST(VFrame2, ABorrowedBufferIsReadInPlaceAndNeverFreed) {
    const CSIBoxIndex h = Header2(VF_FLAG_AUDIO, 0, 3, 2);
    CVFrame2 built;
    const BYTE video[3] = {1, 2, 3}, audio[2] = {4, 5};
    ASSERT_EQ(built.Create(&h, nullptr, video, 3, audio, 2), 1);
    BYTE* bytes = nullptr;
    long length = 0;
    built.GetBuffer(&bytes, &length);
    // The vector owns its storage, so a frame that freed it would cause a double free when the
    // vector goes out of scope.
    Bytes owned(bytes, bytes + length);
    {
        CVFrame2 frame;
        EXPECT_EQ(frame.Borrow(nullptr, 4), VS_ERR_BAD_ARGUMENT);
        EXPECT_EQ(frame.Borrow(owned.data(), -1), VS_ERR_BAD_ARGUMENT);
        ASSERT_EQ(frame.Borrow(owned.data(), length), 1);
        // The header pointer equals the start of the bytes, which shows that nothing was copied.
        EXPECT_EQ(static_cast<const void*>(frame.GetIndex()), static_cast<const void*>(owned.data()));
        BYTE* p = nullptr;
        long n = 0;
        frame.GetVideoBuffer(&p, &n);
        EXPECT_EQ(Bytes(p, p + n), Bytes(video, video + 3));
        frame.GetAudioBuffer(&p, &n);
        EXPECT_EQ(Bytes(p, p + n), Bytes(audio, audio + 2));
        // A frame built anew after a borrow owns its new buffer and leaves the borrowed one.
        ASSERT_EQ(frame.Create(bytes, length, 1), 1);
        frame.GetBuffer(&p, nullptr);
        EXPECT_NE(p, owned.data());
        // Borrowing once more drops the frame's own copy and makes the destructor run in the
        // borrowed state, which is the case under test.
        ASSERT_EQ(frame.Borrow(owned.data(), length), 1);
    } // the destructor must not free it
    EXPECT_EQ(owned, Bytes(bytes, bytes + length));
    // Too short for a header: no parts, nothing read past the bytes.
    CVFrame2 shortFrame;
    // Borrow accepts 10 bytes because it refuses only null or a negative length here; the missing
    // 60-byte header shows up in the accessors.
    ASSERT_EQ(shortFrame.Borrow(owned.data(), 10), 1);
    EXPECT_EQ(shortFrame.GetIndex(), nullptr);
    BYTE* p = nullptr;
    long n = 0;
    shortFrame.GetVideoBuffer(&p, &n);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(n, 0);
}

TEST(VFrame, AdoptThenForgetLeavesTheCallersBuffer) {
    tagBOX_INDEX h{};
    h.dwDataLen = 4 + 2 + 4;
    Bytes laid(40 + h.dwDataLen);
    std::memcpy(laid.data(), &h, 40);
    PutWord(laid, 40, 2);
    auto* buffer = new BYTE[laid.size()];
    std::memcpy(buffer, laid.data(), laid.size());
    {
        CVFrame frame;
        // No length is passed: the frame takes it from the header, 40 + 10 = 50 bytes. The header
        // must therefore be filled in before the buffer is handed over. The 0 means adopt, not
        // copy.
        ASSERT_EQ(frame.SetBuffer(buffer, 0), 1);
        BYTE* p = nullptr;
        long n = 0;
        frame.GetBuffer(&p, &n);
        EXPECT_EQ(p, buffer);
        EXPECT_EQ(n, static_cast<long>(laid.size()));
        // Gives up the pointer without freeing it, so ownership returns to the test, which deletes
        // the buffer at the end.
        frame.SetBufferNull();
        EXPECT_EQ(frame.GetIndex(), nullptr);
        frame.GetBuffer(&p, &n);
        EXPECT_EQ(p, nullptr);
        // The forgotten buffer leaves an empty frame: no sizes, no parts.
        EXPECT_EQ(n, 0);
        EXPECT_EQ(frame.GetDataSize(), 0);
        EXPECT_EQ(frame.GetData(), nullptr);
        EXPECT_EQ(frame.GetStatusFlag(), 0u);
        EXPECT_EQ(frame.GetVideoData(&n), nullptr);
        EXPECT_EQ(frame.GetAudioData(&n), nullptr);
        EXPECT_EQ(frame.SetVideoData(0, laid.data(), 1), VS_ERR_BAD_ARGUMENT);
    } // the frame's destructor must not free it
    EXPECT_EQ(Bytes(buffer, buffer + laid.size()), laid);
    delete[] buffer;
}

TEST(VFrame, PartsByHandEqualTheBuiltFrame) {
    tagBOX_INDEX h{};
    h.dwLead = 9;
    h.dwDataLen = 4 + 3 + 4 + 2;
    h.byCodecType = 101;
    CVFrame built;
    ASSERT_EQ(built.Create(3, 2), 1);
    built.SetIndex(&h);
    const BYTE video[] = {1, 2, 3};
    const BYTE audio[] = {8, 9};
    // The video is written in two pieces at offsets 0 and 2. The length word must still read 3,
    // the size given to Create, and not the size of the last piece.
    built.SetVideoData(0, video, 2);
    built.SetVideoData(2, video + 2, 1);
    built.SetAudioData(0, audio, 2);
    // Writes that would leave their part copy nothing.
    EXPECT_EQ(built.SetVideoData(2, video, 2), VS_ERR_BAD_ARGUMENT);
    EXPECT_EQ(built.SetAudioData(-1, audio, 1), VS_ERR_BAD_ARGUMENT);

    Bytes laid(40);
    std::memcpy(laid.data(), &h, 40);
    const Bytes tail = Hex("03000000 010203 02000000 0809");
    laid.insert(laid.end(), tail.begin(), tail.end());
    CVFrame byHand;
    ASSERT_EQ(byHand.SetBuffer(laid.data(), static_cast<long>(laid.size()), 1), 1);

    BYTE* a = nullptr;
    BYTE* b = nullptr;
    long na = 0;
    long nb = 0;
    built.GetBuffer(&a, &na);
    byHand.GetBuffer(&b, &nb);
    ASSERT_EQ(na, nb);
    // Comparing all 53 bytes also shows that the two refused writes changed nothing.
    EXPECT_EQ(Bytes(a, a + na), Bytes(b, b + nb));
    EXPECT_EQ(byHand.GetDataSize(), static_cast<long>(tail.size()));
    EXPECT_EQ(byHand.GetData(), b + 40);
    long n = 0;
    BYTE* p = byHand.GetAudioData(&n);
    EXPECT_EQ(Bytes(p, p + n), Hex("0809"));

    // Create(n) and SetData give the same frame again.
    CVFrame fromData;
    // Here Create gets only the size of the data part, 13. The length words arrive with the bytes
    // of SetData, so the parts can be found only after that call.
    ASSERT_EQ(fromData.Create(static_cast<long>(tail.size())), 1);
    fromData.SetIndex(&h);
    fromData.SetData(tail.data());
    fromData.GetBuffer(&a, &na);
    EXPECT_EQ(Bytes(a, a + na), laid);
    p = fromData.GetAudioData(&n);
    EXPECT_EQ(Bytes(p, p + n), Hex("0809"));
    EXPECT_EQ(fromData.GetVersion(), 0x100);
    EXPECT_EQ(fromData.GetHeaderSize(), 40);
}

TEST(VFrame2, ConvertKeepsTheDataPartAndConvertsTheHeader) {
    // Pins the time zone while the test runs, so the header conversion does not depend on the
    // machine's own setting.
    ScopedTimeZone tz(kZoneUTC);
    tagBOX_INDEX h{};
    h.dwLead = 0x55;
    h.dwDataLen = 4 + 20 + 4 + 2;
    h.dwFlags = VF_FLAG_WATERMARK | VF_FLAG_AUDIO;
    h.FrameID.dwTime = 946732455;
    h.FrameID.byCamera = 2;
    h.FrameID.bySequence = 4;
    h.byCodecType = 121;
    CVFrame first;
    first.Create(20, 2);
    first.SetIndex(&h);
    const Bytes video = Pattern(20, 30);
    first.SetVideoData(0, video.data(), 20);
    first.SetAudioData(0, video.data(), 2);

    CVFrame2 second;
    ASSERT_EQ(CVFrame2::Convert(&first, &second, nullptr), 1);
    // The expected header comes from converting the first-generation header directly, so this
    // checks that the frame conversion hands over exactly that result.
    CSIBoxIndex expected;
    expected.Convert(&h, nullptr);
    EXPECT_EQ(BytesOf(*second.GetIndex()), BytesOf(expected));
    BYTE* p = nullptr;
    long n = 0;
    second.GetVideoBuffer(&p, &n);
    // 20 stored bytes less the 16-byte watermark trailer leave 4.
    EXPECT_EQ(Bytes(p, p + n), Bytes(video.begin(), video.begin() + 4));
    second.GetAudioBuffer(&p, &n);
    EXPECT_EQ(Bytes(p, p + n), Bytes(video.begin(), video.begin() + 2));
    EXPECT_EQ(CVFrame2::ConvertDown(&first, &second, nullptr), 1);
}

TEST(VFrame2, ConvertRefusesADamagedFirstGenerationFrame) {
    tagBOX_INDEX h{};
    h.dwDataLen = 4000; // far past the buffer
    CVFrame first;
    // Room for 4 + 4 + 4 = 12 data bytes, while the header set next claims 4000.
    first.Create(4, 0);
    first.SetIndex(&h);
    CVFrame2 second;
    const CSIBoxIndex ok = Header2(0, 0, 0, 0);
    // The target holds a valid frame beforehand, so the null index after the failure proves that
    // Convert emptied it instead of leaving the old frame in place.
    second.Create(&ok, nullptr);
    EXPECT_EQ(CVFrame2::Convert(&first, &second, nullptr), VS_ERR_FRAME_LENGTH);
    EXPECT_EQ(second.GetIndex(), nullptr);
    CVFrame empty;
    EXPECT_EQ(CVFrame2::Convert(&empty, &second, nullptr), VS_ERR_BAD_ARGUMENT);
    EXPECT_EQ(CVFrame2::Convert(nullptr, &second, nullptr), VS_ERR_BAD_ARGUMENT);
}

TEST(VFrame, EmptyFramesAnswerNothing) {
    CVFrame frame;
    long n = 5;
    EXPECT_EQ(frame.GetVideoData(&n), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(frame.GetAudioData(&n), nullptr);
    EXPECT_EQ(frame.GetIndex(), nullptr);
    EXPECT_EQ(frame.GetStatusFlag(), 0u);
    EXPECT_EQ(frame.GetDataSize(), 0);
    // Clear has to be harmless on a frame that never had a buffer.
    frame.Clear();
    CVFrame2 frame2;
    BYTE* p = reinterpret_cast<BYTE*>(1);
    frame2.GetVideoBuffer(&p, &n);
    EXPECT_EQ(p, nullptr);
    frame2.GetFrameBuffer(&p, &n);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(frame2.GetIndex(), nullptr);
}
