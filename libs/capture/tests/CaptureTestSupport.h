// Shared set-up of the capture tests: a freshly reset simulated board on the manual clock, a
// sound device, the notice and debug-text sinks recorded, and a recorder's view of deliveries.
#pragma once

#include "libs/capture/BX4032Board.h"
#include "libs/capture/BX4032Video.h"
#include "libs/capture/BX4032VideoCapturer.h"
#include "platform/base/Clock.h"
#include "platform/base/Notice.h"
#include "platform/capture/DebugOutput.h"
#include "platform/capture/PictureGenerator.h"
#include "platform/capture/SimBoard.h"
#include "platform/capture/SimWaveDevice.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace capture_test {

using plat::capture::SimBoard;
using plat::capture::SimWaveDevice;

// 2026-01-01 00:00:00 UTC: board time 0 falls on the start of a second.
inline const std::chrono::system_clock::time_point kStart{std::chrono::seconds(1'767'225'600)};

inline constexpr SIZE kFull{720, 240};
inline constexpr SIZE kHalf{352, 240};

class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        SimBoard::Instance().Reset(kStart);
        SimWaveDevice::Instance().Reset({});
        m_previousNotice = plat::SetNoticeSink(
            [this](plat::NoticeKind, const std::string& text) { m_notices.push_back(text); });
        m_previousDebug =
            plat::capture::SetDebugSink([this](const std::string& text) { m_debug.push_back(text); });
    }

    void TearDown() override {
        m_capturer.reset();
        plat::SetNoticeSink(m_previousNotice);
        plat::capture::SetDebugSink(m_previousDebug);
        plat::manual_clock::Disable();
    }

    // Opens the board through a capturer, as the recorder does; the video object.
    BX4032Video* Open() {
        m_capturer = std::make_unique<BX4032VideoCapturer>();
        EXPECT_TRUE(m_capturer->Initiate(0, 0, nullptr, nullptr));
        return m_capturer->GetBX4032Video();
    }

    static CBX4032Board* Board() { return CBX4032Board::OpenBoard(); }

    // Rates and widths for the 16 cameras, through change_configuration.
    static void Configure(BX4032Video* video, std::array<int, 16> rates, std::array<SIZE, 16> sizes) {
        std::array<int, 16> emergency{};
        video->change_configuration(sizes.data(), rates.data(), emergency.data());
    }
    static std::array<SIZE, 16> AllSizes(SIZE size) {
        std::array<SIZE, 16> sizes;
        sizes.fill(size);
        return sizes;
    }

    // Runs the board picture by picture, as a recorder would watch it: after each picture time
    // every chip's delivery event is looked at, the delivered camera read and its picture's stamp
    // checked. Answers the deliveries per camera.
    std::array<int, 16> Watch(BX4032Video* video, int pictureTimes) {
        std::array<int, 16> delivered{};
        for (int i = 0; i < pictureTimes; ++i) {
            SimBoard::Instance().Step();
            for (ULONG chip = 0; chip < 4; ++chip) {
                HANDLE event = video->GetHandleEvent(chip);
                if (!event || event->Wait(0) != plat::kWaitObject0)
                    continue;
                const ULONG camera = video->GetChannelCurrentCaptured(chip);
                ++delivered[camera];
                const auto* picture = static_cast<const BYTE*>(video->GetBufferRegister(camera));
                const auto stamp = plat::capture::ReadStamp(picture, CBX4032Board::kPictureBufferSize);
                if (stamp) {
                    EXPECT_EQ(stamp->input, 15 - camera);
                    EXPECT_GT(stamp->frame, m_lastFrame[camera]) << "camera " << camera;
                    m_lastFrame[camera] = stamp->frame;
                }
            }
        }
        return delivered;
    }

    std::unique_ptr<BX4032VideoCapturer> m_capturer;
    std::vector<std::string> m_notices;
    std::vector<std::string> m_debug;
    std::array<uint32_t, 16> m_lastFrame{};

private:
    plat::NoticeSink m_previousNotice;
    plat::capture::DebugSink m_previousDebug;
};

} // namespace capture_test
