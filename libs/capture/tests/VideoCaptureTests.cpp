/*
 * Drives the video side on a simulated board whose clock moves when a test steps or advances it,
 * and compares what reached the board with what was asked for. A typical test opens the board,
 * sets rates and widths, starts capture and lets Watch step through picture times and count
 * deliveries per camera. Rates become the shared schedule, the schedule becomes a switching list
 * per chip, and pictures come back into camera buffers with an event per chip. Board inputs run
 * opposite to cameras: input = 15 - camera. Recorded board calls show the order of steps, so tests
 * clear them before the part they check.
 */
#include "CaptureTestSupport.h"

#include "libs/capture/CaptureSchedule.h"
#include "platform/capture/Tervia.h"
#include "platform/capture/TimerQueue.h"
#include "platform/capture/Ulmora.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace capture_test;
using plat::capture::BoardCall;
using plat::capture::BoardLibrary;

// Reduces the recorded calls to a list whose order one comparison can check. Adding 100 keeps a
// Tervia call from being taken for an Ulmora call with the same ordinal. With withRegisters false,
// Ulmora's register reads and writes are dropped, which hides the many writes of the blinking LED.
std::vector<uint8_t> Ordinals(const std::vector<BoardCall>& calls, bool withRegisters = true) {
    std::vector<uint8_t> out;
    for (const BoardCall& call : calls) {
        if (call.library == BoardLibrary::Tervia)
            out.push_back(static_cast<uint8_t>(100 + call.ordinal)); // Tervia's, told apart
        else if (withRegisters ||
                 (call.ordinal != ulmora::kOrdReadRegister && call.ordinal != ulmora::kOrdWriteRegister))
            out.push_back(call.ordinal);
    }
    return out;
}

// Sixteen cameras at 8 ask for 128 pictures a second where four chips with 30 slots give 120, so
// cameras 3 to 6 end up with 6. Many of the counts below rest on this.
std::array<int, 16> EightEach() {
    std::array<int, 16> rates;
    rates.fill(8);
    return rates;
}

using VideoTest = CaptureTest;

TEST_F(VideoTest, InitiateOpensTheBoardInOrderAndLightsTheLed) {
    BX4032Video* video = Open();
    ASSERT_NE(video, nullptr);
    ASSERT_NE(Board(), nullptr);
    EXPECT_TRUE(SimBoard::Instance().IsMapped());
    // Device query, map, status bases, the common library's set-up, then registers 72 and 68.
    const auto ordinals = Ordinals(SimBoard::Instance().Calls(), false);
    EXPECT_EQ(ordinals,
              (std::vector<uint8_t>{100 + tervia::kOrdCopySupported, ulmora::kOrdDeviceInfo, ulmora::kOrdMap,
                                    ulmora::kOrdStatusBases, 100 + tervia::kOrdSetup}));
    EXPECT_EQ(SimBoard::Instance().Tervia().value, 10560u);
    EXPECT_EQ(SimBoard::Instance().Register(72) & CBX4032Board::kLedBit, CBX4032Board::kLedBit);
    EXPECT_EQ(SimBoard::Instance().Register(68) & CBX4032Board::kLedBit, 0u); // lit
    // Ten blinks of two writes of register 68 each, then one more to leave the LED lit.
    int writes68 = 0;
    for (const BoardCall& call : SimBoard::Instance().Calls()) {
        if (call.ordinal == ulmora::kOrdWriteRegister && call.args[0] == 68)
            ++writes68;
    }
    EXPECT_EQ(writes68, 21);
    // Every input full width (flag 1), the mode-0 lists: chip k gets inputs k, k+4, k+8, k+12.
    for (uint32_t k = 0; k < 4; ++k) {
        uint32_t length = 0;
        // Chip 1, for example, holds inputs 1, 5, 9 and 13 here. change_configuration replaces
        // these lists with ones made from the schedule.
        const BYTE* list = Board()->SwitchingList(k, &length);
        ASSERT_EQ(length, 4u);
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(list[i], k + 4 * i);
    }
    EXPECT_EQ(Board()->FullWidth(0), 1);
    EXPECT_EQ(Board()->ScanSelector(), CBX4032Board::kScanAll);
    // Settings start at their initial values; nothing was written to the board.
    EXPECT_EQ(video->GetBrightness(0), -128);
    EXPECT_EQ(video->GetHue(15), -128);
    EXPECT_EQ(video->GetContrast(4), 0xFF80);
    EXPECT_EQ(SimBoard::Instance().Brightness(15), 0);
}

