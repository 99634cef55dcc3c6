/*
 * Checks the simulated wave-output device through the same waveOut calls a driver makes. A block
 * goes through prepare, write, the WOM_DONE callback and unprepare, and the device may be closed
 * only when no block is queued. The device is a single shared instance: a test configures it with
 * Reset, uses it through the calls, and then asks the instance what was played or is still queued.
 * Callback messages are collected in a log whose address travels as the instance value.
 */
#include "platform/capture/SimWaveDevice.h"
#include "platform/capture/WaveOutApi.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using plat::capture::SimWaveDevice;

struct CallbackLog {
    std::vector<UINT> messages;
    std::vector<WAVEHDR*> done;
};

// param1 is a header only for WOM_DONE, so it is not read as one for the other messages.
void Callback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
    auto* log = reinterpret_cast<CallbackLog*>(instance);
    log->messages.push_back(message);
    if (message == WOM_DONE)
        log->done.push_back(reinterpret_cast<WAVEHDR*>(param1));
}

// The fields have to agree: one 16-bit channel makes a 2-byte block, and 22528 samples a second
// then make 45056 bytes.
WAVEFORMATEX Pcm() {
    return WAVEFORMATEX{WAVE_FORMAT_PCM, 1, 22528, 45056, 2, 16, 0};
}

class WaveDeviceTest : public ::testing::Test {
protected:
    void Open(SimWaveDevice::Config config = {}) {
        SimWaveDevice::Instance().Reset(config);
        const WAVEFORMATEX format = Pcm();
        ASSERT_EQ(waveOutOpen(&m_device, WAVE_MAPPER, &format, Callback, reinterpret_cast<DWORD_PTR>(&m_log),
                              CALLBACK_FUNCTION),
                  MMSYSERR_NOERROR);
    }
    void TearDown() override {
        // Closing is refused while blocks are queued, so the queue is emptied first. The open
        // check covers tests that closed the device themselves or never got it open.
        SimWaveDevice::Instance().ReleaseBlocks(1000);
        if (SimWaveDevice::Instance().IsOpen())
            waveOutClose(m_device);
    }
    // The header points into the caller's vector without copying it, so the vector must neither be
    // resized nor go away while the block is in use. The flags start at zero, which means not yet
    // prepared.
    WAVEHDR Header(std::vector<char>& data) {
        WAVEHDR header{};
        header.lpData = data.data();
        header.dwBufferLength = static_cast<DWORD>(data.size());
        return header;
    }

    HWAVEOUT m_device = nullptr;
    CallbackLog m_log;
};

