// Loads Quorin the way the recorder does, with dlopen, and drives the simulated board through
// the objects its entry hands out.
#include "libs/capture/QuorinPlugin.h"
#include "platform/base/Clock.h"
#include "platform/capture/PictureGenerator.h"
#include "platform/capture/SimBoard.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <memory>

namespace {

using plat::capture::SimBoard;

// Fixture that gives each test a reset board and its own handle on the library. A fatal failure in
// SetUp skips the test body, but TearDown still runs.
class PluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        SimBoard::Instance().Reset(
            std::chrono::system_clock::time_point(std::chrono::seconds(1'767'225'600)));
        // RTLD_NOW resolves the plugin's undefined functions here, so a missing one fails the load
        // rather than a later call. RTLD_LOCAL keeps its symbols out of later lookups by other
        // libraries.
        m_library = dlopen(QUORIN_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << dlerror();
        auto get = reinterpret_cast<QuorinGetPluginEntryFn>(dlsym(m_library, kQuorinPluginEntryName));
        ASSERT_NE(get, nullptr) << dlerror();
        // The result isn't checked here, so each test asserts it before using the table.
        m_entry = get();
    }
    void TearDown() override {
        // Null when dlopen failed.
        if (m_library)
            dlclose(m_library);
        plat::manual_clock::Disable();
    }

    void* m_library = nullptr;
    // Its functions live in the library, so it must not be used after dlclose.
    const QuorinPluginEntry* m_entry = nullptr;
};

TEST_F(PluginTest, EntryNamesItsVersionAndFactories) {
    ASSERT_NE(m_entry, nullptr);
    EXPECT_EQ(m_entry->size, sizeof(QuorinPluginEntry));
    EXPECT_EQ(m_entry->version, kQuorinPluginVersion);
    EXPECT_NE(m_entry->CreateVideoCapturer, nullptr);
    EXPECT_NE(m_entry->CreateAudioCapturer, nullptr);
    EXPECT_NE(m_entry->CreateVideo, nullptr);
    EXPECT_NE(m_entry->CreateAudio, nullptr);
    EXPECT_NE(m_entry->InitiateVideoCapturer, nullptr);
    EXPECT_NE(m_entry->VideoOfCapturer, nullptr);
}

TEST_F(PluginTest, LoadedDriverCapturesFromTheBoard) {
    ASSERT_NE(m_entry, nullptr);
    // Deleted through their driver interfaces before the library is closed, whatever fails.
    std::unique_ptr<CDecoderVideoCapturer1> owner(m_entry->CreateVideoCapturer());
    CDecoderVideoCapturer1* capturer = owner.get();
    ASSERT_NE(capturer, nullptr);
    // The capturer has no video object until it has been initiated.
    EXPECT_EQ(m_entry->VideoOfCapturer(capturer), nullptr);
    ASSERT_TRUE(m_entry->InitiateVideoCapturer(capturer, 0));
    CDecoderVideo1* video = m_entry->VideoOfCapturer(capturer);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->GetModelCard(0), 0x81002003u);
    ASSERT_TRUE(capturer->StartCapture(3));
    // Until a schedule is set, chip 0 walks inputs 0, 4, 8 and 12: cameras 15, 11, 7 and 3.
    const ULONG expected[] = {15, 11, 7, 3, 15};
    // The fifth entry, 15 again, checks that the walk wraps round after four inputs.
    for (ULONG camera : expected) {
        SimBoard::Instance().Step();
        // A zero timeout doesn't block, so the event must already be signalled when Step returns.
        ASSERT_EQ(video->GetHandleEvent(0)->Wait(0), plat::kWaitObject0);
        void* buffer = nullptr;
        ASSERT_TRUE(capturer->GetBuffer(camera, nullptr, &buffer));
        const auto stamp = plat::capture::ReadStamp(static_cast<const BYTE*>(buffer), 16);
        ASSERT_TRUE(stamp.has_value());
        // Cameras count down as inputs go up: camera 11 must carry the stamp of input 15 - 11 = 4.
        EXPECT_EQ(stamp->input, 15 - camera);
    }
    capturer->StopCapture(3);
    EXPECT_FALSE(SimBoard::Instance().VideoRunning());

    std::unique_ptr<CDecoderAudioCapturer1> audio(m_entry->CreateAudioCapturer());
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(audio->Initiate(0));
    EXPECT_TRUE(audio->StartCapture(0));
    EXPECT_TRUE(SimBoard::Instance().AudioRunning());
    // No StopCapture comes first: destroying the capturer must itself stop the audio.
    audio.reset();
    EXPECT_FALSE(SimBoard::Instance().AudioRunning());
    // The mapping is checked only once both capturers are gone.
    owner.reset();
    EXPECT_FALSE(SimBoard::Instance().IsMapped());
}

TEST_F(PluginTest, ForeignCapturerIsRefused) {
    ASSERT_NE(m_entry, nullptr);
    // Null stands in for the foreign capturer: both calls must answer with failure rather than
    // crash.
    EXPECT_FALSE(m_entry->InitiateVideoCapturer(nullptr, 0));
    EXPECT_EQ(m_entry->VideoOfCapturer(nullptr), nullptr);
}

} // namespace