TEST_F(VideoTest, SecondInitiateOpensNothing) {
    BX4032Video* video = Open();
    // Opening makes many calls. With those cleared, an empty record proves that a repeated
    // Initiate answers true without touching the board.
    SimBoard::Instance().ClearCalls();
    EXPECT_TRUE(video->Initiate(0));
    EXPECT_TRUE(m_capturer->Initiate(0, 0, nullptr, nullptr));
    EXPECT_TRUE(SimBoard::Instance().Calls().empty());
}

TEST_F(VideoTest, FailedOpeningsLeaveTheObjectReleased) {
    struct Case {
        const char* name;
        bool installed;
        bool failInfo;
        bool failMap;
        bool notice;
    };
    const Case cases[] = {
        {"no board", false, false, false, false},
        {"device query fails", true, true, false, true},
        {"map fails", true, false, true, false},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh board, and its faults are set after the reset and before the
        // capturer tries to open.
        SimBoard::Instance().Reset(kStart);
        m_notices.clear();
        SimBoard::Instance().SetInstalled(c.installed);
        SimBoard::Instance().FailDeviceInfo(c.failInfo);
        SimBoard::Instance().FailMap(c.failMap);
        // Lives for one round, so its destructor is also run after a failed opening.
        BX4032VideoCapturer capturer;
        EXPECT_FALSE(capturer.Initiate(0, 0, nullptr, nullptr)) << c.name;
        EXPECT_EQ(capturer.GetBX4032Video(), nullptr) << c.name;
        // A failure part way has to undo what already worked: when the map fails, the device query
        // has succeeded, yet no board may be left behind.
        EXPECT_EQ(Board(), nullptr) << c.name;
        EXPECT_FALSE(SimBoard::Instance().IsMapped()) << c.name;
        if (c.notice)
            EXPECT_EQ(m_notices, (std::vector<std::string>{"pDeviceVideo->GetDeviceInfo() fail !!"}))
                << c.name;
        else
            EXPECT_TRUE(m_notices.empty()) << c.name;
        EXPECT_FALSE(capturer.StartCapture(3)) << c.name;
    }
}

TEST_F(VideoTest, ASecondVideoObjectCannotTakeTheBoardFromTheFirst) {
    BX4032Video* first = Open();
    CBX4032Board* board = Board();
    {
        // The inner scope ends before the checks, so they also show that destroying the refused
        // object does not close the first one's board.
        BX4032Video second;
        EXPECT_FALSE(second.Initiate(0));
    }
    EXPECT_EQ(Board(), board);
    EXPECT_TRUE(SimBoard::Instance().IsMapped());
    Configure(first, EightEach(), AllSizes(kFull));
    ASSERT_TRUE(first->StartCapture(3, false));
    const auto delivered = Watch(first, 30);
    EXPECT_EQ(delivered[0], 8);
}

TEST_F(VideoTest, StartCaptureProgramsTheChipsThenStartsTheBoard) {
    BX4032Video unopened;
    EXPECT_FALSE(unopened.StartCapture(3, false));
    BX4032Video* video = Open();
    Configure(video, EightEach(), AllSizes(kFull));
    SimBoard::Instance().ClearCalls();
    ASSERT_TRUE(video->StartCapture(0, true)); // both arguments are ignored
    std::vector<uint8_t> expected = {ulmora::kOrdCaptureFormat, ulmora::kOrdScanList};
    expected.insert(expected.end(), 4, ulmora::kOrdChipSwitchingList);
    expected.insert(expected.end(),
                    {ulmora::kOrdVideoPresent, ulmora::kOrdScanListBySelector, ulmora::kOrdStart});
    // The eight chip register writes follow the start call. Board register reads and writes are
    // kept in this comparison, so a stray one anywhere in StartCapture would fail it.
    expected.insert(expected.end(), 8, ulmora::kOrdChipRegister);
    EXPECT_EQ(Ordinals(SimBoard::Instance().Calls()), expected);
    const auto format = SimBoard::Instance().Format();
    EXPECT_EQ(format.stride, 1536u);
    EXPECT_EQ(format.geometry, 0u);
    // A configured full-width input carries flag 2, against 1 right after opening and 0 for half
    // width.
    EXPECT_EQ(format.fullWidth[0], 2);
    EXPECT_EQ(SimBoard::Instance().ScanListSet().inputs.size(), 16u);
    EXPECT_EQ(SimBoard::Instance().ScanListBySelector().selector, 7u);
    for (DWORD reg = 112; reg <= 115; ++reg)
        EXPECT_EQ(SimBoard::Instance().ChipRegister(reg), 9728u);
    EXPECT_EQ(SimBoard::Instance().ChipRegister(108), 0u);
    // The switching lists the chips got: 30 entries each, from the schedule (input = 15 - camera).
    for (uint32_t k = 0; k < 4; ++k) {
        // At eight each no slot is empty, so list entries and slots match one to one. A schedule
        // with free slots gives a shorter list.
        const auto list = SimBoard::Instance().SwitchingList(k);
        ASSERT_EQ(list.size(), 30u);
        for (int s = 0; s < 30; ++s)
            EXPECT_EQ(list[s], 15 - CCaptureSchedule::Shared().Slot(static_cast<int>(k), s));
    }
    EXPECT_TRUE(SimBoard::Instance().VideoRunning());
}