TEST_F(WaveDeviceTest, PlaysWrittenBlocksAndReturnsThemAtOnce) {
    Open();
    EXPECT_EQ(SimWaveDevice::Instance().Format().nSamplesPerSec, 22528u);
    std::vector<char> data(64, 7);
    WAVEHDR header = Header(data);
    EXPECT_EQ(waveOutWrite(m_device, &header, sizeof(header)), WAVERR_UNPREPARED);
    ASSERT_EQ(waveOutPrepareHeader(m_device, &header, sizeof(header)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(m_device, &header, sizeof(header)), MMSYSERR_NOERROR);
    // The refused write played nothing, so only the 64 bytes of the second count. Unless told to
    // hold blocks, the device returns them before waveOutWrite ends, so no waiting is needed.
    EXPECT_EQ(SimWaveDevice::Instance().PlayedBytes(), 64u);
    ASSERT_EQ(m_log.done.size(), 1u);
    EXPECT_EQ(m_log.done[0], &header);
    EXPECT_TRUE(header.dwFlags & WHDR_DONE);
    EXPECT_EQ(waveOutUnprepareHeader(m_device, &header, sizeof(header)), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(m_device), MMSYSERR_NOERROR);
    EXPECT_EQ(m_log.messages, (std::vector<UINT>{WOM_OPEN, WOM_DONE, WOM_CLOSE}));
}

TEST_F(WaveDeviceTest, HeldBlocksStayQueuedAndBlockTheClose) {
    SimWaveDevice::Config config;
    config.holdBlocks = true;
    Open(config);
    std::vector<char> a(16, 1), b(16, 2);
    WAVEHDR ha = Header(a), hb = Header(b);
    waveOutPrepareHeader(m_device, &ha, sizeof(ha));
    waveOutPrepareHeader(m_device, &hb, sizeof(hb));
    waveOutWrite(m_device, &ha, sizeof(ha));
    waveOutWrite(m_device, &hb, sizeof(hb));
    EXPECT_EQ(SimWaveDevice::Instance().QueuedBlocks(), 2u);
    // A queued block still belongs to the device: it can't be unprepared, and it keeps the device
    // open.
    EXPECT_EQ(waveOutUnprepareHeader(m_device, &ha, sizeof(ha)), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutClose(m_device), WAVERR_STILLPLAYING);
    // The count is noted even when the close is refused; the later close, which succeeds, replaces
    // it with 0.
    EXPECT_EQ(SimWaveDevice::Instance().QueuedAtClose(), 2u);
    EXPECT_EQ(SimWaveDevice::Instance().ReleaseBlocks(1), 1u);
    ASSERT_EQ(m_log.done.size(), 1u);
    EXPECT_EQ(m_log.done[0], &ha); // in order
    // Returns the block still held, with its WOM_DONE, which clears the way for the close.
    EXPECT_EQ(waveOutReset(m_device), MMSYSERR_NOERROR);
    EXPECT_EQ(m_log.done.size(), 2u);
    EXPECT_EQ(waveOutClose(m_device), MMSYSERR_NOERROR);
    EXPECT_EQ(SimWaveDevice::Instance().QueuedAtClose(), 0u);
    const auto played = SimWaveDevice::Instance().Played();
    ASSERT_EQ(played.size(), 32u);
    EXPECT_EQ(played[0], 1);
    // Each block is 16 bytes, so byte 16 is the first of the second block.
    EXPECT_EQ(played[16], 2);
}

TEST_F(WaveDeviceTest, CapabilitiesAndVolumeFollowTheConfiguration) {
    struct Case {
        UINT devices;
        bool volume;
        bool failCaps;
        MMRESULT caps;
        MMRESULT setVolume;
    };
    const Case cases[] = {
        {1, true, false, MMSYSERR_NOERROR, MMSYSERR_NOERROR},
        {1, false, false, MMSYSERR_NOERROR, MMSYSERR_NOTSUPPORTED},
        {1, true, true, MMSYSERR_ERROR, MMSYSERR_NOERROR},
        {0, true, false, MMSYSERR_BADDEVICEID, MMSYSERR_BADDEVICEID},
    };
    for (const Case& c : cases) {
        SimWaveDevice::Config config;
        config.deviceCount = c.devices;
        config.hasVolume = c.volume;
        config.failCaps = c.failCaps;
        SimWaveDevice::Instance().Reset(config);
        EXPECT_EQ(waveOutGetNumDevs(), c.devices);
        WAVEOUTCAPSA caps{};
        EXPECT_EQ(waveOutGetDevCapsA(0, &caps, sizeof(caps)), c.caps);
        if (c.caps == MMSYSERR_NOERROR) {
            EXPECT_EQ((caps.dwSupport & WAVECAPS_VOLUME) != 0, c.volume);
        }
        // A null device stands for device 0, so the volume can be set with nothing open. The value
        // puts 0x4000 on the left and 0x8000 on the right.
        EXPECT_EQ(waveOutSetVolume(nullptr, 0x80004000u), c.setVolume);
    }
    // The last case left no devices, yet the answer is not MMSYSERR_BADDEVICEID: the arguments are
    // checked before the device number.
    EXPECT_EQ(waveOutGetDevCapsA(0, nullptr, 0), MMSYSERR_INVALPARAM);
}

TEST_F(WaveDeviceTest, OpenFailsWithoutDeviceOrWhenTold) {
    const WAVEFORMATEX format = Pcm();
    SimWaveDevice::Config config;
    config.failOpen = true;
    SimWaveDevice::Instance().Reset(config);
    HWAVEOUT device = nullptr;
    // The instance value is 0, so a failed open must not send WOM_OPEN: Callback would write
    // through a null log.
    EXPECT_NE(waveOutOpen(&device, WAVE_MAPPER, &format, Callback, 0, CALLBACK_FUNCTION), MMSYSERR_NOERROR);
    // Clears failOpen, so that the lack of a device is the only cause of the next failure.
    config = {};
    config.deviceCount = 0;
    SimWaveDevice::Instance().Reset(config);
    EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, Callback, 0, CALLBACK_FUNCTION),
              MMSYSERR_BADDEVICEID);
    // The handle is checked first, so the null header behind it is never reached.
    EXPECT_EQ(waveOutWrite(nullptr, nullptr, 0), MMSYSERR_INVALHANDLE);
}

} // namespace
