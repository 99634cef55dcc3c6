/*
 * Runs the capture board: maps its memory, starts and stops capture, and turns the records it
 * writes into pictures and sound per camera. A video and an audio thread wait on the driver's
 * events, copy what is marked valid into buffers allocated at opening, and then set the events
 * that consumers wait on. A third thread plays one chosen camera live. State shared between the
 * threads is atomic or under a lock. Open comes first, since starting capture or audio on a closed
 * board does nothing, and Close joins the threads before it frees what they use.
 */
#include "libs/capture/BX4032Board.h"

#include "libs/capture/CaptureSchedule.h"
#include "platform/base/Notice.h"
#include "platform/capture/BoardWait.h"
#include "platform/capture/DebugOutput.h"
#include "platform/capture/Tervia.h"
#include "platform/capture/TimerQueue.h"
#include "platform/capture/Ulmora.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace plat::capture;

namespace {

// Indexed by scan selector: the number of valid entries in that row of the scan table.
constexpr BYTE kScanLengths[CBX4032Board::kScanListCount] = {1, 4, 6, 8, 9, 10, 13, 16};

struct ScanTable {
    BYTE inputs[CBX4032Board::kScanListCount][kInputCount];
};

constexpr ScanTable MakeScanTable() {
    ScanTable table{};
    for (uint32_t j = 0; j < CBX4032Board::kScanListCount; ++j) {
        // Counts down because camera numbers run opposite to input numbers. With 16 inputs,
        // selector 1 gives 15, 14, 13, 12, which are cameras 0 to 3. Entries past the length stay
        // 0, itself a valid input, so a list must be read with its length.
        for (uint32_t i = 0; i < kScanLengths[j]; ++i)
            table.inputs[j][i] = static_cast<BYTE>(kInputCount - 1 - i);
    }
    return table;
}

// The scan lists never change, so they are a table rather than something rebuilt.
constexpr ScanTable kScanTable = MakeScanTable();

constexpr DWORD kColourRegister = 0x14; // of input block 0; blocks are 0x40 apart
constexpr DWORD kColourBlockStep = 0x40;
constexpr DWORD kStartRegisterValue = 9728;
constexpr DWORD kFirstStartRegister = 112; // 112 to 115 get kStartRegisterValue
constexpr DWORD kFirstClearRegister = 108; // 108 to 111 get 0
constexpr uint32_t kStartSettleMs = 64;
constexpr uint32_t kAudioStopSettleMs = 10;
constexpr uint32_t kCloseSettleMs = 10;
constexpr uint32_t kLedOffMs = 25;
constexpr uint32_t kLedOnMs = 10;

// Width and height share one word so that a single atomic load yields a matching pair. 352 by 240
// packs to 0x016000F0; PictureSize takes it apart again.
uint32_t PackSize(uint32_t width, uint32_t height) {
    return width << 16 | height;
}

// The debug texts of a capture thread's failed wait, by thread: time-out, failure.
struct WaitTexts {
    const char* timeout;
    const char* failed;
};
constexpr WaitTexts kVideoWaitTexts = {"Video::WaitForSingleObject::WAIT_TIMEOUT!\n",
                                       "Video::WaitForSingleObject::WAIT_FAILED!\n"};
constexpr WaitTexts kAudioWaitTexts = {"Audio::WaitForSingleObject::WAIT_TIMEOUT!\n",
                                       "Audio::WaitForSingleObject::WAIT_FAILED!\n"};
constexpr WaitTexts kLiveWaitTexts = {"LiveAudio::WaitForSingleObject::WAIT_TIMEOUT!\n",
                                      "LiveAudio::WaitForSingleObject::WAIT_FAILED!\n"};

void ReportWaitFailure(const WaitTexts& texts, uint32_t result) {
    OutputDebugStringA(result == plat::kWaitTimeout ? texts.timeout : texts.failed);
}

} // namespace

std::atomic<CBX4032Board*> CBX4032Board::s_openBoard{nullptr};
std::atomic<uint64_t> CBX4032Board::s_lastSerial{0};
std::atomic<WORD> CBX4032Board::s_presentMap{0};