TEST_F(VideoTest, OnlyStopKindThreeStops) {
    BX4032Video* video = Open();
    ASSERT_TRUE(video->StartCapture(3, false));
    // Kind 2 has to leave the board running; kind 3 stops it and also clears the started flag on
    // the host side.
    video->StopCapture(2);
    EXPECT_TRUE(SimBoard::Instance().VideoRunning());
    video->StopCapture(3);
    EXPECT_FALSE(SimBoard::Instance().VideoRunning());
    EXPECT_FALSE(Board()->IsVideoStarted());
}

TEST_F(VideoTest, SixteenCamerasForOneSecondGetTheirScheduledFrameCounts) {
    BX4032Video* video = Open();
    Configure(video, EightEach(), AllSizes(kFull));
    ASSERT_TRUE(m_capturer->StartCapture(3));
    // Thirty steps make one second, in which each chip goes through its 30 slots once: 12 x 8 + 4
    // x 6 = 120 pictures.
    const auto delivered = Watch(video, 30);
    EXPECT_EQ(SimBoard::Instance().NowMicros(), 1'000'000u);
    // 128 asked for: twelve cameras get 8, the four left over share the chips' free slots.
    for (ULONG c = 0; c < 16; ++c) {
        const int expected = (c >= 3 && c <= 6) ? 6 : 8;
        EXPECT_EQ(delivered[c], expected) << "camera " << c;
        // The board object's own count must match the events Watch saw, so no picture came and
        // went between two looks.
        EXPECT_EQ(Board()->PictureCount(c), static_cast<uint32_t>(expected)) << "camera " << c;
        SIZE size{};
        ASSERT_TRUE(m_capturer->GetSizeCaptured(c, &size));
        EXPECT_EQ(size.cx, 720);
        EXPECT_EQ(size.cy, 240);
    }
    EXPECT_EQ(SimBoard::Instance().VideoOverruns(), 0u);
    EXPECT_EQ(SimBoard::Instance().HostWaitsExpired(), 0u);
    // A second second repeats the first.
    const auto next = Watch(video, 30);
    EXPECT_EQ(next, delivered);
}

TEST_F(VideoTest, HalfWidthCameraUsesOnePictureOfFour) {
    BX4032Video* video = Open();
    auto sizes = AllSizes(kFull);
    sizes[0] = kHalf;
    Configure(video, EightEach(), sizes);
    // Configure has already rebuilt the list, before capture starts. Of chip 0's 30 slots, 22
    // belong to full-width cameras with one entry each and 8 to camera 0 with four each, 54
    // entries in all.
    uint32_t length = 0;
    Board()->SwitchingList(0, &length);
    EXPECT_EQ(length, 22u + 8u * 4u); // four entries for each of camera 0's eight slots
    ASSERT_TRUE(video->StartCapture(3, false));
    const auto delivered = Watch(video, 30);
    EXPECT_EQ(delivered[0], 8);
    // Input 15 is camera 0. Its 32 pictures are taken and received, but one in four is delivered,
    // which gives the 8 above.
    EXPECT_EQ(SimBoard::Instance().PicturesTaken(15), 32u);
    EXPECT_EQ(Board()->PicturesReceived(0), 32u);
    SIZE size{};
    video->get_channel_resolution(0, &size);
    // The reported width is 360, although the configuration asked for 352.
    EXPECT_EQ(size.cx, 360);
    EXPECT_EQ(size.cy, 240);
    EXPECT_EQ(delivered[1], 8);
}

