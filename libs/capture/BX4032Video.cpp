/*
 * Forwards a recorder's video calls to the one board object it owns and keeps the image settings
 * and picture rates of the cameras. Calls that need the open board go through OpenedBoard and do
 * nothing, or return an empty result, when it is closed. Scheduling takes rates through
 * change_configuration, which rebuilds the shared capture schedule and then turns its rows into
 * one switching list per chip. An emergency change works out lowered rates first and goes down the
 * same path. Image settings and width flags are addressed by board input, which counts opposite to
 * the camera number.
 */
#include "libs/capture/BX4032Video.h"

#include "libs/capture/CaptureSchedule.h"
#include "platform/capture/WaveOutApi.h"

#include <algorithm>
#include <exception>
#include <new>

namespace {

// The byte the board takes for a setting: the value moved up by 128, modulo 256.
BYTE BoardByte(int value) {
    // -128 becomes 0, 0 becomes 128 and 127 becomes 255; the mask keeps larger sums within one
    // byte.
    return static_cast<BYTE>((value + 128) & 0xFF);
}

// Inputs run backwards: camera 0 is input 15 and camera 15 is input 0. The modulo keeps the result
// a valid table index for larger numbers.
ULONG InputOf(ULONG camera) {
    return BX4032Video::kChannelCount - 1 - camera % BX4032Video::kChannelCount;
}

} // namespace

BX4032Video::BX4032Video() {
    m_channelCount = kChannelCount;
}

BX4032Video::~BX4032Video() {
    Release();
}

// Null both before the board object exists and while it exists without being open, so callers need
// only one test.
CBX4032Board* BX4032Video::OpenedBoard() const {
    return m_board && m_board->IsOpen() ? m_board.get() : nullptr;
}

bool BX4032Video::Initiate(ULONG card) {
    try {
        // The buffers and the setting tables are allocated inside Open and may throw; the handler
        // turns that into a plain false.
        return Open(card);
    } catch (const std::exception&) {
        // Out of memory part way: nothing stays open.
        Release();
        m_initiated = 0;
        return false;
    }
}

bool BX4032Video::Open(ULONG card) {
    // A repeated call succeeds without touching the running board or resetting the settings.
    if (m_initiated)
        return true;
    if (!CDecoderVideo1::Initiate(card))
        return false;
    if (!m_board) {
        m_board.reset(new (std::nothrow) CBX4032Board);
        if (!m_board) {
            m_initiated = 0;
            return false;
        }
    }
    if (!m_board->Open()) {
        Release();
        m_initiated = 0;
        return false;
    }
    // Published only after the board has opened, so whoever looks it up never gets one that failed
    // to open.
    CBX4032Board::SetOpenBoard(m_board.get());
    m_brightness.assign(m_channelCount, kInitialBrightness);
    m_hue.assign(m_channelCount, kInitialHue);
    m_contrast.assign(m_channelCount, kInitialContrast);
    m_saturationU.assign(m_channelCount, 0);
    m_saturationV.assign(m_channelCount, 0);
    // Nothing is written to the board: it keeps its own settings until the first Set call.
    m_board->SetAllFullWidth(1);
    m_board->SetGeometrySelector(0);
    // Gives each chip its fixed default list, since no rates have been set yet.
    assign_ch(0);
    m_initiated = 1;
    return true;
}

void BX4032Video::Release() {
    if (m_board) {
        // Only the board this object opened is closed, and the process-wide pointer cleared only
        // when it names that board: a second object that failed to open leaves the first alone.
        CBX4032Board::ClearOpenBoard(m_board.get());
        // Capture and audio are stopped before Close, and the object is destroyed last.
        m_board->StopCapture();
        m_board->StopAudio();
        m_board->Close();
        m_board.reset();
    }
    m_brightness.clear();
    m_hue.clear();
    m_contrast.clear();
    m_saturationU.clear();
    m_saturationV.clear();
    CDecoderVideo1::Release();
}

