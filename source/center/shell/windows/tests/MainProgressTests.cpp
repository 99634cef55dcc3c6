// The receive progress worker alone: woken by the sessions' progress event, it posts the bar its
// position in per cent of the frame being read, and its end joins it while the event stays quiet.
#include "source/center/shell/windows/MainProgress.h"

#include "platform/ui/ProgressCtrl.h"
#include "source/center/session/ReceiveProgress.h"
#include "testing/ui/UiTest.h"

#include <chrono>
#include <thread>

namespace {

class MainProgressTest : public testing_ui::UiTest {};

TEST_F(MainProgressTest, TheWorkerPostsTheBarsPositionAndItsEndJoinsIt) {
    CWnd parent;
    ASSERT_TRUE(parent.Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 50), nullptr, 0));
    CProgressCtrl bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 10), &parent, 1));
    bar.SetRange(0, 100);
    CMainProgress worker;
    worker.Start(bar.m_hWnd);
    // 500 of a frame's 1000 bytes read (the 12-byte header counted): (500 x 100 + 10) / 1000.
    CReceiveProgress::BeginFrame(1000);
    CReceiveProgress::AddBytes(488);
    // The worker's post is waited for, as long as a loaded machine needs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (bar.GetPos() != 50 && std::chrono::steady_clock::now() < deadline) {
        testing_ui::RunOffUiThread([] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
        testing_ui::ProcessEvents();
    }
    EXPECT_EQ(bar.GetPos(), 50);
    // The end wakes the worker, which waits on the event without limit, and joins it.
    worker.Stop();
    CReceiveProgress::EndFrame();
    parent.DestroyWindow();
}

} // namespace