TEST_F(VideoTest, LentPicturesAreCountedAndNotDelivered) {
    BX4032Video* video = Open();
    std::array<int, 16> rates{};
    rates[0] = 16;
    rates[1] = 16;
    Configure(video, rates, AllSizes(kFull));
    ASSERT_TRUE(video->StartCapture(3, false));
    // Each chip's list holds its own camera 16 times and the lent one 6 times: 22 pictures.
    const auto delivered = Watch(video, 22);
    // Camera 0 is captured 16 times on chip 0 and 6 times on chip 1. The six lent pictures show up
    // in LentPictures instead; counted here they would make 22.
    EXPECT_EQ(delivered[0], 16);
    EXPECT_EQ(delivered[1], 16);
    EXPECT_EQ(Board()->LentPictures(0), 6u);
    EXPECT_EQ(Board()->LentPictures(1), 6u);
}

TEST_F(VideoTest, ImageSettingsReachTheChipRegisters) {
    BX4032Video* video = Open();
    struct Case {
        ULONG camera;
        signed char brightness;
        BYTE brightnessByte;
        unsigned short contrast;
        BYTE contrastByte;
        signed char hue;
        BYTE hueByte;
    };
    // Each register byte is the low byte of the setting plus 128, modulo 256: brightness -128
    // gives 0, contrast 0x0100 has a low byte of 0 and gives 128, and hue -1 gives 127.
    const Case cases[] = {
        {0, -128, 0, 0xFF80, 0, 0, 128},
        {5, 127, 255, 0x0100, 128, -1, 127},
        {15, 0, 128, 0x007F, 255, 100, 228},
    };
    for (const Case& c : cases) {
        video->SetBrightness(0, c.camera, c.brightness);
        video->SetContrast(0, c.camera, c.contrast);
        video->SetHue(0, c.camera, c.hue);
        const uint32_t input = 15 - c.camera;
        EXPECT_EQ(SimBoard::Instance().Brightness(input), c.brightnessByte) << c.camera;
        EXPECT_EQ(SimBoard::Instance().Contrast(input), c.contrastByte) << c.camera;
        EXPECT_EQ(SimBoard::Instance().Hue(input), c.hueByte) << c.camera;
        // The getters answer the setting as it was given and not the register byte, so contrast
        // 0x0100 comes back whole.
        EXPECT_EQ(video->GetBrightness(c.camera), c.brightness);
        EXPECT_EQ(video->GetContrast(c.camera), c.contrast);
        EXPECT_EQ(video->GetHue(c.camera), c.hue);
    }
    // The colour switch: in the register block of the input within its chip.
    video->SetSaturationU(0, 9, 1); // input 6: chip 1, block 2
    // Input 6 is on chip 6 / 4 = 1 in block 6 % 4 = 2. Blocks lie 0x40 apart, so the register is
    // 0x14 + 2 x 0x40 = 0x94, and 0xD4 for block 3. On is written as 3, off as 0.
    EXPECT_EQ(SimBoard::Instance().DecoderRegister(1, 0x94), 3);
    video->SetSaturationU(0, 9, 2); // above 1: off
    EXPECT_EQ(SimBoard::Instance().DecoderRegister(1, 0x94), 0);
    video->SetSaturationU(0, 12, 1); // input 3: chip 0, block 3
    EXPECT_EQ(SimBoard::Instance().DecoderRegister(0, 0xD4), 3);
    EXPECT_EQ(video->GetSaturationU(12), 0);
    // Settings survive a stop and a start.
    ASSERT_TRUE(video->StartCapture(3, false));
    video->StopCapture(3);
    EXPECT_EQ(video->GetBrightness(5), 127);
    // Cameras outside 0 to 15 are refused without touching the board.
    SimBoard::Instance().ClearCalls();
    video->SetBrightness(0, 16, 5);
    video->SetSaturationU(0, 99, 1);
    EXPECT_TRUE(SimBoard::Instance().Calls().empty());
    EXPECT_EQ(video->GetBrightness(16), 0);
}

