/*
 * Drives the simulated capture board through the ulmora and tervia calls and checks what reaches
 * the host: records, picture stamps, events, counters, notices and the call log. A capture test
 * maps the board, sets the format and the switching lists, starts video or audio, and then moves
 * board time with Step or Advance. It next acts as the host, waiting on an event, copying out the
 * valid records and clearing their valid byte to give the slots back. The board is a single shared
 * instance, so each fixture resets it first and closes it at the end.
 */
#include "platform/base/Clock.h"
#include "platform/base/Notice.h"
#include "platform/capture/DecoderVideo1.h"
#include "platform/capture/FileTime.h"
#include "platform/capture/PictureGenerator.h"
#include "platform/capture/SimBoard.h"
#include "platform/capture/Tervia.h"
#include "platform/capture/Ulmora.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace plat::capture;
using std::chrono::system_clock;

const system_clock::time_point kStart =
    system_clock::time_point(std::chrono::seconds(1'767'225'600)); // 2026-01-01

// One record as the host saw it, with the stamps read back from its picture. A stamp is empty when
// none could be read, and second is tried only for a record holding two halves.
struct Taken {
    ChipStatusRecord record;
    std::optional<SimPictureStamp> first;
    std::optional<SimPictureStamp> second;
};

// The test plays the host: maps the board and takes records by hand, so the board need not wait.
class SimBoardTest : public ::testing::Test {
protected:
    // Step is called on the thread that also takes the records, so nobody could empty the ring
    // while it waits; a host wait of 0 lets it return straight away.
    void SetUp() override {
        SimBoard::Instance().Reset(kStart);
        SimBoard::Instance().SetHostWait(0);
        m_previousSink = plat::SetNoticeSink(
            [this](plat::NoticeKind, const std::string& text) { m_notices.push_back(text); });
    }
    void TearDown() override {
        // Only one mapping is allowed at a time, so a board left open would make the next test's
        // Map fail. The notice sink captures this fixture and has to be replaced before the
        // fixture is destroyed.
        ulmora::Close();
        plat::SetNoticeSink(m_previousSink);
        plat::manual_clock::Disable();
    }

    void Map() { ASSERT_EQ(ulmora::MapBoard(m_chipEvents, m_chipBases, m_audioEvents, m_audioBases), 1); }

    void SetList(uint32_t chip, std::vector<BYTE> inputs) {
        ulmora::SetChipSwitchingList(chip, inputs.data(), static_cast<DWORD>(inputs.size()));
    }

    // One entry per input: with 2 an input gets a whole picture to itself, with 0 it is taken at
    // half width and shares.
    void SetFormat(const std::array<BYTE, 16>& fullWidth) {
        ulmora::SetCaptureFormat(0, 0, 0, fullWidth.data(), 7, 1, 1536);
    }

    // Takes every valid record of a chip, oldest first, the way a host walks the ring.
    std::vector<Taken> Take(uint32_t chip) {
        std::vector<Taken> out;
        BYTE* base = m_chipBases[chip];
        // The current index is the slot to be written next, so walking on from it meets the oldest
        // record first. With records in slots 0 and 1 and the index at 2, the walk passes 2 to 7
        // and then takes 0 and 1 in order.
        uint32_t index = base[kChipCurrentIndex];
        for (uint32_t n = 0; n < kChipRecordCount; ++n, index = (index + 1) % kChipRecordCount) {
            BYTE* address = ChipRecordAddress(base, index);
            // The first byte is the valid flag. Empty slots are skipped rather than ending the
            // walk, since they may lie before the oldest record.
            if (address[0] != 1)
                continue;
            Taken taken{};
            std::memcpy(&taken.record, address, sizeof(taken.record));
            // Pictures lie in slots of equal size from the chip's base, numbered like the records.
            // When a record holds two halves, the second picture starts kHalfWidth pixels into the
            // line and carries its own stamp there.
            const BYTE* picture = base + static_cast<size_t>(index) * kPictureSlotSize;
            taken.first = ReadStamp(picture, kPictureSlotSize);
            if (taken.record.type == kRecordTwoHalves)
                taken.second = ReadStamp(picture + kHalfWidth * kBytesPerPixel, kPictureSlotSize);
            // Clearing the flag hands the slot back to the board, so the record and stamps must
            // have been copied by now. A slot still flagged when the board comes round again
            // counts as an overrun.
            address[0] = 0;
            out.push_back(taken);
        }
        return out;
    }

    // Null until Map fills them. The bases point straight into the board's own memory, so a valid
    // flag cleared through them is seen by the board.
    HANDLE m_chipEvents[kChipCount]{};
    BYTE* m_chipBases[kChipCount]{};
    HANDLE m_audioEvents[kAudioChannelCount]{};
    BYTE* m_audioBases[kAudioChannelCount]{};
    std::vector<std::string> m_notices;
    plat::NoticeSink m_previousSink;
};

TEST_F(SimBoardTest, DeviceInfoAndMapHandOutTheBoard) {
    BYTE id = 0, revision = 0, inputs = 0;
    EXPECT_NE(ulmora::GetDeviceInfo(&id, &revision, &inputs), 0);
    EXPECT_EQ(inputs, 16);
    Map();
    for (uint32_t k = 0; k < kChipCount; ++k) {
        EXPECT_EQ(m_chipBases[k], SimBoard::Instance().ChipBase(k));
        EXPECT_NE(m_chipEvents[k], nullptr);
    }
    for (uint32_t c = 0; c < kAudioChannelCount; ++c)
        EXPECT_EQ(m_audioBases[c], SimBoard::Instance().AudioRingBase(c));
    // One driver at a time; after a close the board can be mapped again.
    HANDLE e1[4], e2[16];
    BYTE *b1[4], *b2[16];
    // The fixture still holds the board, so a second mapping is refused even with fresh arrays.
    // The last mapping below is released by TearDown.
    EXPECT_EQ(ulmora::MapBoard(e1, b1, e2, b2), 0);
    ulmora::Close();
    EXPECT_EQ(ulmora::MapBoard(e1, b1, e2, b2), 1);
}

TEST_F(SimBoardTest, MissingOrFailingBoardRefusesToOpen) {
    BYTE id, revision, inputs;
    SimBoard::Instance().FailDeviceInfo(true);
    EXPECT_EQ(ulmora::GetDeviceInfo(&id, &revision, &inputs), 0);
    EXPECT_EQ(ulmora::GetDeviceInfo(nullptr, &revision, &inputs), 0);
    SimBoard::Instance().FailDeviceInfo(false);
    SimBoard::Instance().FailMap(true);
    EXPECT_EQ(ulmora::MapBoard(m_chipEvents, m_chipBases, m_audioEvents, m_audioBases), 0);
    SimBoard::Instance().FailMap(false);
    // An absent board answers like a failing one: 0, with no separate code to tell the two apart.
    SimBoard::Instance().SetInstalled(false);
    EXPECT_EQ(ulmora::GetDeviceInfo(&id, &revision, &inputs), 0);
    // Stub overrides that do nothing, there only to make the class usable, so that Initiate and
    // Release run as the base class has them. Mark exposes the base's m_initiated to the test.
    struct Driver : CDecoderVideo1 {
        ULONG GetManufacturer() override { return 0; }
        bool GetVersion(ULONG*, ULONG*, ULONG*) override { return false; }
        ULONG GetIDDriverCurrent() override { return 0; }
        ULONG GetCountInstances() override { return 0; }
        ULONG GetCountCards() override { return 0; }
        ULONG GetCardInstanceIn(ULONG) override { return 0; }
        ULONG GetCountInstancesOnCard(ULONG) override { return 0; }
        ULONG GetModelCard(ULONG) override { return 0; }
        ULONG GetModelCardByInstance(ULONG) override { return 0; }
        HANDLE GetHandleEvent(ULONG) override { return nullptr; }
        void* GetBufferRegister(ULONG) override { return nullptr; }
        void* GetBufferProgram(ULONG) override { return nullptr; }
        void* GetBufferVideo(ULONG) override { return nullptr; }
        ULONG GetAddressProgramLogical(ULONG) override { return 0; }
        ULONG GetAddressVideoLogical(ULONG) override { return 0; }
        int64_t* GetTickCounts(ULONG) override { return nullptr; }
        int64_t GetFieldCounts(ULONG) override { return 0; }
        bool ClearFieldCounts(ULONG) override { return false; }
        void ClearInterrupt(ULONG) override {}
        bool SetupRegisters(ULONG, bool, bool) override { return false; }
        bool StartCapture(ULONG, bool) override { return false; }
        void StopCapture(ULONG) override {}
        bool IsVideoPresentNow(ULONG) override { return false; }
        void Switch(ULONG, ULONG, bool) override {}
        void LED(ULONG, bool) override {}
        bool SetupDecimation(ULONG, ULONG) override { return false; }
        bool SetupDecimations(ULONG) override { return false; }
        BYTE Mark() const { return m_initiated; }
        void Mark(BYTE v) { m_initiated = v; }
    } driver;
    // Initiate depends on the board being installed: the same driver object fails without it and
    // succeeds once it is back, so a failed attempt does no lasting harm.
    EXPECT_FALSE(driver.Initiate(0));
    SimBoard::Instance().SetInstalled(true);
    EXPECT_TRUE(driver.Initiate(0));
    // Set by hand so that the check after Release proves that Release clears the mark, whatever
    // Initiate left in it.
    driver.Mark(1);
    driver.Release();
    EXPECT_EQ(driver.Mark(), 0);
}

// With every input at full width, each picture time serves one list entry and writes one record,
// and the list starts over after its last entry.
TEST_F(SimBoardTest, FullWidthInputsGiveOneFieldRecordPerPictureInListOrder) {
    Map();
    std::array<BYTE, 16> fullWidth;
    fullWidth.fill(2);
    SetFormat(fullWidth);
    SetList(0, {3, 5, 5});
    ulmora::Start(ulmora::kCodeVideo);
    std::vector<BYTE> inputs;
    uint32_t lastFrame5 = 0;
    for (int picture = 0; picture < 30; ++picture) {
        SimBoard::Instance().Step();
        // The event is signalled once per picture, so a wait of 0 must already succeed after every
        // Step.
        EXPECT_EQ(m_chipEvents[0]->Wait(0), plat::kWaitObject0);
        for (const Taken& t : Take(0)) {
            EXPECT_EQ(t.record.type, kRecordField);
            EXPECT_EQ(t.record.input2, kNoInput);
            ASSERT_TRUE(t.first.has_value());
            EXPECT_EQ(t.first->input, t.record.input);
            EXPECT_EQ(t.first->chip, 0);
            if (t.record.input == 5) {
                // Frames are numbered per input and not per list position: input 5 stands in the
                // list twice, yet its frames run 1, 2, 3 up to 20 without a gap.
                EXPECT_EQ(t.first->frame, lastFrame5 + 1);
                lastFrame5 = t.first->frame;
            }
            inputs.push_back(t.record.input);
        }
    }
    // 30 pictures in the first second, walking 3, 5, 5 in turn.
    EXPECT_EQ(SimBoard::Instance().NowMicros(), 1'000'000u);
    ASSERT_EQ(inputs.size(), 30u);
    for (size_t i = 0; i < inputs.size(); ++i)
        EXPECT_EQ(inputs[i], i % 3 == 0 ? 3 : 5) << i;
    // Ten rounds of three entries: input 3 is served once per round and input 5 twice. Records are
    // taken after every picture, so the ring never fills and no overrun is counted.
    EXPECT_EQ(SimBoard::Instance().PicturesTaken(3), 10u);
    EXPECT_EQ(SimBoard::Instance().PicturesTaken(5), 20u);
    EXPECT_EQ(SimBoard::Instance().VideoOverruns(), 0u);
}

TEST_F(SimBoardTest, HalfWidthInputsShareAPictureTimeTwoToARecord) {
    Map();
    std::array<BYTE, 16> fullWidth{};
    // Only input 9 is full width; the zero entries leave the other inputs at half width.
    fullWidth[9] = 2;
    SetFormat(fullWidth);
    SetList(2, {6, 6, 6, 6, 9, 1, 4});
    ulmora::Start(ulmora::kCodeVideo);
    struct Case {
        std::vector<std::pair<BYTE, BYTE>> records; // (input, input2) per record in one picture time
    };
    // Up to four half-width inputs in a row share a picture time; a full-width one ends the run:
    // 6 6 6 6 | 9 | 1 4 6 6 (wrapping round) | 6 6 | 9.
    const std::vector<Case> expected = {
        {{{6, 6}, {6, 6}}}, {{{9, kNoInput}}}, {{{1, 4}, {6, 6}}}, {{{6, 6}}}, {{{9, kNoInput}}}};
    // Each Step covers one picture time, in which a run of four halves gives two records and a run
    // of two gives one. The records are taken every time, so the count belongs to this picture
    // time alone.
    for (size_t i = 0; i < expected.size(); ++i) {
        SimBoard::Instance().Step();
        const auto taken = Take(2);
        ASSERT_EQ(taken.size(), expected[i].records.size()) << i;
        for (size_t r = 0; r < taken.size(); ++r) {
            const auto [input, input2] = expected[i].records[r];
            EXPECT_EQ(taken[r].record.input, input) << i;
            EXPECT_EQ(taken[r].record.input2, input2) << i;
            ASSERT_TRUE(taken[r].first.has_value());
            EXPECT_EQ(taken[r].first->input, input);
            // Only a paired record has a right half to check; a full-width one names kNoInput as
            // its second input.
            if (input2 != kNoInput && input != 9) {
                EXPECT_EQ(taken[r].record.type, kRecordTwoHalves);
                ASSERT_TRUE(taken[r].second.has_value());
                EXPECT_EQ(taken[r].second->input, input2);
            }
        }
    }
}

TEST_F(SimBoardTest, InputWithoutSignalGivesStampedBlackPicturesAndAClearPresentBit) {
    Map();
    std::array<BYTE, 16> fullWidth;
    fullWidth.fill(1);
    SetFormat(fullWidth);
    SetList(1, {7});
    SimBoard::Instance().SetSignal(7, false);
    WORD present = 0;
    ASSERT_EQ(ulmora::GetVideoPresent(&present), 1);
    // One bit per input, set while a signal is present: all sixteen set but bit 7 gives 0xFF7F.
    // The call answers before capture is started.
    EXPECT_EQ(present, 0xFFFF & ~(1u << 7));
    ulmora::Start(ulmora::kCodeVideo);
    SimBoard::Instance().Step();
    const auto taken = Take(1);
    // A missing signal does not stop the records: the host still gets its picture, and only the
    // stamp's flag and the present bit tell that nothing was connected.
    ASSERT_EQ(taken.size(), 1u);
    ASSERT_TRUE(taken[0].first.has_value());
    EXPECT_TRUE(taken[0].first->flags & kStampNoSignal);
    // The first picture after a reset goes into slot 0, so it begins at the chip's base with the
    // stamp in front.
    EXPECT_EQ(m_chipBases[1][sizeof(SimPictureStamp)], 16); // black luma after the stamp
}

TEST_F(SimBoardTest, LostInterruptLeavesRecordsForTheNextOne) {
    Map();
    std::array<BYTE, 16> fullWidth;
    fullWidth.fill(2);
    SetFormat(fullWidth);
    SetList(3, {0, 1});
    // Only the event is dropped; the record is still written. The next event therefore stands for
    // two records, and a host that took just one per event would stay behind for good.
    SimBoard::Instance().LoseInterrupts(3, 1);
    ulmora::Start(ulmora::kCodeVideo);
    SimBoard::Instance().Step();
    EXPECT_EQ(m_chipEvents[3]->Wait(0), plat::kWaitTimeout);
    SimBoard::Instance().Step();
    EXPECT_EQ(m_chipEvents[3]->Wait(0), plat::kWaitObject0);
    const auto taken = Take(3);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].record.input, 0);
    EXPECT_EQ(taken[1].record.input, 1);
    EXPECT_EQ(SimBoard::Instance().InterruptsLost(3), 1u);
}

