/*
 * Checks the stage that turns a recorder's record into a stored frame: numbering, key frames,
 * audio, watermark, block data and the pre-alarm buffer. SetFrame encodes one record and leaves
 * either a joined frame or a group of pointers to its parts, which the tests then inspect through
 * the header and lengths. The manager carries state from one picture to the next, so the order of
 * Encode calls decides sequence numbers and frame types. The present time comes from a clock the
 * tests set, which lets them tell it from the time in the record. The last two tests cover refused
 * creation, restarting and the controller's managers for single cameras.
 */
#include "libs/engine/BufferCodes.h"
#include "libs/engine/WriteCodes.h"
#include "libs/engine/WriteController2.h"
#include "libs/engine/WriteEncodeManager2.h"
#include "libs/engine/tests/WritePathSupport.h"
#include "platform/imaging/WaterMark.h"

#include <gtest/gtest.h>

using namespace write_test;

namespace {

// 128 x 96 is sub-QCIF, one of the picture sizes H.263 defines.
constexpr int kW = 128;
constexpr int kH = 96;

class EncodeStage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(manager.Create(IMGSIZE{kW, kH}, 3, 151, 60, 0, 0), 0);
        // The clock belongs to Station as a whole, not to one object, so each test begins by
        // setting it back to base.
        Station::SetNow(base);
    }

    // Encodes picture t of camera 3 stamped at time, in frame form; the built frame's header.
    CSIBoxIndex Encode(const CVTime& time, uint32_t flags = 0, int record = 1, bool picture = true) {
        auto pixels = Picture(kW, kH, next++);
        tagWriteControllerFrame f = Record(3, time, picture ? pixels.data() : nullptr);
        f.dwFlags = flags;
        f.lRecord = record;
        // Asks for the joined frame. Without it SetFrame leaves only the group form and
        // GetCompressedKFrameData answers null.
        f.lMakeFrame = 1;
        EXPECT_EQ(manager.SetFrame(&f), 0);
        // The header is returned as a copy, so a test can compare it with those of later pictures.
        // An empty header stands in if no frame was built.
        return manager.GetCompressedKFrameData() ? *manager.GetCompressedKFrameData()->GetIndex()
                                                 : CSIBoxIndex{};
    }

    Station station;
    CWriteEncodeManager2 manager;
    CVTime base{2024, 6, 1, 12, 0, 0, 0};
    int next = 0;
};

} // namespace

TEST_F(EncodeStage, FramesAreNumberedWithinTheirSecond) {
    std::vector<int> sequence;
    // Offsets are hundredths of a second: 0, 30 and 60 fall in the first second, 100 and 150 in
    // the next, so the numbers restart at the fourth frame.
    for (int cs : {0, 30, 60, 100, 150}) {
        Station::SetNow(base + cs);
        sequence.push_back(Encode(base + cs).bySequence);
    }
    EXPECT_EQ(sequence, (std::vector<int>{1, 2, 3, 1, 2}));
    // The answer is the number the next frame would get: two frames are already in that second, so
    // 3; the second that begins at 200 has none, so 1.
    EXPECT_EQ(manager.GetSecondPerFrameCount(base + 170), 3);
    EXPECT_EQ(manager.GetSecondPerFrameCount(base + 200), 1);
}

// A frame that is not a key frame takes the present time; a key frame keeps the recorder's.
TEST_F(EncodeStage, DependentFramesTakeThePresentTime) {
    const CSIBoxIndex first = Encode(base);
    EXPECT_EQ(first.byFrameType, 1); // H.263 begins with a key frame
    // Clock and record are set apart, 777 against 20, so the header shows which of the two was
    // used.
    Station::SetNow(base + 777);
    const CSIBoxIndex second = Encode(base + 20);
    EXPECT_EQ(second.byFrameType, 3);
    EXPECT_EQ(second.GetFrameTime(), base + 777);
    EXPECT_EQ(second.FrameID.GetCamera(), 3);
    // A dependent frame names its key frame by both time and sequence number.
    EXPECT_EQ(second.GetIFrameTime(), first.GetFrameTime());
    EXPECT_EQ(second.byISequence, first.bySequence);
    EXPECT_EQ(second.byCodecType, 151);
}