TEST_F(VideoTest, CameraWithoutVideoGetsTheNoVideoPictureUntilItsSignalReturns) {
    // The signal is taken away before the board opens, so camera 2 has none from the first picture
    // on.
    SimBoard::Instance().SetSignal(15 - 2, false);
    BX4032Video* video = Open();
    Configure(video, EightEach(), AllSizes(kFull));
    // IsVideoPresentNow answers for this moment, while PresentMap holds the state of the last
    // refresh. The second half of the test turns on that difference.
    EXPECT_FALSE(video->IsVideoPresentNow(2));
    EXPECT_TRUE(video->IsVideoPresentNow(3));
    EXPECT_TRUE(m_capturer->IsVideoPresent(19)); // camera numbers wrap at 16 here: camera 3
    EXPECT_FALSE(m_capturer->IsVideoPresent(18));
    ASSERT_TRUE(video->StartCapture(3, false));
    const auto delivered = Watch(video, 30);
    // A camera without signal still gets its full 8 deliveries; what changes is the content of the
    // buffer.
    EXPECT_EQ(delivered[2], 8);
    // The filler repeats a four-byte group. Offsets 0 and 4 check the start, and 345596 is the
    // last group of 720 x 240 x 2 = 345600 bytes.
    const auto* picture = static_cast<const BYTE*>(video->GetBufferRegister(2));
    for (size_t i : {size_t{0}, size_t{4}, size_t{345596}})
        EXPECT_EQ(std::memcmp(picture + i, CBX4032Board::kNoVideoGroup, 4), 0) << i;
    EXPECT_FALSE((CBX4032Board::PresentMap() >> 2) & 1u);
    // The signal returns: the map (and so the pictures) follow at the next one-second refresh.
    SimBoard::Instance().SetSignal(15 - 2, true);
    EXPECT_TRUE(video->IsVideoPresentNow(2));
    // Watch ended at 1.000 s, so the next refresh is due at 2.000 s: after 999 ms the map is still
    // the old one, and one more millisecond renews it.
    SimBoard::Instance().Advance(999);
    EXPECT_FALSE((CBX4032Board::PresentMap() >> 2) & 1u);
    SimBoard::Instance().Advance(1);
    EXPECT_TRUE((CBX4032Board::PresentMap() >> 2) & 1u);
    Watch(video, 30);
    // A readable stamp shows that the buffer holds a picture from the board again and not the
    // filler.
    EXPECT_TRUE(
        plat::capture::ReadStamp(static_cast<const BYTE*>(video->GetBufferRegister(2)), 16).has_value());
}

TEST_F(VideoTest, SkipFrameDropsExactlyTheNextPicture) {
    BX4032Video* video = Open();
    Configure(video, EightEach(), AllSizes(kFull));
    ASSERT_TRUE(video->StartCapture(3, false));
    // The request is spent on one picture, so camera 7 gets 7 of its 8. The value 16, one past the
    // last camera, makes the same request for all sixteen.
    video->set_skip_frame(7);
    auto delivered = Watch(video, 30);
    EXPECT_EQ(delivered[7], 7);
    EXPECT_EQ(delivered[8], 8);
    video->set_skip_frame(16); // every camera
    delivered = Watch(video, 30);
    for (ULONG c = 0; c < 16; ++c)
        EXPECT_EQ(delivered[c], (c >= 3 && c <= 6) ? 5 : 7) << c;
}

TEST_F(VideoTest, DisabledCamerasAreNotDelivered) {
    BX4032Video* video = Open();
    Configure(video, EightEach(), AllSizes(kFull));
    // One byte per camera, where 1 keeps the camera and 0 turns it off, in spite of the method's
    // name.
    BYTE enabled[16];
    std::fill(std::begin(enabled), std::end(enabled), 1);
    enabled[4] = 0;
    enabled[11] = 0;
    video->set_disabled_ch(enabled);
    ASSERT_TRUE(video->StartCapture(3, false));
    const auto delivered = Watch(video, 30);
    EXPECT_EQ(delivered[4], 0);
    EXPECT_EQ(delivered[11], 0);
    // Camera 10 shares chip 2 with both disabled cameras and still gets exactly 8, so their slots
    // are not handed on to it.
    EXPECT_EQ(delivered[10], 8);
}