TEST_F(SimBoardTest, RingOverrunIsCountedWhenTheHostFallsBehind) {
    Map();
    std::array<BYTE, 16> fullWidth;
    fullWidth.fill(2);
    SetFormat(fullWidth);
    SetList(0, {0});
    ulmora::Start(ulmora::kCodeVideo);
    // Ten pictures end at 333.33 ms. The integer division gives 333, which would be one picture
    // short, hence the extra millisecond.
    SimBoard::Instance().Advance(10 * 1000 / 30 + 1); // ten pictures into a ring of eight
    EXPECT_EQ(SimBoard::Instance().RecordsWritten(0), 10u);
    // Pictures nine and ten land on the untaken slots of the first two. They still count as
    // written, so records written and overruns are separate tallies.
    EXPECT_EQ(SimBoard::Instance().VideoOverruns(), 2u);
}

TEST_F(SimBoardTest, WatchdogResetsAStuckChipAndReportsIt) {
    Map();
    std::array<BYTE, 16> fullWidth;
    fullWidth.fill(2);
    SetFormat(fullWidth);
    SetList(0, {0});
    SetList(1, {4});
    ulmora::Start(ulmora::kCodeVideo);
    // Three pictures at 30 a second, the last at exactly 100 ms, which fixes the moment from which
    // chip 1's silence is counted.
    SimBoard::Instance().Advance(100);
    Take(0);
    Take(1);
    SimBoard::Instance().SetChipStuck(1, true);
    const uint32_t before = SimBoard::Instance().RecordsWritten(1);
    SimBoard::Instance().Advance(900);
    // At 1000 ms the chip has been silent for 900 ms, still within the one-second limit.
    EXPECT_EQ(SimBoard::Instance().WatchdogFirings(), 0u);
    Take(0);
    // The chip last wrote at 100 ms; a second later the watchdog resets it.
    SimBoard::Instance().Advance(200);
    EXPECT_EQ(SimBoard::Instance().WatchdogFirings(), 1u);
    // One bit per chip, so chip 1 alone gives 0x02.
    EXPECT_EQ(SimBoard::Instance().WatchdogChips(), 0x02);
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_NE(m_notices[0].find("chip 1"), std::string::npos);
    // Reset, the chip writes again; the healthy chip was never touched.
    EXPECT_GT(SimBoard::Instance().RecordsWritten(1), before);
    // Chip 0 wrote throughout: 1200 ms at 30 pictures a second makes 36 records, with none lost to
    // the reset of its neighbour.
    EXPECT_EQ(SimBoard::Instance().RecordsWritten(0), 36u);
}