// Pre-alarm pictures are key frames, and so is the first picture after a run of them.
TEST_F(EncodeStage, TheFrameAfterPreAlarmFramesIsAKeyFrame) {
    Encode(base);
    EXPECT_EQ(Encode(base + 20).byFrameType, 3);
    for (int i = 2; i < 5; ++i) {
        // The clock still stands at base, so times such as base + 40 can only come from the
        // record.
        const CSIBoxIndex h = Encode(base + 20 * i, VF_FLAG_PREALARM, 0);
        EXPECT_EQ(h.byFrameType, 1) << i;
        EXPECT_EQ(h.GetFrameTime(), base + 20 * i); // keeps the recorder's time
    }
    EXPECT_EQ(Encode(base + 100).byFrameType, 1);
    EXPECT_EQ(Encode(base + 120).byFrameType, 3);
}

// A picture-less frame carries only its audio; it keeps the type of the frame before, but a
// later frame still names the last real key frame as its key frame.
TEST_F(EncodeStage, AFrameWithoutPictureCarriesNoVideo) {
    const CSIBoxIndex key = Encode(base);
    BYTE audio[33];
    for (int i = 0; i < 33; ++i)
        audio[i] = static_cast<BYTE>(i);
    manager.SetKWaveFormat(49, 0);
    // Built by hand because Encode has no way to attach audio.
    tagWriteControllerFrame f = Record(3, base + 10, nullptr);
    f.pAudio = audio;
    f.lAudioLength = 33;
    f.dwFlags = VF_FLAG_AUDIO;
    f.lMakeFrame = 1;
    ASSERT_EQ(manager.SetFrame(&f), 0);
    CVFrame2* frame = manager.GetCompressedKFrameData();
    ASSERT_NE(frame, nullptr);
    const CSIBoxIndex h = *frame->GetIndex();
    EXPECT_EQ(h.byFrameType, 1);
    // The length counts 8 bytes on top of the 33 of audio; the picture adds none.
    EXPECT_EQ(h.dwDataLen, 8u + 33u);
    EXPECT_EQ(h.byAudioFormat, 49);
    BYTE* data = nullptr;
    long length = -1;
    frame->GetVideoBuffer(&data, &length);
    EXPECT_EQ(length, 0);
    frame->GetAudioBuffer(&data, &length);
    ASSERT_EQ(length, 33);
    EXPECT_EQ(std::memcmp(data, audio, 33), 0);
    long video = -1, audioLength = -1;
    EXPECT_EQ(manager.GetFrameSize(&video, &audioLength), 0);
    EXPECT_EQ(video, 0);
    EXPECT_EQ(audioLength, 33);
    EXPECT_EQ(manager.GetFrameSize(&video, nullptr), WR_ERR_BAD_ARGUMENT);

    Station::SetNow(base + 20);
    // The audio-only frame at base + 10 also carries type 1, so a link taken from the type alone
    // would name the wrong frame.
    EXPECT_EQ(Encode(base + 20).GetIFrameTime(), key.GetFrameTime());
}

TEST_F(EncodeStage, TheWatermarkAddsSixteenCheckedBytes) {
    const CSIBoxIndex plain = Encode(base);
    EXPECT_EQ(plain.dwFlags & VF_FLAG_WATERMARK, 0u);
    long video = 0, audio = 0;
    manager.GetFrameSize(&video, &audio);
    // Without a watermark the length is the video plus the same fixed 8 bytes.
    EXPECT_EQ(plain.dwDataLen, static_cast<uint32_t>(video + 8));

    manager.SetWaterMarkStatus(1);
    // A recorder's own watermark flag is not taken over: only a stamped trailer sets it.
    const CSIBoxIndex marked = Encode(base + 100, VF_FLAG_WATERMARK);
    manager.GetFrameSize(&video, &audio);
    EXPECT_EQ(marked.dwFlags & VF_FLAG_WATERMARK, VF_FLAG_WATERMARK);
    // GetFrameSize leaves the trailer out of the video length, while the header's total includes
    // its 16 bytes.
    EXPECT_EQ(marked.dwDataLen, static_cast<uint32_t>(video + 16 + 8));
    BYTE* bytes = nullptr;
    long length = 0;
    manager.GetCompressedKFrameData()->GetVideoBuffer(&bytes, &length);
    ASSERT_EQ(length, video);
    CWaterMark checker;
    // The trailer follows the picture directly, so it begins at bytes + length.
    EXPECT_TRUE(checker.ChkWaterMark_Image(bytes, length, bytes + length));
}