bool BX4032Video::GetVersion(ULONG* major, ULONG* minor, ULONG* build) {
    // All three pointers are required; with one missing, none is written.
    if (!major || !minor || !build)
        return false;
    *major = 0;
    *minor = 9;
    *build = 18;
    return true;
}

HANDLE BX4032Video::GetHandleEvent(ULONG chip) {
    CBX4032Board* board = OpenedBoard();
    return board ? board->DeliveryEvent(chip) : nullptr;
}

void* BX4032Video::GetBufferRegister(ULONG camera) {
    CBX4032Board* board = OpenedBoard();
    return board ? board->PictureBuffer(camera) : nullptr;
}

void* BX4032Video::GetBufferVideo(ULONG chip) {
    // The chip is tested here because GetChannelCurrentCaptured answers 0 for a bad chip, which
    // would otherwise hand out camera 0's buffer.
    if (chip >= kChips || !OpenedBoard())
        return nullptr;
    return GetBufferRegister(GetChannelCurrentCaptured(chip));
}

bool BX4032Video::StartCapture(ULONG, bool) {
    CBX4032Board* board = OpenedBoard();
    if (!board)
        return false;
    board->StartCapture();
    return true;
}

void BX4032Video::StopCapture(ULONG kind) {
    CBX4032Board* board = OpenedBoard();
    // Any other kind is ignored and capture goes on.
    if (kind == kStopKind && board)
        board->StopCapture();
}

bool BX4032Video::IsVideoPresentNow(ULONG camera) {
    CBX4032Board* board = OpenedBoard();
    return board && board->IsVideoPresentNow(camera % kChannelCount);
}

void BX4032Video::LED(ULONG, bool on) {
    if (CBX4032Board* board = OpenedBoard())
        board->SetLED(on);
}

void BX4032Video::ResetSwitch() {
    if (CBX4032Board* board = OpenedBoard())
        board->ResetSwitch();
}

ULONG BX4032Video::GetChannelCurrentCaptured(ULONG chip) {
    CBX4032Board* board = OpenedBoard();
    if (!board || chip >= kChips)
        return 0;
    const ULONG camera = board->CurrentChannel(chip);
    // 0 stands both for camera 0 and for no valid channel, so the result alone does not tell them
    // apart.
    return camera < kChannelCount ? camera : 0;
}

// ---- Image settings.

void BX4032Video::SetBrightness(ULONG, ULONG camera, signed char value) {
    if (!ValidCamera(camera))
        return;
    // The value is remembered even while the board is closed; only the write to the board is
    // skipped.
    m_brightness[camera] = value;
    if (CBX4032Board* board = OpenedBoard())
        board->WriteBrightness(InputOf(camera), BoardByte(value));
}

signed char BX4032Video::GetBrightness(ULONG camera) {
    return ValidCamera(camera) ? m_brightness[camera] : 0;
}

void BX4032Video::SetContrast(ULONG, ULONG camera, unsigned short value) {
    if (!ValidCamera(camera))
        return;
    m_contrast[camera] = value;
    // The full 16-bit value is kept for GetContrast, but the board gets only its low byte: 300 is
    // cut to 44 and sent as 172.
    if (CBX4032Board* board = OpenedBoard())
        board->WriteContrast(InputOf(camera), BoardByte(value & 0xFF));
}

unsigned short BX4032Video::GetContrast(ULONG camera) {
    return ValidCamera(camera) ? m_contrast[camera] : 0;
}

void BX4032Video::SetHue(ULONG, ULONG camera, signed char value) {
    if (!ValidCamera(camera))
        return;
    m_hue[camera] = value;
    if (CBX4032Board* board = OpenedBoard())
        board->WriteHue(InputOf(camera), BoardByte(value));
}

signed char BX4032Video::GetHue(ULONG camera) {
    return ValidCamera(camera) ? m_hue[camera] : 0;
}

void BX4032Video::SetSaturationU(ULONG, ULONG camera, unsigned short value) {
    if (!ValidCamera(camera))
        return;
    // The setting acts as a switch: 1 turns colour on, and anything larger is stored as 0 and
    // turns it off.
    if (value > 1)
        value = 0;
    m_saturationU[camera] = value;
    if (CBX4032Board* board = OpenedBoard())
        board->WriteColourSwitch(InputOf(camera), value == 1 ? kColourOn : 0);
}