TEST_F(VideoTest, LostInterruptsLoseNoPictures) {
    BX4032Video* video = Open();
    Configure(video, EightEach(), AllSizes(kFull));
    // The next three interrupts of chip 1 never arrive although its pictures are written, so the
    // host has to pick up the waiting pictures later.
    SimBoard::Instance().LoseInterrupts(1, 3);
    ASSERT_TRUE(video->StartCapture(3, false));
    // The clock runs a whole second without a look at the events, so the checks use picture
    // counts, which do not merge the way repeated event signals would.
    SimBoard::Instance().Advance(1000);
    EXPECT_EQ(SimBoard::Instance().InterruptsLost(1), 3u);
    for (ULONG c : {13u, 14u, 15u})
        EXPECT_EQ(Board()->PictureCount(c), 8u) << c;
    // Camera 5 fills the six slots left over on chip 1, so 6 is its full share.
    EXPECT_EQ(Board()->PictureCount(5), 6u);
    EXPECT_EQ(SimBoard::Instance().HostWaitsExpired(), 0u);
}

TEST_F(VideoTest, StuckChipIsReportedAndCaptureSurvivesIt) {
    BX4032Video* video = Open();
    Configure(video, EightEach(), AllSizes(kFull));
    ASSERT_TRUE(video->StartCapture(3, false));
    // Set after the start, so the chip is programmed normally and then falls silent.
    SimBoard::Instance().SetChipStuck(2, true);
    SimBoard::Instance().Advance(1000);
    // The chip has written nothing for a second: the watchdog reset it and said so.
    EXPECT_EQ(SimBoard::Instance().WatchdogFirings(), 1u);
    // The mask has one bit per chip, and 0x04 is 1 << 2.
    EXPECT_EQ(SimBoard::Instance().WatchdogChips(), 0x04);
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_NE(m_notices[0].find("chip 2"), std::string::npos);
    // The other chips were not disturbed; chip 2's cameras come back after the reset.
    EXPECT_EQ(Board()->PictureCount(0), 8u);
    // Camera 12 is on the stuck chip 2, while camera 0 above is on chip 0.
    EXPECT_EQ(Board()->PictureCount(12), 0u);
    std::fill(m_lastFrame.begin(), m_lastFrame.end(), 0);
    // The test itself never clears the stuck state. Full counts in this second, with no further
    // watchdog firing, show that the reset did.
    const auto delivered = Watch(video, 30);
    for (ULONG c = 0; c < 16; ++c)
        EXPECT_EQ(delivered[c], (c >= 3 && c <= 6) ? 6 : 8) << c;
    EXPECT_EQ(SimBoard::Instance().WatchdogFirings(), 1u);
}

TEST_F(VideoTest, GarbledRecordsAreDroppedAndCaptureGoesOn) {
    BX4032Video* video = Open();
    Configure(video, EightEach(), AllSizes(kFull));
    ASSERT_TRUE(video->StartCapture(3, false));
    const plat::capture::ChipStatusRecord bad[] = {
        {1, 200, 255, 1, 0, 0, 0}, // an input the board lacks
        {1, 3, 255, 9, 0, 0, 0},   // an unknown kind
        {1, 3, 77, 0, 0, 0, 0},    // two halves, the second input out of range
        {1, 255, 255, 1, 0, 0, 0}, // no input
    };
    for (const auto& record : bad)
        ASSERT_TRUE(SimBoard::Instance().WriteRawRecord(0, record));
    // No step has run since the start, so an event now could come only from one of the four bad
    // records.
    EXPECT_EQ(video->GetHandleEvent(0)->Wait(0), plat::kWaitTimeout);
    for (ULONG c = 0; c < 16; ++c)
        EXPECT_EQ(Board()->PictureCount(c), 0u);
    EXPECT_EQ(SimBoard::Instance().HostWaitsExpired(), 0u); // every record was taken
    const auto delivered = Watch(video, 30);
    EXPECT_EQ(delivered[0], 8);
}

TEST_F(VideoTest, LedFollowsRegister68Bit23) {
    BX4032Video* video = Open();
    // The bit works inverted: set means the LED is off, clear means it is lit.
    video->LED(0, false);
    EXPECT_EQ(SimBoard::Instance().Register(68) & CBX4032Board::kLedBit, CBX4032Board::kLedBit);
    video->LED(0, true);
    EXPECT_EQ(SimBoard::Instance().Register(68) & CBX4032Board::kLedBit, 0u);
}