// Silence counts as a fault only when a chip has work to do. The chip is stuck all along, and each
// stretch of 3000 ms is three times the limit, so a watchdog that ignored either condition would
// fire.
TEST_F(SimBoardTest, StoppedOrIdleChipsAreNotWatched) {
    Map();
    SetList(0, {0});
    SimBoard::Instance().SetChipStuck(0, true);
    SimBoard::Instance().Advance(3000); // video not started
    ulmora::Start(ulmora::kCodeVideo);
    // Emptied before any board time passes, so the started chip never spends a moment with an
    // input to capture.
    SetList(0, {});
    SimBoard::Instance().Advance(3000); // started, but the chip has nothing to capture
    EXPECT_EQ(SimBoard::Instance().WatchdogFirings(), 0u);
}

TEST_F(SimBoardTest, AudioBlocksCarryTheirChannelSamplesAndStartTime) {
    Map();
    // Moves the audio start away from the board's own start: 250 ms is 2'500'000 units of 100 ns,
    // which the time of each block must include.
    SimBoard::Instance().Advance(250);
    ulmora::Start(ulmora::kCodeAudio);
    for (int block = 0; block < 3; ++block) {
        // With only audio running, a Step goes on to the next audio block, and that block arrives
        // on all channels together.
        SimBoard::Instance().Step();
        for (uint32_t c = 0; c < kAudioChannelCount; ++c) {
            ASSERT_EQ(m_audioEvents[c]->Wait(0), plat::kWaitObject0);
            BYTE* ring = m_audioBases[c];
            // The index already names the next block to be written, so the one just finished is a
            // step behind it; it wraps at 16.
            EXPECT_EQ(ring[kAudioCurrentIndex], (block + 1) % 16);
            BYTE* address = AudioRecordAddress(ring, block);
            AudioStatusRecord record;
            std::memcpy(&record, address, sizeof(record));
            EXPECT_EQ(record.valid, 1);
            // Block n starts n * 8192 / 44100 s after the start at 0.250 s.
            const uint64_t expectedUnits = FileTimeUnits(FileTimeFromTimePoint(kStart)) + 2'500'000 +
                                           static_cast<uint64_t>(block) * 8192 * 10'000'000 / 44100;
            const FILETIME time = record.time;
            // The time is that of the block's first sample. Block 1 starts 8192 * 10'000'000 /
            // 44100 = 1'857'596 units after block 0, rounded down.
            EXPECT_EQ(FileTimeUnits(time), expectedUnits);
            const BYTE* data = ring + block * kAudioBlockSize;
            // The first two samples and the last are enough to catch a shifted or short block.
            // Samples are 16 bits with the low byte first, and their numbers run on across blocks:
            // block 1 begins with sample 4096.
            for (uint32_t i : {0u, 1u, 4095u}) {
                const uint16_t sample = static_cast<uint16_t>(data[2 * i] | data[2 * i + 1] << 8);
                EXPECT_EQ(sample, SimAudioChannel::Sample(c, static_cast<uint64_t>(block) * 4096 + i));
            }
            address[0] = 0;
        }
    }
    EXPECT_EQ(SimBoard::Instance().AudioBlocksWritten(5), 3u);
}