// The serial is incremented before use, so the first board gets 1 and 0 stays free to mean no
// board. It tells apart two boards that happen to be created at the same address.
CBX4032Board::CBX4032Board() : m_serial(++s_lastSerial) {
    m_copySupported = tervia::IsCopySupported() == 1;
    for (auto& event : m_deliveryEvents)
        event = std::make_unique<plat::Event>(false);
    for (auto& event : m_audioEvents)
        event = std::make_unique<plat::Event>(false);
}

CBX4032Board::~CBX4032Board() {
    Close();
    ClearOpenBoard(this);
}

CBX4032Board* CBX4032Board::OpenBoard() {
    return s_openBoard.load();
}

void CBX4032Board::SetOpenBoard(CBX4032Board* board) {
    s_openBoard.store(board);
}

// Clears the pointer only while it still names this board, so destroying an old board does not
// unregister a newer one. The exchange overwrites its first argument on failure, hence the local
// copy.
void CBX4032Board::ClearOpenBoard(CBX4032Board* board) {
    CBX4032Board* expected = board;
    s_openBoard.compare_exchange_strong(expected, nullptr);
}

WORD CBX4032Board::PresentMap() {
    return s_presentMap.load();
}

// ---- Opening and closing.

bool CBX4032Board::AllocateBuffers() {
    // Failure is reported by a null pointer instead of an exception. Buffers already taken are
    // left in place, and Open frees them.
    for (auto& buffer : m_pictures) {
        buffer.reset(new (std::nothrow) BYTE[kPictureBufferSize]());
        if (!buffer)
            return false;
    }
    for (auto& second : m_audioSeconds) {
        second.reset(new (std::nothrow) BYTE[kAudioBytesPerSecond]());
        if (!second)
            return false;
    }
    m_noVideo.reset(new (std::nothrow) BYTE[kNoVideoSize]);
    m_liveBlock.reset(new (std::nothrow) BYTE[kLiveBlockSize]());
    m_liveScratch.reset(new (std::nothrow) BYTE[kLiveBlockSize]());
    if (!m_noVideo || !m_liveBlock || !m_liveScratch)
        return false;
    // Repeats the pattern over the whole buffer. Whole groups are copied each time, so
    // kNoVideoSize has to be a multiple of the group size or the last copy would run past the end.
    for (size_t i = 0; i < kNoVideoSize; i += sizeof(kNoVideoGroup))
        std::memcpy(m_noVideo.get() + i, kNoVideoGroup, sizeof(kNoVideoGroup));
    return true;
}

void CBX4032Board::FreeBuffers() {
    for (auto& buffer : m_pictures)
        buffer.reset();
    for (auto& second : m_audioSeconds)
        second.reset();
    m_noVideo.reset();
    m_liveBlock.reset();
    m_liveScratch.reset();
}

void CBX4032Board::ClearCounters() {
    for (uint32_t c = 0; c < kCameras; ++c) {
        m_pictureCount[c].store(0);
        m_received[c].store(0);
        m_halfCounter[c].store(0);
    }
    for (auto& lent : m_lentPictures)
        lent.store(0);
}

bool CBX4032Board::Open() {
    if (m_open)
        return true;
    // Every buffer is taken now, so nothing is allocated while capturing. A machine without the
    // memory fails the opening instead of ending the recorder.
    if (!AllocateBuffers()) {
        FreeBuffers();
        return false;
    }
    m_scanSelector.store(kScanAll);
    for (uint32_t c = 0; c < kCameras; ++c) {
        m_disabled[c].store(0);
        m_skipNext[c].store(0);
        m_size[c].store(0);
        // Forgets the sync of an earlier session, so no second is assembled across the time the
        // board was closed.
        m_assemblers[c].Reset();
    }
    ClearCounters();
    if (!OpenDevice()) {
        FreeBuffers();
        return false;
    }
    // Set before the timer starts because RefreshPresentMap returns early on a board that is not
    // open. Close needs it as well: if the timer cannot be set, the Close below would otherwise
    // return without undoing anything.
    m_open.store(true);
    if (!TimerQueue::Instance().Set(kPresentTimerId, kPresentTimerMs, [this] { RefreshPresentMap(); })) {
        Close();
        return false;
    }
    return true;
}