// The group form points at the parts; the grouped header matches the frame form's.
TEST_F(EncodeStage, TheGroupFormPointsAtTheParts) {
    manager.SetWaterMarkStatus(1);
    auto pixels = Picture(kW, kH, 0);
    BYTE block[1200];
    std::memset(block, 0x5A, sizeof(block));
    tagWriteControllerFrame f = Record(3, base, pixels.data());
    f.pImageBlock = block;
    // 320 / 8 = 40 columns times 240 / 8 = 30 rows gives the 1200 bytes of the block.
    f.byBlockIndex = 3; // 320 x 240 in 8 x 8 blocks: 1200 bytes
    f.dwFlags = VF_FLAG_BLOCKDATA;
    f.dwSensor = 0x11;
    f.dwUser1 = 0xAABB;
    f.byUser = 7;
    ASSERT_EQ(manager.SetFrame(&f), 0);
    // lMakeFrame was not set to 1, so no joined frame exists and only the group is filled.
    EXPECT_EQ(manager.GetCompressedKFrameData(), nullptr);
    const tagFRAMEGROUP2* g = manager.GetCompressedFrameGroup();
    ASSERT_NE(g->pHeader, nullptr);
    EXPECT_EQ(g->pImageBlock, block);
    EXPECT_EQ(g->lTrailerLength, 16);
    EXPECT_GT(g->lVideoLength, 0);
    EXPECT_EQ(g->pHeader->GetImgDataSize(), 1200);
    // Block data, video, trailer and the fixed 8 bytes all count towards the length.
    EXPECT_EQ(g->pHeader->dwDataLen, static_cast<uint32_t>(1200 + g->lVideoLength + 16 + 8));
    EXPECT_EQ(g->pHeader->dwSensor, 0x11u);
    EXPECT_EQ(g->pHeader->dwUser1, 0xAABBu);
    EXPECT_EQ(g->pHeader->byUser, 7);
    EXPECT_EQ(g->pHeader->byBlockIndex, 3);
    EXPECT_EQ(g->pHeader->dwFlags, VF_FLAG_BLOCKDATA | VF_FLAG_WATERMARK);

    // A record announcing block data without any is built without the flag.
    tagWriteControllerFrame bare = Record(3, base + 50, pixels.data());
    bare.dwFlags = VF_FLAG_BLOCKDATA;
    bare.byBlockIndex = 3;
    ASSERT_EQ(manager.SetFrame(&bare), 0);
    EXPECT_EQ(manager.GetCompressedFrameGroup()->pHeader->GetImgDataSize(), 0);
    // A block-size index outside its table is refused.
    bare.byBlockIndex = 12;
    EXPECT_EQ(manager.SetFrame(&bare), WR_ERR_ENCODE);
}

TEST_F(EncodeStage, PreAlarmFramesOlderThanSixSecondsGo) {
    const CVTime noon(2024, 6, 1, 12, 0, 0, 0);
    // At 12:00:08 the limit is 12:00:02, so nothing has left the buffer by the end of this loop.
    for (int s : {3, 4, 5, 8}) {
        Encode(noon + 100 * s, VF_FLAG_PREALARM, 0);
        CVTime t = noon + 100 * s;
        ASSERT_EQ(manager.PreAlarmProcess(t), 0);
        EXPECT_EQ(manager.GetCompressedKFrameData(), nullptr); // the buffer owns it
    }
    Encode(noon + 1000, VF_FLAG_PREALARM, 0);
    // Six seconds before 12:00:10 is 12:00:04, and a frame at the limit itself goes too.
    CVTime at = noon + 1000;
    ASSERT_EQ(manager.PreAlarmProcess(at), 0);
    long held = 0;
    manager.GetPreAlarmBuffer()->GetBufferStatus(BUF_STATUS_COUNT, &held);
    EXPECT_EQ(held, 3); // 12:00:05, :08 and :10; :03 and :04 are gone
    CVFrame2* oldest = nullptr;
    ASSERT_EQ(manager.GetPreAlarmBuffer()->Remove(&oldest), BUF_OK);
    EXPECT_EQ(oldest->GetIndex()->GetFrameTime(), noon + 500);
    delete oldest;
    EXPECT_EQ(manager.PreAlarmProcess(at), WR_ERR_PREALARM); // nothing built to buffer
}