// The board is not mapped here: registers and input settings work without it.
TEST_F(SimBoardTest, RegistersAndSettingsAreKeptAndBoundsRefused) {
    EXPECT_EQ(ulmora::ReadRegister(SimBoard::kLedRegister), SimBoard::kLedBit); // LED off at power-on
    EXPECT_NE(ulmora::WriteRegister(72, 0x800000), 0);
    EXPECT_EQ(ulmora::ReadRegister(72), 0x800000u);
    // kRegisterCount is one past the last register. The write reports its refusal as 0, while a
    // refused read gives 0, which a real register may hold too.
    EXPECT_EQ(ulmora::WriteRegister(SimBoard::kRegisterCount, 1), 0);
    EXPECT_EQ(ulmora::ReadRegister(SimBoard::kRegisterCount), 0u);
    ulmora::SetBrightness(3, 0x10);
    ulmora::SetContrast(3, 0x20);
    ulmora::SetHue(3, 0x30);
    ulmora::SetBrightness(16, 0x44); // no such input
    EXPECT_EQ(SimBoard::Instance().Brightness(3), 0x10);
    EXPECT_EQ(SimBoard::Instance().Contrast(3), 0x20);
    EXPECT_EQ(SimBoard::Instance().Hue(3), 0x30);
    ulmora::WriteDecoderRegister(6, 0x94, 3); // input 6: chip 1
    EXPECT_EQ(SimBoard::Instance().DecoderRegister(1, 0x94), 3);
    ulmora::WriteChipRegister(0, 112, 9728);
    EXPECT_EQ(SimBoard::Instance().ChipRegister(112), 9728u);
}