// Maps the board and starts the three threads, undoing its own steps on failure; the buffers are
// left to Open. The threads run before m_open is true, but take no records until video or audio
// has been started.
bool CBX4032Board::OpenDevice() {
    BYTE id = 0, revision = 0, inputs = 0;
    if (!ulmora::GetDeviceInfo(&id, &revision, &inputs)) {
        plat::Notify(plat::NoticeKind::Error, "pDeviceVideo->GetDeviceInfo() fail !!");
        return false;
    }
    if (ulmora::MapBoard(m_chipDriverEvents, m_chipBases, m_audioDriverEvents, m_audioBases) != 1)
        return false;
    // A successful mapping is still checked entry by entry, because the threads use these events
    // and addresses without testing them for null.
    const bool complete =
        std::all_of(std::begin(m_chipDriverEvents), std::end(m_chipDriverEvents),
                    [](HANDLE h) { return h; }) &&
        std::all_of(std::begin(m_chipBases), std::end(m_chipBases), [](BYTE* b) { return b; }) &&
        std::all_of(std::begin(m_audioDriverEvents), std::end(m_audioDriverEvents),
                    [](HANDLE h) { return h; }) &&
        std::all_of(std::begin(m_audioBases), std::end(m_audioBases), [](BYTE* b) { return b; });
    if (!complete) {
        ulmora::Close();
        return false;
    }
    ulmora::GetStatusBases(m_statusBases);

    m_liveEvent.Reset();
    // Close leaves the exit event set. Without this reset the threads of a reopened board would
    // end at once.
    m_exit.Reset();
    for (auto& event : m_deliveryEvents)
        event->Reset();
    for (auto& event : m_audioEvents)
        event->Reset();
    // Starting stops at the first failure. The exit event then ends whichever threads did start,
    // and they are joined before the mapping they read is closed.
    const bool started = m_videoThread.Start([this] { VideoThread(); }) &&
                         m_audioThread.Start([this] { AudioThread(); }) &&
                         m_liveThread.Start([this] { LiveAudioThread(); });
    if (!started) {
        m_exit.Set();
        m_videoThread.Join();
        m_audioThread.Join();
        m_liveThread.Join();
        ulmora::Close();
        return false;
    }

    // Until a first picture arrives, chip k reports camera k.
    for (uint32_t k = 0; k < kChips; ++k)
        m_currentChannel[k].store(k);
    ClearCounters();
    tervia::Setup(m_chipBases[0], m_chipBases[1], kTerviaSetupValue);

    ulmora::WriteRegister(kControlRegister, ulmora::ReadRegister(kControlRegister) | kLedBit);
    for (uint32_t i = 0; i < kLedBlinks; ++i) {
        // Goes to WriteLed directly because SetLED does nothing while m_open is still false.
        WriteLed(true);
        BoardWait(kLedOffMs);
        WriteLed(false);
        BoardWait(kLedOnMs);
    }
    WriteLed(true);
    return true;
}

// The exchange lets one call through, so closing twice, or destroying a closed board, does the
// work once. With the flag down, the functions that hand out buffers and events already answer
// null while the rest is taken apart.
void CBX4032Board::Close() {
    if (!m_open.exchange(false))
        return;
    // The threads end through their exit event; every wait of theirs includes it.
    m_exit.Set();
    // The threads read the mapped board memory and write to the buffers, so they must have ended
    // before the device is closed and the buffers are freed.
    m_videoThread.Join();
    m_audioThread.Join();
    m_liveThread.Join();
    TimerQueue::Instance().Kill(kPresentTimerId);
    ulmora::Close();
    CloseLiveOutput();
    m_videoStarted.store(false);
    m_audioStarted.store(false);
    for (auto& event : m_deliveryEvents)
        event->Reset();
    for (auto& event : m_audioEvents)
        event->Reset();
    m_liveEvent.Reset();
    for (auto& second : m_audioSeconds)
        second.reset();
    m_liveBlock.reset();
    m_liveScratch.reset();
    BoardWait(kCloseSettleMs);
    for (auto& buffer : m_pictures)
        buffer.reset();
    m_noVideo.reset();
}

// Takes the lock the live thread holds while writing, so the output cannot be closed in the middle
// of a write.
void CBX4032Board::CloseLiveOutput() {
    std::lock_guard guard(m_liveOutputLock);
    m_liveOutputExists.store(false);
    if (m_waveOut) {
        m_waveOut->Close();
        m_waveOut.reset();
    }
}

// ---- Capture.

