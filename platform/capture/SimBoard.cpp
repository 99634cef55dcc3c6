/*
 * Keeps the whole state of a simulated capture board behind one mutex and moves its time from
 * event to event. The library calls log themselves, check their arguments and change that state;
 * Map must succeed before Start has any effect, and Close undoes it. Advance and Step both go
 * through Run, which finds the next due picture, block or watchdog check, lets the chips and audio
 * channels write, then releases the lock to send notices, wait for the host and dispatch timers.
 * The fault setters and the inspection methods work on the same state from the test's side.
 */
#include "platform/capture/SimBoard.h"

#include "platform/base/Clock.h"
#include "platform/base/Notice.h"
#include "platform/capture/TimerQueue.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <thread>

namespace plat::capture {
namespace {

// Start and Stop take the same two codes; a call with another code is logged and changes nothing
// else.
constexpr uint32_t kStartVideo = 2;
constexpr uint32_t kStartAudio = 4;

// The call log keeps only whether a pointer was given, since addresses differ from run to run and
// could not be compared.
uint32_t Arg(const void* p) {
    return p ? 1u : 0u;
}

} // namespace

SimBoard& SimBoard::Instance() {
    // Never destroyed: capture threads may still look at the shared memory while the process ends.
    static SimBoard* board = new SimBoard;
    return *board;
}

// The chips and channels get raw pointers into memory and events that the board owns. These are
// allocated once and only cleared later, so the pointers stay good across every Reset.
SimBoard::SimBoard()
    : m_chipMemory(new BYTE[static_cast<size_t>(kChipCount) * kChipAreaSize]()),
      m_audioMemory(new BYTE[static_cast<size_t>(kAudioChannelCount) * kAudioRingSize]()) {
    for (uint32_t k = 0; k < kChipCount; ++k) {
        m_chipEvents[k] = std::make_unique<plat::Event>(false);
        m_chips[k].Attach(k, ChipBase(k), m_chipEvents[k].get());
    }
    for (uint32_t c = 0; c < kAudioChannelCount; ++c) {
        m_audioEvents[c] = std::make_unique<plat::Event>(false);
        m_audio[c].Attach(c, AudioRingBase(c), m_audioEvents[c].get());
    }
    // No other thread can reach the board yet, but PowerOn expects its caller to hold the lock.
    std::lock_guard guard(m_lock);
    PowerOn();
}

// Takes no lock: the memory pointer is set in the constructor and does not change afterwards. A
// chip number out of range gives null.
BYTE* SimBoard::ChipBase(uint32_t chip) const {
    return chip < kChipCount ? m_chipMemory.get() + static_cast<size_t>(chip) * kChipAreaSize : nullptr;
}

BYTE* SimBoard::AudioRingBase(uint32_t channel) const {
    return channel < kAudioChannelCount ? m_audioMemory.get() + static_cast<size_t>(channel) * kAudioRingSize
                                        : nullptr;
}

// Brings every part back to its first state without moving any memory or event. m_startWall is not
// touched here; Reset sets it. A new state member needs a line here too, or its value leaks from
// one test into the next.
void SimBoard::PowerOn() {
    std::memset(m_chipMemory.get(), 0, static_cast<size_t>(kChipCount) * kChipAreaSize);
    std::memset(m_audioMemory.get(), 0, static_cast<size_t>(kAudioChannelCount) * kAudioRingSize);
    for (auto& area : m_statusAreas)
        area.fill(0);
    for (uint32_t k = 0; k < kChipCount; ++k) {
        m_chips[k].PowerOn();
        m_chipEvents[k]->Reset();
    }
    for (uint32_t c = 0; c < kAudioChannelCount; ++c) {
        m_audio[c].PowerOn();
        m_audioEvents[c]->Reset();
    }
    m_nowUs = 0;
    m_hostWaitMs = kDefaultHostWaitMs;
    m_hostWaitsExpired = 0;
    m_installed = true;
    m_failDeviceInfo = false;
    m_failMap = false;
    m_mapped = false;
    m_videoRunning = false;
    m_audioRunning = false;
    // One bit per input, so all 16 inputs start with a signal.
    m_signal = 0xFFFF;
    m_registers.fill(0);
    m_registers[kLedRegister] = kLedBit; // LED off
    m_chipRegisters.fill(0);
    for (auto& chip : m_decoderRegisters)
        chip.fill(0);
    m_brightness.fill(0);
    m_contrast.fill(0);
    m_hue.fill(0);
    m_format = {};
    m_scanList = {};
    m_selectorList = {};
    m_resetSwitch = {};
    m_audioSetup.fill({});
    m_tervia = {};
    m_frames.fill(0);
    m_watchdogFirings = 0;
    m_watchdogChips = 0;
    m_calls.clear();
}

// The board's microsecond count and the manual clock both go back to zero under one lock, so they
// start out in step.
void SimBoard::Reset(std::chrono::system_clock::time_point start) {
    std::lock_guard guard(m_lock);
    PowerOn();
    m_startWall = start;
    plat::manual_clock::Enable(0, start);
}

// The tick count drops the part below a millisecond while the wall time keeps it: at 185,759 us
// the tick is 185 and the wall time is start + 185,759 us. Run calls this before anything is
// written or dispatched, so that code reading the clock sees the moment of the event.
void SimBoard::SyncClock() {
    plat::manual_clock::SetTickCount(static_cast<uint32_t>(m_nowUs / 1000));
    plat::manual_clock::SetNow(m_startWall + std::chrono::microseconds(m_nowUs));
}

uint64_t SimBoard::NowMicros() const {
    std::lock_guard guard(m_lock);
    return m_nowUs;
}

// Run reads the limit afresh on each turn, so a change made during a long Advance counts from the
// next turn.
void SimBoard::SetHostWait(uint32_t ms) {
    std::lock_guard guard(m_lock);
    m_hostWaitMs = ms;
}

// The target is fixed under the lock, which must be free again before Run, as Run takes it itself
// and a std::mutex cannot be locked twice by one thread.
void SimBoard::Advance(uint32_t ms) {
    uint64_t target;
    {
        std::lock_guard guard(m_lock);
        target = m_nowUs + static_cast<uint64_t>(ms) * 1000;
    }
    Run(target, false);
}

// If nothing is written within maxMs the board still moves the full distance, and the answer is
// maxMs * 1000. With only audio running, the first Step after Start answers 185,759.
uint64_t SimBoard::Step(uint32_t maxMs) {
    uint64_t before, target;
    {
        std::lock_guard guard(m_lock);
        before = m_nowUs;
        target = m_nowUs + static_cast<uint64_t>(maxMs) * 1000;
    }
    Run(target, true);
    return NowMicros() - before;
}

// The work of a turn is split in two. State changes happen under the lock and are noted in local
// lists; notices, the host wait and the timers follow without it, because code they reach may call
// the board and would otherwise deadlock.
void SimBoard::Run(uint64_t targetUs, bool stopAfterWrite) {
    constexpr uint64_t kWatchdogUs = static_cast<uint64_t>(kWatchdogPeriodMs) * 1000;
    // Each turn moves to the next moment something is due, and every such moment lies ahead, so
    // the loop ends after at most one turn per picture, block or watchdog check up to targetUs.
    for (;;) {
        std::vector<const SimChip*> writtenChips;
        std::vector<const SimAudioChannel*> writtenAudio;
        std::vector<uint32_t> resetChips;
        bool reachedTarget = false;
        uint32_t hostWaitMs;
        {
            std::lock_guard guard(m_lock);
            uint64_t next = SimChip::kNever;
            for (const SimChip& chip : m_chips) {
                next = std::min(next, chip.NextPictureUs());
                // A running chip also has a watchdog moment, 1,000,000 us after its last write.
                // Including it makes time stop there even when no picture is due.
                if (chip.Running())
                    next = std::min(next, chip.LastWriteUs() + kWatchdogUs);
            }
            for (const SimAudioChannel& channel : m_audio)
                next = std::min(next, channel.NextBlockUs());
            // An event exactly at the target still happens, as only later ones end the run. Such a
            // run then takes one more turn, which finds nothing due and sets reachedTarget.
            if (next > targetUs) {
                m_nowUs = std::max(m_nowUs, targetUs);
                reachedTarget = true;
            } else {
                // The larger value is taken so that board time cannot step backwards.
                m_nowUs = std::max(m_nowUs, next);
            }
            SyncClock();
            if (!reachedTarget) {
                const SimChip::Inputs inputs{&m_format.fullWidth, m_signal, &m_frames,
                                             static_cast<uint32_t>(m_nowUs / 1000)};
                for (SimChip& chip : m_chips) {
                    // Several chips and channels may be due at the same moment, and all of them
                    // are served in this one turn. Only a chip whose FinishPicture answers true
                    // goes on the list the host wait looks at.
                    if (chip.NextPictureUs() == m_nowUs && chip.FinishPicture(m_nowUs, inputs))
                        writtenChips.push_back(&chip);
                }
                for (SimAudioChannel& channel : m_audio) {
                    if (channel.NextBlockUs() == m_nowUs) {
                        channel.FinishBlock();
                        writtenAudio.push_back(&channel);
                    }
                }
                // The watchdog looks last, so a picture finished at this very moment comes before
                // the check.
                for (uint32_t k = 0; k < kChipCount; ++k) {
                    SimChip& chip = m_chips[k];
                    if (chip.Running() && m_nowUs - chip.LastWriteUs() >= kWatchdogUs) {
                        chip.WatchdogReset(m_nowUs);
                        ++m_watchdogFirings;
                        // Bits gather until power-on: firings on chips 0 and 2 leave 0x05, however
                        // often each one fired.
                        m_watchdogChips |= static_cast<BYTE>(1u << k);
                        resetChips.push_back(k);
                    }
                }
            }
            hostWaitMs = m_hostWaitMs;
        }
        for (uint32_t k : resetChips) {
            plat::Notify(plat::NoticeKind::Warning,
                         "Capture chip " + std::to_string(k) + " wrote no picture for " +
                             std::to_string(kWatchdogPeriodMs) + " ms; the board's watchdog reset it.");
        }
        // The wait comes before the timers, so host threads get the chance to take the new records
        // before timer callbacks run at this moment.
        if (hostWaitMs > 0 && (!writtenChips.empty() || !writtenAudio.empty()))
            WaitForHost(writtenChips, writtenAudio);
        TimerQueue::Instance().Dispatch();
        // A watchdog reset is not a write: Step goes on past it until a picture or block is
        // written or the target is reached.
        const bool wrote = !writtenChips.empty() || !writtenAudio.empty();
        if (reachedTarget || (stopAfterWrite && wrote))
            return;
    }
}

// Must be called without m_lock, which it takes itself at the start and on a timeout. It polls the
// valid flags without the lock, so host threads can call the board while they work through their
// records. An empty list counts as done.
void SimBoard::WaitForHost(const std::vector<const SimChip*>& chips,
                           const std::vector<const SimAudioChannel*>& audio) {
    uint32_t limitMs;
    {
        std::lock_guard guard(m_lock);
        limitMs = m_hostWaitMs;
    }
    // Real time is measured here, because the manual clock stands still while the board waits.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        // HostCaughtUp for audio looks at the whole ring, so a block left over from an earlier
        // turn also holds up the wait.
        const bool chipsDone =
            std::all_of(chips.begin(), chips.end(), [](const SimChip* c) { return c->HostCaughtUp(); });
        const bool audioDone = std::all_of(audio.begin(), audio.end(),
                                           [](const SimAudioChannel* a) { return a->HostCaughtUp(); });
        if (chipsDone && audioDone)
            return;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        // The host clears the records from its own threads; nothing signals the board when it
        // has, so the board looks again shortly, as hardware polling a register would.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    // Running out of time is not an error for the board: it counts the expiry and simulated time
    // goes on.
    std::lock_guard guard(m_lock);
    ++m_hostWaitsExpired;
}

// ---- Faults.

void SimBoard::SetInstalled(bool installed) {
    std::lock_guard guard(m_lock);
    m_installed = installed;
}

void SimBoard::FailDeviceInfo(bool fail) {
    std::lock_guard guard(m_lock);
    m_failDeviceInfo = fail;
}

void SimBoard::FailMap(bool fail) {
    std::lock_guard guard(m_lock);
    m_failMap = fail;
}

// Clearing input 3 on a board with all signals turns 0xFFFF into 0xFFF7. Run passes the mask to
// each picture it finishes, and ReadVideoPresent reports the same mask.
void SimBoard::SetSignal(uint32_t input, bool present) {
    std::lock_guard guard(m_lock);
    if (input >= kInputCount)
        return;
    if (present)
        m_signal = static_cast<uint16_t>(m_signal | (1u << input));
    else
        m_signal = static_cast<uint16_t>(m_signal & ~(1u << input));
}

void SimBoard::SetChipStuck(uint32_t chip, bool stuck) {
    std::lock_guard guard(m_lock);
    if (chip < kChipCount)
        m_chips[chip].SetStuck(stuck);
}

void SimBoard::LoseInterrupts(uint32_t chip, uint32_t count) {
    std::lock_guard guard(m_lock);
    if (chip < kChipCount)
        m_chips[chip].LoseInterrupts(count);
}

// True means the record was written, not that the host took it; a wait that runs out shows only in
// HostWaitsExpired. Board time does not move.
bool SimBoard::WriteRawRecord(uint32_t chip, const ChipStatusRecord& record) {
    {
        std::lock_guard guard(m_lock);
        if (chip >= kChipCount || !m_mapped)
            return false;
        m_chips[chip].WriteRawRecord(record);
    }
    uint32_t hostWaitMs;
    {
        std::lock_guard guard(m_lock);
        hostWaitMs = m_hostWaitMs;
    }
    // The lock is released by now, as WaitForHost needs it. The chip number was checked above,
    // before it is used as an index here.
    if (hostWaitMs > 0)
        WaitForHost({&m_chips[chip]}, {});
    return true;
}

// ---- Inspection.

bool SimBoard::IsInstalled() const {
    std::lock_guard guard(m_lock);
    return m_installed;
}

bool SimBoard::IsMapped() const {
    std::lock_guard guard(m_lock);
    return m_mapped;
}

bool SimBoard::VideoRunning() const {
    std::lock_guard guard(m_lock);
    return m_videoRunning;
}

bool SimBoard::AudioRunning() const {
    std::lock_guard guard(m_lock);
    return m_audioRunning;
}

// Gives a copy, oldest call first, so the caller can go through it while other threads keep
// logging.
std::vector<BoardCall> SimBoard::Calls() const {
    std::lock_guard guard(m_lock);
    return std::vector<BoardCall>(m_calls.begin(), m_calls.end());
}

void SimBoard::ClearCalls() {
    std::lock_guard guard(m_lock);
    m_calls.clear();
}

// A number out of range reads as 0, which looks the same as a register holding 0. The other
// getters with an index answer a zero or empty value in the same way.
uint32_t SimBoard::Register(uint32_t reg) const {
    std::lock_guard guard(m_lock);
    return reg < kRegisterCount ? m_registers[reg] : 0;
}

uint32_t SimBoard::ChipRegister(uint32_t reg) const {
    std::lock_guard guard(m_lock);
    return reg < kRegisterCount ? m_chipRegisters[reg] : 0;
}

BYTE SimBoard::DecoderRegister(uint32_t chip, uint32_t reg) const {
    std::lock_guard guard(m_lock);
    return chip < kChipCount && reg < kRegisterCount ? m_decoderRegisters[chip][reg] : 0;
}

BYTE SimBoard::Brightness(uint32_t input) const {
    std::lock_guard guard(m_lock);
    return input < kInputCount ? m_brightness[input] : 0;
}

BYTE SimBoard::Contrast(uint32_t input) const {
    std::lock_guard guard(m_lock);
    return input < kInputCount ? m_contrast[input] : 0;
}

BYTE SimBoard::Hue(uint32_t input) const {
    std::lock_guard guard(m_lock);
    return input < kInputCount ? m_hue[input] : 0;
}

std::vector<BYTE> SimBoard::SwitchingList(uint32_t chip) const {
    std::lock_guard guard(m_lock);
    return chip < kChipCount ? m_chips[chip].List() : std::vector<BYTE>{};
}

SimBoard::CaptureFormat SimBoard::Format() const {
    std::lock_guard guard(m_lock);
    return m_format;
}

SimBoard::ScanList SimBoard::ScanListSet() const {
    std::lock_guard guard(m_lock);
    return m_scanList;
}

SimBoard::ScanList SimBoard::ScanListBySelector() const {
    std::lock_guard guard(m_lock);
    return m_selectorList;
}

SimBoard::ScanList SimBoard::ResetSwitchSet() const {
    std::lock_guard guard(m_lock);
    return m_resetSwitch;
}

SimBoard::AudioChannelSetup SimBoard::AudioSetup(uint32_t channel) const {
    std::lock_guard guard(m_lock);
    return channel < kAudioChannelCount ? m_audioSetup[channel] : AudioChannelSetup{};
}

SimBoard::TerviaSetup SimBoard::Tervia() const {
    std::lock_guard guard(m_lock);
    return m_tervia;
}

// The counts change through the m_frames pointer that Run hands to FinishPicture; the board itself
// only clears them at power-on.
uint32_t SimBoard::PicturesTaken(uint32_t input) const {
    std::lock_guard guard(m_lock);
    return input < kInputCount ? m_frames[input] : 0;
}

uint32_t SimBoard::RecordsWritten(uint32_t chip) const {
    std::lock_guard guard(m_lock);
    return chip < kChipCount ? m_chips[chip].RecordsWritten() : 0;
}

uint32_t SimBoard::InterruptsLost(uint32_t chip) const {
    std::lock_guard guard(m_lock);
    return chip < kChipCount ? m_chips[chip].InterruptsLost() : 0;
}

// Added up over the chips on each call, so it covers the time since the chips' own counts were
// last cleared.
uint32_t SimBoard::VideoOverruns() const {
    std::lock_guard guard(m_lock);
    uint32_t total = 0;
    for (const SimChip& chip : m_chips)
        total += chip.Overruns();
    return total;
}

uint32_t SimBoard::AudioBlocksWritten(uint32_t channel) const {
    std::lock_guard guard(m_lock);
    return channel < kAudioChannelCount ? m_audio[channel].BlocksWritten() : 0;
}

uint32_t SimBoard::AudioOverruns() const {
    std::lock_guard guard(m_lock);
    uint32_t total = 0;
    for (const SimAudioChannel& channel : m_audio)
        total += channel.Overruns();
    return total;
}

uint32_t SimBoard::WatchdogFirings() const {
    std::lock_guard guard(m_lock);
    return m_watchdogFirings;
}

BYTE SimBoard::WatchdogChips() const {
    std::lock_guard guard(m_lock);
    return m_watchdogChips;
}

uint32_t SimBoard::HostWaitsExpired() const {
    std::lock_guard guard(m_lock);
    return m_hostWaitsExpired;
}

// ---- The libraries' calls.

void SimBoard::Log(BoardLibrary library, uint8_t ordinal, std::array<uint32_t, 4> args) {
    if (m_calls.size() >= kCallLogLimit)
        m_calls.pop_front();
    try {
        m_calls.push_back(BoardCall{library, ordinal, args});
    } catch (const std::exception&) {
        // Out of memory: the call goes unlogged; the board still does it.
    }
}

// On failure none of the three outputs is written, even if only one pointer was null.
BOOL SimBoard::DeviceInfo(BYTE* id, BYTE* revision, BYTE* inputs) {
    std::lock_guard guard(m_lock);
    Log(BoardLibrary::Ulmora, 1, {Arg(id), Arg(revision), Arg(inputs), 0});
    if (!m_installed || m_failDeviceInfo || !id || !revision || !inputs)
        return FALSE;
    *id = kBoardId;
    *revision = kBoardRevision;
    *inputs = static_cast<BYTE>(kInputCount);
    return TRUE;
}

// All four arrays must be given, and nothing is filled in on failure. After a success, further
// calls answer 0 until Close or a power-on.
int SimBoard::Map(HANDLE chipEvents[kChipCount], BYTE* chipBases[kChipCount],
                  HANDLE audioEvents[kAudioChannelCount], BYTE* audioBases[kAudioChannelCount]) {
    std::lock_guard guard(m_lock);
    Log(BoardLibrary::Ulmora, 2, {Arg(chipEvents), Arg(chipBases), Arg(audioEvents), Arg(audioBases)});
    // The board serves one driver at a time.
    if (!m_installed || m_failMap || m_mapped || !chipEvents || !chipBases || !audioEvents || !audioBases)
        return 0;
    for (uint32_t k = 0; k < kChipCount; ++k) {
        // The handle is the address of a plat::Event that the board keeps owning, so the receiver
        // has to use it as such and must not free it.
        chipEvents[k] = m_chipEvents[k].get();
        chipBases[k] = ChipBase(k);
    }
    for (uint32_t c = 0; c < kAudioChannelCount; ++c) {
        audioEvents[c] = m_audioEvents[c].get();
        audioBases[c] = AudioRingBase(c);
    }
    m_mapped = true;
    return 1;
}

// Unlike Map, this works whether or not the board is mapped. The areas belong to the board and
// stay at the same address.
void SimBoard::StatusBases(BYTE* bases[kChipCount]) {
    std::lock_guard guard(m_lock);
    Log(BoardLibrary::Ulmora, 14, {Arg(bases), 0, 0, 0});
    if (!bases)
        return;
    for (uint32_t k = 0; k < kChipCount; ++k)
        bases[k] = m_statusAreas[k].data();
}

BOOL SimBoard::WriteRegister(DWORD reg, DWORD value) {
    std::lock_guard guard(m_lock);
    Log(BoardLibrary::Ulmora, 31, {reg, value, 0, 0});
    if (reg >= kRegisterCount)
        return FALSE;
    m_registers[reg] = value;
    return TRUE;
}

DWORD SimBoard::ReadRegister(DWORD reg) {
    std::lock_guard guard(m_lock);
    Log(BoardLibrary::Ulmora, 32, {reg, 0, 0, 0});
    return reg < kRegisterCount ? m_registers[reg] : 0;
}

// Without the full-width flags the call is dropped whole and the earlier format stays. Otherwise
// kInputCount bytes are read from fullWidth. Run hands these flags to every picture it finishes,
// so a new set is in use from the next one.
void SimBoard::SetCaptureFormat(DWORD a, DWORD geometry, DWORD c, const BYTE* fullWidth, DWORD d, DWORD e,
                                DWORD stride) {
    std::lock_guard guard(m_lock);
    Log(BoardLibrary::Ulmora, 6, {a, geometry, c, stride});
    if (!fullWidth)
        return;
    m_format.set = true;
    m_format.a = a;
    m_format.geometry = geometry;
    m_format.c = c;
    m_format.d = d;
    m_format.e = e;
    m_format.stride = stride;
    std::copy(fullWidth, fullWidth + kInputCount, m_format.fullWidth.begin());
}

// The list is only kept for ScanListSet; the chips get theirs from SetChipSwitchingList. Null with
// length 0 is accepted and stores an empty list.
void SimBoard::SetScanList(const BYTE* inputs, DWORD length) {
    std::lock_guard guard(m_lock);
    Log(BoardLibrary::Ulmora, 17, {length, 0, 0, 0});
    if ((!inputs && length > 0) || length > kInputCount)
        return;
    try {
        m_scanList.inputs.assign(inputs, inputs + length);
        // Set after the copy, so a failed allocation does not mark a list as given.
        m_scanList.set = true;
    } catch (const std::exception&) {
    }
}

void SimBoard::SetChipSwitchingList(DWORD chip, const BYTE* inputs, DWORD length) {
    std::lock_guard guard(m_lock);
    Log(BoardLibrary::Ulmora, 20, {chip, length, 0, 0});
    if (chip >= kChipCount || length > SimChip::kListMax || (!inputs && length > 0))
        return;
    // A list naming an input the board does not have is refused whole.
    if (std::any_of(inputs, inputs + length, [](BYTE input) { return input >= kInputCount; }))
        return;
    try {
        m_chips[chip].SetList(inputs, length);
    } catch (const std::exception&) {
    }
}

// Bit n stands for input n. On failure *present is left as it was.
int SimBoard::ReadVideoPresent(WORD* present) {
    std::lock_guard guard(m_lock);
    Log(BoardLibrary::Ulmora, 23, {Arg(present), 0, 0, 0});
    if (!present || !m_mapped)
        return 0;
    *present = m_signal;
    return 1;
}

// Kept apart from the list of SetScanList, so a test can tell which of the two calls the driver
// made.
void SimBoard::SetScanListBySelector(DWORD selector, const BYTE* inputs, DWORD length) {
    std::lock_guard guard(m_lock);
    Log(BoardLibrary::Ulmora, 16, {selector, length, 0, 0});
    if ((!inputs && length > 0) || length > kInputCount)
        return;
    try {
        m_selectorList.inputs.assign(inputs, inputs + length);
        m_selectorList.set = true;
        m_selectorList.selector = selector;
    } catch (const std::exception&) {
    }
}

// Before Map the call is logged and nothing starts. All chips, or all audio channels, start at the
// same board time, whatever SetupAudioChannel was told.
void SimBoard::Start(DWORD code) {
    std::lock_guard guard(m_lock);
    Log(BoardLibrary::Ulmora, 8, {code, 0, 0, 0});
    if (!m_mapped)
        return;
    if (code == kStartVideo) {
        m_videoRunning = true;
        for (SimChip& chip : m_chips)
            chip.Start(m_nowUs);
    } else if (code == kStartAudio) {
        m_audioRunning = true;
        // The wall time belonging to m_nowUs, so the block stamps agree with the time SyncClock
        // gives the manual clock.
        const auto wall = m_startWall + std::chrono::microseconds(m_nowUs);
        for (SimAudioChannel& channel : m_audio)
            channel.Start(m_nowUs, wall);
    }
}

// Needs no mapping. Video and audio stop independently of each other.
void SimBoard::Stop(DWORD code) {
    std::lock_guard guard(m_lock);
    Log(BoardLibrary::Ulmora, 9, {code, 0, 0, 0});
    if (code == kStartVideo) {
        m_videoRunning = false;
        for (SimChip& chip : m_chips)
            chip.Stop();
    } else if (code == kStartAudio) {
        m_audioRunning = false;
        for (SimAudioChannel& channel : m_audio)
            channel.Stop();
    }
}

void SimBoard::WriteChipRegister(DWORD zero, DWORD reg, DWORD value) {
    std::lock_guard guard(m_lock);
    Log(BoardLibrary::Ulmora, 33, {zero, reg, value, 0});
    if (reg < kRegisterCount)
        m_chipRegisters[reg] = value;
}

// The three values are only recorded for AudioSetup; they do not alter what the channel writes.
void SimBoard::SetupAudioChannel(DWORD channel, DWORD a, DWORD b, DWORD c) {
    std::lock_guard guard(m_lock);
    Log(BoardLibrary::Ulmora, 7, {channel, a, b, c});
    if (channel < kAudioChannelCount)
        m_audioSetup[channel] = AudioChannelSetup{true, a, b, c};
}

// One entry point for three library calls that differ only in their ordinal. The ordinal is logged
// as given, and one that is not listed below changes no setting.
void SimBoard::SetInputSetting(uint8_t ordinal, DWORD input, BYTE value) {
    std::lock_guard guard(m_lock);
    Log(BoardLibrary::Ulmora, ordinal, {input, value, 0, 0});
    if (input >= kInputCount)
        return;
    switch (ordinal) {
    case 27:
        m_brightness[input] = value;
        break;
    case 28:
        m_contrast[input] = value;
        break;
    case 30:
        m_hue[input] = value;
        break;
    default:
        break;
    }
}

void SimBoard::WriteDecoderRegister(DWORD input, DWORD reg, BYTE value) {
    std::lock_guard guard(m_lock);
    Log(BoardLibrary::Ulmora, 35, {input, reg, value, 0});
    // Each decoder chip serves four inputs in a row, with a register block per input.
    if (input < kInputCount && reg < kRegisterCount)
        m_decoderRegisters[input / 4][reg] = value;
}

// Recorded even when fullWidth is null, in which case the flags are left empty. A pointer that is
// given must lead to kInputCount bytes.
void SimBoard::ResetSwitch(DWORD a, DWORD b, DWORD c, const BYTE* fullWidth, DWORD selector) {
    std::lock_guard guard(m_lock);
    Log(BoardLibrary::Ulmora, 24, {a, b, c, selector});
    m_resetSwitch.set = true;
    m_resetSwitch.selector = selector;
    try {
        if (fullWidth)
            m_resetSwitch.inputs.assign(fullWidth, fullWidth + kInputCount);
        else
            m_resetSwitch.inputs.clear();
    } catch (const std::exception&) {
    }
}

// Stops everything and frees the board for another Map. Registers, settings, lists, counters and
// ring contents stay as they are until the next power-on.
void SimBoard::Close() {
    std::lock_guard guard(m_lock);
    Log(BoardLibrary::Ulmora, 4, {0, 0, 0, 0});
    m_videoRunning = false;
    m_audioRunning = false;
    for (SimChip& chip : m_chips)
        chip.Stop();
    for (SimAudioChannel& channel : m_audio)
        channel.Stop();
    m_mapped = false;
}

int SimBoard::TerviaCopySupported() {
    std::lock_guard guard(m_lock);
    Log(BoardLibrary::Tervia, 4, {0, 0, 0, 0});
    return 1;
}

// The two pointers are stored for inspection and not read through here; the memory stays the
// caller's.
void SimBoard::TerviaSetupCall(BYTE* base0, BYTE* base1, DWORD value) {
    std::lock_guard guard(m_lock);
    Log(BoardLibrary::Tervia, 6, {Arg(base0), Arg(base1), value, 0});
    m_tervia = TerviaSetup{true, base0, base1, value};
}

} // namespace plat::capture