// A list is taken as a whole or not at all. After three refusals chip 0 still has {1, 2}, neither
// cut short nor filled with the good entries of a bad list.
TEST_F(SimBoardTest, BadSwitchingListsAreRefusedWhole) {
    SetList(0, {1, 2});
    SetList(0, {1, 16}); // an input the board lacks
    SetList(4, {1});     // a chip the board lacks
    // 129 entries of a valid input, so length is the only reason to refuse; 128 is the longest
    // list accepted.
    std::vector<BYTE> tooLong(129, 1);
    SetList(0, tooLong);
    EXPECT_EQ(SimBoard::Instance().SwitchingList(0), (std::vector<BYTE>{1, 2}));
    std::vector<BYTE> longest(128, 3);
    SetList(1, longest);
    EXPECT_EQ(SimBoard::Instance().SwitchingList(1).size(), 128u);
}

// Lets a test give a host nonsense to cope with: input 200 and type 7 pass unchecked, and only the
// chip number is tested.
TEST_F(SimBoardTest, GarbledRecordIsWrittenAsGiven) {
    Map();
    ChipStatusRecord record{};
    // Without the valid flag Take would pass over the record.
    record.valid = 1;
    record.input = 200;
    record.type = 7;
    ASSERT_TRUE(SimBoard::Instance().WriteRawRecord(2, record));
    EXPECT_FALSE(SimBoard::Instance().WriteRawRecord(4, record));
    const auto taken = Take(2);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].record.input, 200);
    EXPECT_EQ(taken[0].record.type, 7);
}