void CBX4032Board::StartCapture() {
    if (!m_open)
        return;
    uint32_t scanLength = 0;
    const BYTE* scan = ScanList(m_scanSelector.load(), &scanLength);
    ulmora::SetCaptureFormat(0, m_geometrySelector, 0, m_fullWidth.data(), kScanAll, 1, kLineStride);
    ulmora::SetScanList(scan, scanLength);
    for (uint32_t k = 0; k < kChips; ++k)
        ulmora::SetChipSwitchingList(k, m_lists[k].data(), m_listLengths[k]);
    // Refreshed before the first picture arrives, because CopyPicture uses the map to choose
    // between the real picture and the no-video pattern.
    RefreshPresentMap();
    ulmora::SetScanListBySelector(m_scanSelector.load(), scan, scanLength);
    BoardWait(kStartSettleMs);
    ulmora::Start(ulmora::kCodeVideo);
    // Audio that was started earlier gets its start code again together with video.
    if (m_audioStarted.load())
        ulmora::Start(ulmora::kCodeAudio);
    // The video thread passes over records until this is true.
    m_videoStarted.store(true);
    for (DWORD reg = kFirstStartRegister; reg < kFirstStartRegister + kChips; ++reg)
        ulmora::WriteChipRegister(0, reg, kStartRegisterValue);
    for (DWORD reg = kFirstClearRegister; reg < kFirstClearRegister + kChips; ++reg)
        ulmora::WriteChipRegister(0, reg, 0);
}

void CBX4032Board::StopCapture() {
    if (!m_open)
        return;
    ulmora::Stop(ulmora::kCodeVideo);
    // Must be tested before the flag is cleared below. Stopping when capture was not running
    // leaves the counters as they are.
    if (m_videoStarted.load())
        ClearCounters();
    m_videoStarted.store(false);
    // Keeps a consumer from waking for a picture that was delivered before the stop.
    for (auto& event : m_deliveryEvents)
        event->Reset();
}

void CBX4032Board::StartAudio() {
    if (!m_open)
        return;
    ulmora::Start(ulmora::kCodeAudio);
    m_audioStarted.store(true);
}

void CBX4032Board::StopAudio() {
    if (!m_open)
        return;
    ulmora::Stop(ulmora::kCodeAudio);
    m_audioStarted.store(false);
    BoardWait(kAudioStopSettleMs);
}

// Asks the board itself instead of reading the map that the timer refreshes. The word is in input
// order, so with 16 cameras, camera 0 is bit 15. False also covers a closed board and a failed
// query.
bool CBX4032Board::IsVideoPresentNow(uint32_t camera) {
    WORD present = 0;
    if (!m_open || camera >= kCameras || ulmora::GetVideoPresent(&present) != 1)
        return false;
    return (present >> (kCameras - 1 - camera)) & 1u;
}

void CBX4032Board::RefreshPresentMap() {
    WORD present = 0;
    // If the query fails, the last known map stays in use.
    if (!m_open || ulmora::GetVideoPresent(&present) != 1)
        return;
    // The board numbers inputs, the map cameras: bit n of the word is camera 15 - n.
    WORD map = 0;
    // A word of 0x4000 has bit 14 set, which is camera 1, so the map becomes 0x0002.
    for (uint32_t n = 0; n < kCameras; ++n) {
        if ((present >> n) & 1u)
            map = static_cast<WORD>(map | (1u << (kCameras - 1 - n)));
    }
    s_presentMap.store(map);
}

void CBX4032Board::SetLED(bool on) {
    if (m_open)
        WriteLed(on);
}

// The bit works in reverse: cleared is on, set is off. The register is read first so that its
// other bits are kept.
void CBX4032Board::WriteLed(bool on) {
    const DWORD value = ulmora::ReadRegister(kLedRegister);
    ulmora::WriteRegister(kLedRegister, on ? value & ~kLedBit : value | kLedBit);
}

void CBX4032Board::ResetSwitch() {
    if (m_open)
        ulmora::ResetSwitch(0, 0, 0, m_fullWidth.data(), m_scanSelector.load());
}

void CBX4032Board::WriteBrightness(uint32_t input, BYTE value) {
    if (m_open && input < kCameras)
        ulmora::SetBrightness(input, value);
}