void BX4032Video::get_channel_resolution(ULONG camera, SIZE* size) {
    if (!size || camera >= kChannelCount)
        return;
    CBX4032Board* board = OpenedBoard();
    *size = board ? board->PictureSize(camera) : SIZE{0, 0};
}

bool BX4032Video::SetOverlayAddress(ULONG address) {
    m_overlayAddress = address;
    return true;
}

// ---- Live audio.

void BX4032Video::SwitchLiveAudio(ULONG camera, bool on) {
    // The clamp keeps a huge camera number from turning negative in the cast.
    if (CBX4032Board* board = OpenedBoard())
        board->SetLiveAudio(static_cast<int32_t>(std::min<ULONG>(camera, INT32_MAX)), on);
}

int BX4032Video::change_audio_volume(ULONG volume) {
    if (waveOutGetNumDevs() == 0)
        return 0;
    WAVEOUTCAPSA caps{};
    // Returns 0 when device 0 cannot be queried or offers no volume control.
    if (waveOutGetDevCapsA(0, &caps, sizeof(caps)) != MMSYSERR_NOERROR || !(caps.dwSupport & WAVECAPS_VOLUME))
        return 0;
    // A null device names output device 0.
    waveOutSetVolume(nullptr, volume);
    return 1;
}

// ---- Scheduling.

int BX4032Video::GetEffectiveRate(ULONG camera) const {
    return camera < kChannelCount ? m_effectiveRates[camera] : 0;
}

void BX4032Video::change_configuration(const SIZE* sizes, int* rates, const int* emergencyRates) {
    if (!rates)
        return;
    // Null sizes mean a call from change_fps_emergency: the width flags and both stored rate
    // tables stay as they are, and only the schedule is rebuilt.
    if (sizes) {
        for (ULONG c = 0; c < kChannelCount; ++c) {
            const bool full = sizes[c].cx == 704 || sizes[c].cx == 720;
            if (m_board)
                m_board->SetFullWidth(InputOf(c), full ? kFullWidthFlag : 0);
        }
        // Copied before check_assigned_ch gets the array, so the normal rates are kept as the
        // caller passed them.
        std::copy(rates, rates + kChannelCount, m_normalRates.begin());
        if (emergencyRates)
            std::copy(emergencyRates, emergencyRates + kChannelCount, m_emergencyRates.begin());
    }
    check_assigned_ch(rates);
    // Must come before assign_ch, which reads the rows of the shared schedule built here.
    make_capture_channel_list(rates);
    assign_ch(2);
}

void BX4032Video::change_fps_emergency(int camera, bool on) {
    if (camera < 0 || camera >= static_cast<int>(kChannelCount))
        return;
    if (m_emergencyCount < 0) {
        m_emergencyCount = 0;
        return;
    }
    m_emergencyFlags[camera] = on ? 1 : 0;
    m_emergencyCount += on ? 1 : -1;

    int64_t sum = 0;
    for (ULONG c = 0; c < kChannelCount; ++c) {
        // Each camera starts from its stored emergency or normal rate, not from the last lowered
        // one, so reductions do not add up over calls.
        m_effectiveRates[c] = m_emergencyFlags[c] ? m_emergencyRates[c] : m_normalRates[c];
        sum += m_effectiveRates[c];
    }
    // Over the board's total, the excess is taken from the cameras without an alarm first,
    // from camera 15 down, leaving each at least 1; then, if need be, from every camera.
    int64_t excess = CCaptureSchedule::kBoardTotal - sum;
    for (int pass = 0; pass < 2 && excess < 0; ++pass) {
        for (int c = static_cast<int>(kChannelCount) - 1; c >= 0 && excess < 0; --c) {
            // The first pass spares the cameras with an alarm; the second reaches them only if an
            // excess is left.
            if (pass == 0 && m_emergencyFlags[c])
                continue;
            // Such a camera has nothing to give, and without this test a rate of 0 would be raised
            // to 1 below.
            if (m_effectiveRates[c] <= 1)
                continue;
            const int64_t lowered = m_effectiveRates[c] + excess;
            if (lowered >= 1) {
                m_effectiveRates[c] = static_cast<int>(lowered);
                excess = 0;
            } else {
                // The camera gives all but 1 and the rest is carried on. With an excess of -10 and
                // a rate of 8, lowered is -2, the rate becomes 1 and -3 remains; a next camera at
                // 6 then drops to 3 and ends the loop.
                m_effectiveRates[c] = 1;
                excess = lowered - 1;
            }
        }
    }
    int rates[kChannelCount];
    std::copy(m_effectiveRates.begin(), m_effectiveRates.end(), rates);
    change_configuration(nullptr, rates, nullptr);
    // The array is passed as writable, so it is copied back to let GetEffectiveRate report the
    // rates as the scheduling left them.
    std::copy(rates, rates + kChannelCount, m_effectiveRates.begin());
}