TEST_F(SimBoardTest, CallsAreLoggedByLibraryAndOrdinal) {
    // Drops whatever was logged before, so that the count and positions below cover this test's
    // calls alone.
    SimBoard::Instance().ClearCalls();
    BYTE id, revision, inputs;
    ulmora::GetDeviceInfo(&id, &revision, &inputs);
    Map();
    EXPECT_EQ(tervia::IsCopySupported(), 1);
    tervia::Setup(m_chipBases[0], m_chipBases[1], 10560);
    ulmora::Start(ulmora::kCodeVideo);
    // Both libraries write to one log in the order of the calls, so their order relative to each
    // other can be checked as well. Arguments are kept by position: args[2] is the third, here
    // 10560.
    const auto calls = SimBoard::Instance().Calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].ordinal, ulmora::kOrdDeviceInfo);
    EXPECT_EQ(calls[1].ordinal, ulmora::kOrdMap);
    EXPECT_EQ(calls[2].library, BoardLibrary::Tervia);
    EXPECT_EQ(calls[2].ordinal, tervia::kOrdCopySupported);
    EXPECT_EQ(calls[3].ordinal, tervia::kOrdSetup);
    EXPECT_EQ(calls[3].args[2], 10560u);
    EXPECT_EQ(calls[4].ordinal, ulmora::kOrdStart);
    EXPECT_EQ(calls[4].args[0], ulmora::kCodeVideo);
    EXPECT_EQ(SimBoard::Instance().Tervia().base1, m_chipBases[1]);
}

TEST_F(SimBoardTest, HostWaitRunsOutWhenNobodyTakesTheRecords) {
    Map();
    std::array<BYTE, 16> fullWidth;
    fullWidth.fill(2);
    SetFormat(fullWidth);
    SetList(0, {0});
    // The wait has to end by itself. Step runs on the only thread that could take the record, so
    // an unlimited wait would hang here; instead it gives up and is counted once.
    SimBoard::Instance().SetHostWait(1);
    ulmora::Start(ulmora::kCodeVideo);
    SimBoard::Instance().Step();
    EXPECT_EQ(SimBoard::Instance().HostWaitsExpired(), 1u);
}

// Board time drives the process clock: the tick count starts at 0 on reset and the calendar time
// at kStart, and both move by the same 1234 ms.
TEST_F(SimBoardTest, TheManualClockFollowsTheBoard) {
    SimBoard::Instance().Advance(1234);
    EXPECT_EQ(plat::GetTickCount(), 1234u);
    EXPECT_EQ(plat::Now(), kStart + std::chrono::milliseconds(1234));
}

} // namespace