void CBX4032Board::WriteContrast(uint32_t input, BYTE value) {
    if (m_open && input < kCameras)
        ulmora::SetContrast(input, value);
}

void CBX4032Board::WriteHue(uint32_t input, BYTE value) {
    if (m_open && input < kCameras)
        ulmora::SetHue(input, value);
}

void CBX4032Board::WriteColourSwitch(uint32_t input, BYTE value) {
    // Each decoder register block serves one of four neighbouring inputs. Input 5 is block 1, so
    // its register is 0x14 + 0x40 = 0x54.
    if (m_open && input < kCameras)
        ulmora::WriteDecoderRegister(input, kColourRegister + kColourBlockStep * (input % 4), value);
}

// ---- Device tables.

void CBX4032Board::SetFullWidth(uint32_t input, BYTE flag) {
    if (input < kCameras)
        m_fullWidth[input] = flag;
}

void CBX4032Board::SetAllFullWidth(BYTE flag) {
    m_fullWidth.fill(flag);
}

BYTE CBX4032Board::FullWidth(uint32_t input) const {
    return input < kCameras ? m_fullWidth[input] : 0;
}

// A null list is accepted only with length 0, which empties the chip's list. Longer lists are cut
// to kSwitchingListMax. The board receives the list in StartCapture, so this call alone changes
// nothing on the device.
void CBX4032Board::SetSwitchingList(uint32_t chip, const BYTE* inputs, uint32_t length) {
    if (chip >= kChips || (!inputs && length > 0))
        return;
    length = std::min(length, kSwitchingListMax);
    std::copy(inputs, inputs + length, m_lists[chip].begin());
    m_listLengths[chip] = length;
}

const BYTE* CBX4032Board::SwitchingList(uint32_t chip, uint32_t* length) const {
    if (chip >= kChips) {
        if (length)
            *length = 0;
        return nullptr;
    }
    if (length)
        *length = m_listLengths[chip];
    return m_lists[chip].data();
}

// Affects delivery only: CopyPicture still fills a disabled camera's buffer, but neither counts
// the picture nor sets the event.
void CBX4032Board::SetDisabled(uint32_t camera, bool disabled) {
    if (camera < kCameras)
        m_disabled[camera].store(disabled ? 1 : 0);
}

// Works once: CopyPicture clears the flag as it reads it, and drops that one picture.
void CBX4032Board::SetSkipNext(uint32_t camera) {
    if (camera < kCameras)
        m_skipNext[camera].store(1);
}

void CBX4032Board::SetSkipAll() {
    for (auto& skip : m_skipNext)
        skip.store(1);
}

// An unknown selector gives null and length 0, so callers have to test the pointer before
// searching the list.
const BYTE* CBX4032Board::ScanList(uint32_t selector, uint32_t* length) {
    if (selector >= kScanListCount) {
        if (length)
            *length = 0;
        return nullptr;
    }
    if (length)
        *length = kScanLengths[selector];
    return kScanTable.inputs[selector];
}

// ---- Delivery.

HANDLE CBX4032Board::DeliveryEvent(uint32_t chip) {
    return m_open && chip < kChips ? m_deliveryEvents[chip].get() : nullptr;
}

// Returns the first of the camera's buffers, the one CopyPicture writes. It is the buffer itself,
// not a copy, and Close frees it.
BYTE* CBX4032Board::PictureBuffer(uint32_t camera) {
    return m_open && camera < kCameras ? m_pictures[camera * kBuffersPerCamera].get() : nullptr;
}

uint32_t CBX4032Board::CurrentChannel(uint32_t chip) const {
    return chip < kChips ? m_currentChannel[chip].load() : 0;
}

// Both halves come from one load, so they belong to the same picture. The size is 0 by 0 until the
// first delivery after opening.
SIZE CBX4032Board::PictureSize(uint32_t camera) const {
    if (camera >= kCameras)
        return SIZE{0, 0};
    const uint32_t packed = m_size[camera].load();
    return SIZE{static_cast<LONG>(packed >> 16), static_cast<LONG>(packed & 0xFFFF)};
}

uint32_t CBX4032Board::PictureCount(uint32_t camera) const {
    return camera < kCameras ? m_pictureCount[camera].load() : 0;
}

uint32_t CBX4032Board::PicturesReceived(uint32_t camera) const {
    return camera < kCameras ? m_received[camera].load() : 0;
}