bool BX4032Video::assign_ch(int mode) {
    if (!m_board)
        return true;
    for (ULONG k = 0; k < kChips; ++k) {
        BYTE list[CBX4032Board::kSwitchingListMax];
        uint32_t length = 0;
        // Mode 0 deals the inputs out in steps of four, so chip 1 gets 1, 5, 9 and 13. Any other
        // mode follows the schedule.
        if (mode == 0) {
            for (ULONG i = 0; i < 4; ++i)
                list[length++] = static_cast<BYTE>(k + 4 * i);
        } else {
            const int* row = CCaptureSchedule::Shared().Row(static_cast<int>(k));
            for (int s = 0; s < CCaptureSchedule::kSlots; ++s) {
                const int camera = row[s];
                // Slots without a valid camera add nothing, so the list may be shorter than the
                // row, or empty.
                if (camera < 0 || camera >= static_cast<int>(kChannelCount))
                    continue;
                const BYTE input = static_cast<BYTE>(InputOf(static_cast<ULONG>(camera)));
                // A full-width camera takes its picture time whole; a half-width one is switched
                // in four times, and one picture of the four is used.
                const uint32_t times = m_board->FullWidth(input) ? 1 : CBX4032Board::kHalfWidthKeep;
                // A half-width camera 2 adds input 13 four times, a full-width one adds it once.
                // The length test stops at the end of the local array.
                for (uint32_t t = 0; t < times && length < CBX4032Board::kSwitchingListMax; ++t)
                    list[length++] = input;
            }
        }
        m_board->SetSwitchingList(k, list, length);
    }
    return true;
}

void BX4032Video::make_capture_channel_list(int* rates) {
    CCaptureSchedule::Shared().MakeCaptureChannelList(rates);
}

void BX4032Video::make_accurate_fps() {
    CCaptureSchedule::Shared().MakeAccurateFps();
}

void BX4032Video::q_sort(int (*pairs)[2], int low, int high) {
    CCaptureSchedule::QSort(pairs, low, high);
}

int BX4032Video::get_smaller_ch(int* row, int* count) {
    return CCaptureSchedule::GetSmallerCh(row, count);
}

void BX4032Video::check_assigned_ch(int* rates) {
    CCaptureSchedule::CheckAssignedCh(rates);
}

void BX4032Video::set_disabled_ch(const BYTE* enabled) {
    if (!enabled || !m_board)
        return;
    // The caller's flags mean enabled while the board keeps disabled flags, hence the inversion.
    // This table goes by camera number, without InputOf.
    for (ULONG c = 0; c < kChannelCount; ++c)
        m_board->SetDisabled(c, enabled[c] == 0);
}

void BX4032Video::set_skip_frame(int camera) {
    if (!m_board)
        return;
    // Any number outside the range, such as -1, selects all cameras.
    if (camera >= 0 && camera < static_cast<int>(kChannelCount))
        m_board->SetSkipNext(static_cast<uint32_t>(camera));
    else
        m_board->SetSkipAll();
}