TEST(EncodeManager, CreateRefusesUnknownCodecsAndImpossibleSizes) {
    CWriteEncodeManager2 manager;
    EXPECT_EQ(manager.Create(IMGSIZE{64, 48}, 0, 999, 80, 1, 0), WR_ERR_NO_ENCODER);
    // The same codec accepts 64 x 48 further down, so the width of 63 is what is refused.
    EXPECT_EQ(manager.Create(IMGSIZE{63, 48}, 0, 101, 80, 1, 0), WR_ERR_NO_ENCODER);
    tagWriteControllerFrame f{};
    // After a refused Create the two calls answer differently: SetFrame lacks an encoder,
    // SetStatus a manager.
    EXPECT_EQ(manager.SetFrame(&f), WR_ERR_NO_ENCODER);
    EXPECT_EQ(manager.SetStatus(0, 50), WR_ERR_NO_MANAGER);

    ASSERT_EQ(manager.Create(IMGSIZE{64, 48}, 5, 101, 80, 1, 0), 0);
    EXPECT_EQ(manager.GetCurrentCameraNum(), 5);
    long quality = 0;
    // Kind 0 is the quality and reads back as set; kind 1 is accepted as well, kind 2 is not.
    EXPECT_EQ(manager.SetStatus(0, 55), 0);
    EXPECT_EQ(manager.GetStatus(0, &quality), 0);
    EXPECT_EQ(quality, 55);
    EXPECT_EQ(manager.SetStatus(1, 9), 0);
    EXPECT_EQ(manager.SetStatus(2, 9), WR_ERR_BAD_ARGUMENT);
    // RestartCompress answers 1 for success and 0 for failure, the reverse of Create, where 0
    // means success.
    EXPECT_EQ(manager.RestartCompress(5, IMGSIZE{64, 48}), 1);
    EXPECT_EQ(manager.RestartCompress(6, IMGSIZE{96, 64}), 1);
    EXPECT_EQ(manager.GetImageSize().cx, 96);
    // A restart takes over the new camera number along with the new size.
    EXPECT_EQ(manager.GetCurrentCameraNum(), 6);
    EXPECT_EQ(manager.RestartCompress(6, IMGSIZE{0, 64}), 0);
}

TEST(WriteController, ManagersPerCamera) {
    CWriteController2 controller;
    // The controller has to be created before it accepts any manager.
    EXPECT_EQ(controller.CreateEncodeManager(IMGSIZE{64, 48}, 0, 101, 80, 1, 0), WR_ERR_NO_MANAGER);
    ASSERT_EQ(controller.Create(nullptr), 0);
    // 16 and -1 lie outside the camera range and are refused even on a created controller.
    EXPECT_EQ(controller.CreateEncodeManager(IMGSIZE{64, 48}, 16, 101, 80, 1, 0), WR_ERR_NO_MANAGER);
    EXPECT_EQ(controller.CreateEncodeManager(IMGSIZE{64, 48}, -1, 101, 80, 1, 0), WR_ERR_NO_MANAGER);
    ASSERT_EQ(controller.CreateEncodeManager(IMGSIZE{64, 48}, 2, 121, 80, 0, 0), 0);
    EXPECT_EQ(controller.SetAttrQS(2, 33, 0), 0);
    long quality = 0;
    // The quality set through the controller is read from the manager itself, which shows that it
    // was passed on.
    controller.GetEncodeManager(2)->GetStatus(0, &quality);
    EXPECT_EQ(quality, 33);
    EXPECT_EQ(controller.SetAttrQS(3, 33, 0), WR_ERR_NO_MANAGER); // a manager without an encoder
    EXPECT_EQ(controller.UpdateSize(2, "", 80, 48, 8), 0);
    EXPECT_EQ(controller.GetEncodeManager(2)->GetImageSize().cx, 80);
    EXPECT_EQ(controller.DestroyEncodeManager(2), 0);
    EXPECT_EQ(controller.DestroyEncodeManager(17), WR_ERR_NO_MANAGER);
    EXPECT_EQ(controller.Destroy(), 0);
    // Once the controller is destroyed, asking for a manager gives null.
    EXPECT_EQ(controller.GetEncodeManager(2), nullptr);
}