uint32_t CBX4032Board::LentPictures(uint32_t chip) const {
    return chip < kChips ? m_lentPictures[chip].load() : 0;
}

// ---- Audio.

HANDLE CBX4032Board::AudioEvent(uint32_t camera) {
    return m_open && camera < kCameras ? m_audioEvents[camera].get() : nullptr;
}

BYTE* CBX4032Board::AudioSecond(uint32_t camera) {
    return m_open && camera < kCameras ? m_audioSeconds[camera].get() : nullptr;
}

void CBX4032Board::SetupAudio() {
    if (!m_open)
        return;
    m_liveBlockSize.store(kLiveBlockSize);
    {
        // The live thread may be running, so the old output is closed and the new one put in place
        // under the lock it writes with.
        std::lock_guard guard(m_liveOutputLock);
        m_liveOutputExists.store(false);
        if (m_waveOut) {
            m_waveOut->Close();
            m_waveOut.reset();
        }
        m_waveOut.reset(new (std::nothrow) CWaveOut);
        // An output whose device did not open takes no data; capture works without it.
        if (m_waveOut) {
            m_waveOut->Open();
            m_liveOutputExists.store(true);
        }
    }
    for (DWORD channel = 0; channel < kAudioChannelCount; ++channel)
        ulmora::SetupAudioChannel(channel, 3, 255, channel < kAudioChannelCount / 2 ? 1 : 0);
}

// Both values are read again for every block, so a change needs no restart. A negative camera
// matches none and silences the output.
void CBX4032Board::SetLiveAudio(int32_t camera, bool on) {
    m_liveSource.store(camera);
    m_liveOn.store(on);
}

// ---- The capture threads.

void CBX4032Board::VideoThread() {
    // The exit event sits last, so a result of kChips means leave, a lower one names the chip, and
    // anything higher is a failed wait.
    plat::Event* waits[kChips + 1];
    for (uint32_t k = 0; k < kChips; ++k)
        waits[k] = m_chipDriverEvents[k];
    waits[kChips] = &m_exit;
    for (;;) {
        const uint32_t result = plat::WaitForAny(waits, plat::kInfinite);
        if (result == plat::kWaitObject0 + kChips)
            return;
        if (result >= plat::kWaitObject0 + kChips) {
            ReportWaitFailure(kVideoWaitTexts, result);
            continue;
        }
        const uint32_t chip = result - plat::kWaitObject0;
        // Cleared before the walk, not after: a record the board writes meanwhile sets the
        // event again instead of waiting for the chip's next picture.
        m_chipDriverEvents[chip]->Reset();
        TakeChipRecords(chip);
    }
}

void CBX4032Board::TakeChipRecords(uint32_t chip) {
    BYTE* base = m_chipBases[chip];
    // The board changes this byte while the thread runs, hence the atomic read. A value outside
    // the ring is replaced by 0 so that it cannot lead to an address beyond the records.
    uint32_t index = std::atomic_ref<BYTE>(base[kChipCurrentIndex]).load(std::memory_order_acquire);
    if (index >= kChipRecordCount)
        index = 0;
    // From the record after the board's current one round to it: oldest first.
    for (uint32_t n = 0; n < kChipRecordCount; ++n) {
        // With four records and the board at 2, the walk would be 3, 0, 1, 2.
        index = (index + 1) % kChipRecordCount;
        BYTE* address = ChipRecordAddress(base, index);
        std::atomic_ref<BYTE> valid(address[0]);
        if (valid.load(std::memory_order_acquire) != 1 || !m_videoStarted.load())
            continue;
        // Copied out first, so that all decisions in HandleRecord rest on one set of values.
        ChipStatusRecord record;
        std::memcpy(&record, address, sizeof(record));
        HandleRecord(chip, record, base + static_cast<size_t>(index) * kPictureSlotSize);
        // Cleared last and with release order, so the slot is not marked as taken until its
        // picture has been copied.
        valid.store(0, std::memory_order_release);
    }
}