TEST_F(VideoTest, FixedAnswersAndArgumentsOutsideTheBoard) {
    BX4032Video* video = Open();
    ULONG a = 9, b = 9, c = 9;
    EXPECT_TRUE(video->GetVersion(&a, &b, &c));
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 9u);
    EXPECT_EQ(c, 18u);
    EXPECT_FALSE(video->GetVersion(nullptr, &b, &c));
    EXPECT_EQ(video->GetModelCard(0), 0x81002003u);
    EXPECT_EQ(video->GetCountInstances(), 4u);
    EXPECT_EQ(video->SetWatchdog(true), 0u);
    EXPECT_TRUE(video->ResetWatchdog());
    EXPECT_EQ(video->GetStatusCapture(0), nullptr);
    // Chips run from 0 to 3 and cameras from 0 to 15, so 4 and 16 are the first numbers outside.
    // Pointer results come back null, and the current camera comes back as 0.
    EXPECT_EQ(video->GetHandleEvent(4), nullptr);
    EXPECT_EQ(video->GetBufferRegister(16), nullptr);
    EXPECT_EQ(video->GetBufferVideo(4), nullptr);
    EXPECT_EQ(video->GetChannelCurrentCaptured(9), 0u);
    EXPECT_NE(video->GetBufferVideo(0), nullptr);
    SIZE untouched{1, 1};
    // A camera out of range must leave the caller's size alone, which is why it starts at a value
    // no camera would report.
    video->get_channel_resolution(16, &untouched);
    EXPECT_EQ(untouched.cx, 1);
    video->get_channel_resolution(0, nullptr);
    EXPECT_FALSE(m_capturer->GetSizeCaptured(0, nullptr));
    EXPECT_FALSE(m_capturer->GetBuffer(0, nullptr, nullptr));
    void* buffer = nullptr;
    EXPECT_TRUE(m_capturer->GetBuffer(3, nullptr, &buffer));
    EXPECT_EQ(buffer, video->GetBufferRegister(3));
    // A missing flag has to be tolerated; when one is given, it is set to true by the time the
    // call returns.
    m_capturer->MeasureTimeChannel(0, 0, nullptr);
    bool done = false;
    m_capturer->MeasureTimeChannel(0, 0, &done);
    EXPECT_TRUE(done);
    // The capturer looks at the kind and starts the board for 3, while StartCapture of the video
    // object ignores its arguments. The answer here is true although nothing runs.
    EXPECT_TRUE(m_capturer->StartCapture(2)); // other kinds: nothing to do
    EXPECT_FALSE(SimBoard::Instance().VideoRunning());
}

TEST_F(VideoTest, ResetSwitchPassesTheFullWidthFlagsAndScanSelector) {
    BX4032Video* video = Open();
    auto sizes = AllSizes(kFull);
    sizes[1] = kHalf;
    Configure(video, EightEach(), sizes);
    video->ResetSwitch();
    const auto reset = SimBoard::Instance().ResetSwitchSet();
    ASSERT_TRUE(reset.set);
    EXPECT_EQ(reset.selector, 7u);
    ASSERT_EQ(reset.inputs.size(), 16u);
    // Input 14 is camera 1, at half width and so flag 0. Input 0 is camera 15, at full width and
    // so flag 2.
    EXPECT_EQ(reset.inputs[14], 0);
    EXPECT_EQ(reset.inputs[0], 2);
}

TEST_F(VideoTest, ReleaseClosesTheBoardAndItCanBeOpenedAgain) {
    BX4032Video* video = Open();
    ASSERT_TRUE(video->StartCapture(3, false));
    // Called while capture is running, so Release has to stop the board as well as unmap it.
    m_capturer->Release();
    EXPECT_EQ(m_capturer->GetBX4032Video(), nullptr);
    EXPECT_EQ(Board(), nullptr);
    EXPECT_FALSE(SimBoard::Instance().IsMapped());
    EXPECT_FALSE(SimBoard::Instance().VideoRunning());
    // The refresh timer has to go too, or it would fire with no board open.
    EXPECT_FALSE(plat::capture::TimerQueue::Instance().IsSet(CBX4032Board::kPresentTimerId));
    EXPECT_FALSE(m_capturer->StartCapture(3));
    // Open() makes a new capturer, and the pointer is taken from it again because the video object
    // from before Release is no longer the current one.
    video = Open();
    Configure(video, EightEach(), AllSizes(kFull));
    ASSERT_TRUE(video->StartCapture(3, false));
    EXPECT_EQ(Watch(video, 30)[0], 8);
}

} // namespace