void CBX4032Board::HandleRecord(uint32_t chip, const ChipStatusRecord& record, const BYTE* picture) {
    // A record naming an input the board does not have is dropped.
    if (record.input == kNoInput || record.input >= kCameras)
        return;
    // Input numbers run backwards: with 16 cameras, input 15 is camera 0.
    const uint32_t camera = kCameras - 1 - record.input;
    switch (record.type) {
    case kRecordFrame:
        // A frame may come in several parts. Only part 1 adds to the received count, so a frame is
        // counted once, while each part other than 0 is copied.
        if (record.part == 1)
            m_received[camera].fetch_add(1);
        if (record.part != 0)
            CopyPicture(camera, chip, record.type, picture, kPictureWidth, 2 * kFieldLines);
        break;
    case kRecordField: {
        // Counted before the scan list is checked, so the received count also includes fields of
        // inputs that are not being scanned and are not copied.
        m_received[camera].fetch_add(1);
        uint32_t length = 0;
        const BYTE* scan = ScanList(m_scanSelector.load(), &length);
        if (scan && std::find(scan, scan + length, record.input) != scan + length)
            CopyPicture(camera, chip, record.type, picture, kPictureWidth, kFieldLines);
        break;
    }
    case kRecordTwoHalves: {
        // Without a valid second input neither half is copied or counted.
        if (record.input2 == kNoInput || record.input2 >= kCameras)
            break;
        const uint32_t second = kCameras - 1 - record.input2;
        m_received[camera].fetch_add(1);
        m_received[second].fetch_add(1);
        CopyPicture(camera, chip, record.type, picture, kHalfWidth, kFieldLines);
        // The two pictures lie side by side in one slot, so the second starts half a line further
        // on. CopyPicture steps by the full line pitch, which carries it past the other half.
        CopyPicture(second, chip, record.type, picture + kHalfWidth * kBytesPerPixel, kHalfWidth,
                    kFieldLines);
        break;
    }
    default:
        return;
    }
    // Kept for the first camera of the record only, even when its picture was not copied.
    m_lastValues[camera] = {record.value1, record.value2};
}

// Takes one picture through a fixed order of checks: skipped and thinned-out pictures leave before
// the copy, lent and disabled ones after it, and what remains is announced to the chip's consumer.
void CBX4032Board::CopyPicture(uint32_t camera, uint32_t chip, BYTE type, const BYTE* source, uint32_t width,
                               uint32_t lines) {
    if (m_skipNext[camera].exchange(0) != 0)
        return;
    // The old counter value is tested, so the first half-width picture passes, and then one in
    // every kHalfWidthKeep. If that were 2, counts 0, 2 and 4 would be copied. Pictures dropped by
    // the skip flag do not advance the counter.
    if (width == kHalfWidth && m_halfCounter[camera].fetch_add(1) % kHalfWidthKeep != 0)
        return;
    BYTE* destination = m_pictures[camera * kBuffersPerCamera].get();
    const uint32_t lineBytes = width * kBytesPerPixel;
    if ((PresentMap() >> camera) & 1u) {
        for (uint32_t line = 0; line < lines; ++line) {
            // Lines are a full pitch apart in the board's slot but are packed without gaps in the
            // destination.
            BYTE* to = destination + static_cast<size_t>(line) * lineBytes;
            const BYTE* from = source + static_cast<size_t>(line) * kPictureLinePitch;
            if (m_copySupported)
                tervia::Copy(to, from, lineBytes);
            else
                std::memcpy(to, from, lineBytes);
        }
    } else {
        // A camera without a signal gets the prepared pattern over the same number of bytes, so an
        // old picture does not linger. The last piece is cut to what remains.
        const size_t total = static_cast<size_t>(lineBytes) * lines;
        for (size_t done = 0; done < total; done += kNoVideoSize)
            std::memcpy(destination + done, m_noVideo.get(), std::min(kNoVideoSize, total - done));
    }
    // A lent camera's picture is in its buffer by now, but is counted per chip instead of being
    // announced. The chip's current channel and delivery event stay untouched, so the normal
    // consumer is not woken for it.
    if (static_cast<int>(camera) == CCaptureSchedule::Shared().LentCamera(static_cast<int>(chip))) {
        m_lentPictures[chip].fetch_add(1);
        return;
    }
    if (m_disabled[camera].load() != 0)
        return;
    // Channel, count and size are stored before the event is set, so a consumer woken by it finds
    // them already updated.
    m_currentChannel[chip].store(camera);
    m_pictureCount[camera].fetch_add(1);
    m_size[camera].store(type == kRecordTwoHalves ? PackSize(kHalfWidth, kFieldLines)
                                                  : PackSize(kPictureWidth, kFieldLines));
    m_deliveryEvents[chip]->Set();
}

void CBX4032Board::AudioThread() {
    plat::Event* waits[kAudioChannelCount + 1];
    for (uint32_t c = 0; c < kAudioChannelCount; ++c)
        waits[c] = m_audioDriverEvents[c];
    waits[kAudioChannelCount] = &m_exit;
    for (;;) {
        const uint32_t result = plat::WaitForAny(waits, plat::kInfinite);
        if (result == plat::kWaitObject0 + kAudioChannelCount)
            return;
        if (result >= plat::kWaitObject0 + kAudioChannelCount) {
            ReportWaitFailure(kAudioWaitTexts, result);
            continue;
        }
        const uint32_t camera = result - plat::kWaitObject0;
        // Reset before the blocks are walked, so a block arriving during the walk sets the event
        // again and is not left waiting.
        m_audioDriverEvents[camera]->Reset();
        TakeAudioBlocks(camera);
    }
}

void CBX4032Board::TakeAudioBlocks(uint32_t camera) {
    BYTE* ring = m_audioBases[camera];
    uint32_t index = std::atomic_ref<BYTE>(ring[kAudioCurrentIndex]).load(std::memory_order_acquire);
    if (index >= kAudioBlockCount)
        index = 0;
    // From the board's current block round the ring: the oldest block first.
    for (uint32_t n = 0; n < kAudioBlockCount; ++n, index = (index + 1) % kAudioBlockCount) {
        BYTE* address = AudioRecordAddress(ring, index);
        std::atomic_ref<BYTE> valid(address[0]);
        if (valid.load(std::memory_order_acquire) != 1 || !m_audioStarted.load())
            continue;
        AudioStatusRecord record;
        std::memcpy(&record, address, sizeof(record));
        const FILETIME time = record.time;
        // Blocks of cameras outside the mask are still marked as taken below, but their sound goes
        // nowhere. When such a camera is switched on again after more than a second, its assembler
        // sees a gap and syncs anew.
        if ((m_activeAudio.load() >> camera) & 1u) {
            const BYTE* block = ring + static_cast<size_t>(index) * kAudioBlockSize;
            if (static_cast<int32_t>(camera) == m_liveSource.load() && m_liveOn.load() &&
                m_liveOutputExists.load()) {
                // There is room for one live block, so a new one replaces a block the live thread
                // has not fetched yet. The lock covers just this copy and the event.
                std::lock_guard guard(m_liveBlockLock);
                std::memcpy(m_liveBlock.get(), block, kLiveBlockSize);
                m_liveEvent.Set();
            }
            // The answer is true only when a full second has been copied into the camera's buffer,
            // so the event is set after the data is complete.
            if (m_assemblers[camera].OnBlock(time, index, ring, m_audioSeconds[camera].get()))
                m_audioEvents[camera]->Set();
        }
        valid.store(0, std::memory_order_release);
    }
}

void CBX4032Board::LiveAudioThread() {
    plat::Event* waits[2] = {&m_liveEvent, &m_exit};
    for (;;) {
        const uint32_t result = plat::WaitForAny(waits, plat::kInfinite);
        if (result == plat::kWaitObject0 + 1)
            return;
        if (result != plat::kWaitObject0) {
            ReportWaitFailure(kLiveWaitTexts, result);
            continue;
        }
        // Limits the size to that of both buffers, whatever was stored.
        const uint32_t size = std::min(m_liveBlockSize.load(), kLiveBlockSize);
        {
            // The block is copied to a scratch buffer first, so this lock is released before the
            // output is written. The audio thread takes the same lock and would otherwise be held
            // up by the sound device.
            std::lock_guard guard(m_liveBlockLock);
            std::memcpy(m_liveScratch.get(), m_liveBlock.get(), size);
        }
        // Held through the write so that SetupAudio cannot replace the output meanwhile. The
        // pointer is tested under the lock because the output may have been closed since the block
        // was queued.
        std::lock_guard guard(m_liveOutputLock);
        if (m_waveOut)
            m_waveOut->Write(m_liveScratch.get(), size);
    }
}
