// Text drawing with cached fonts, PumpMessages on the window layer's event loop, and the
// command-port connection socket.
#include "platform/base/Clock.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DC.h"
#include "platform/ui/Wnd.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/windows/CommandClientSocket.h"
#include "source/center/common/windows/TextDrawing.h"
#include "source/center/common/windows/WindowMessagePump.h"
#include "testing/ui/UiTest.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace {

// Draws into a 60 by 30 memory bitmap that starts white, so each test can compare whole pictures
// or look for single colours without a window on screen.
class TextDrawingTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(nullptr, 60, 30));
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(&bitmap);
        Clear();
    }
    void Clear() { dc.FillSolidRect(0, 0, 60, 30, RGB(255, 255, 255)); }
    // The deep copy keeps this picture as it is while the test clears the bitmap and draws again.
    QImage Picture() const { return bitmap.Image().copy(); }
    bool Has(const QImage& image, QRgb colour, int column) const {
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(column, y) == colour)
                return true;
        return false;
    }
    // Declared before the device context and so destroyed after it: the bitmap outlives the
    // context it is selected into.
    CBitmap bitmap;
    CDC dc;
};

TEST_F(TextDrawingTest, OutlineCopiesLieOnePixelAroundTheText) {
    DrawOutlinedText(&dc, 1, 1, "Ab", -20, 0, FW_BOLD, RGB(255, 0, 0), RGB(0, 0, 255), "Arial", TRANSPARENT);
    const QImage outlined = Picture();
    // The same text drawn by hand: at x 0 and 2, y 0 and 2 in red, then at (1, 1) in blue.
    Clear();
    // Each copy shares one coordinate with the text, so the outline has no diagonal copies. The
    // blue text must come last, as it covers the red where they overlap.
    const std::pair<int, int> copies[] = {{0, 1}, {2, 1}, {1, 0}, {1, 2}};
    for (auto [x, y] : copies)
        DrawTextCached(&dc, x, y, "Ab", -20, 0, FW_BOLD, RGB(255, 0, 0), "Arial", TRANSPARENT);
    DrawTextCached(&dc, 1, 1, "Ab", -20, 0, FW_BOLD, RGB(0, 0, 255), "Arial", TRANSPARENT);
    EXPECT_EQ(outlined, Picture());
    Clear();
    // With x or y at 0, the copy to the left or above would start at -1; the test expects the
    // whole text to be left out, not only that copy.
    DrawOutlinedText(&dc, 0, 5, "|", -20, 0, FW_BOLD, RGB(255, 0, 0), RGB(0, 0, 255), "Arial", TRANSPARENT);
    DrawOutlinedText(&dc, 5, 0, "|", -20, 0, FW_BOLD, RGB(255, 0, 0), RGB(0, 0, 255), "Arial", TRANSPARENT);
    DrawOutlinedText(&dc, 5, 5, nullptr, -20, 0, FW_BOLD, RGB(255, 0, 0), RGB(0, 0, 255), "Arial",
                     TRANSPARENT);
    QImage blank(60, 30, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(Picture(), blank) << "nothing at x or y 0, nothing for a null text";
}

// The three drawings differ in nothing but the face name, so a cache that ignored it would hand
// the Arial font to the Courier New call and the pictures would match.
TEST_F(TextDrawingTest, DifferentFacesDrawDifferentlyWithTheSameSize) {
    DrawOutlinedText(&dc, 2, 2, "Wil", -18, 0, FW_NORMAL, RGB(0, 0, 0), RGB(0, 0, 0), "Arial", TRANSPARENT);
    const QImage arial = Picture();
    Clear();
    DrawOutlinedText(&dc, 2, 2, "Wil", -18, 0, FW_NORMAL, RGB(0, 0, 0), RGB(0, 0, 0), "Courier New",
                     TRANSPARENT);
    EXPECT_NE(Picture(), arial);
    Clear();
    DrawOutlinedText(&dc, 2, 2, "Wil", -18, 0, FW_NORMAL, RGB(0, 0, 0), RGB(0, 0, 0), "Arial", TRANSPARENT);
    EXPECT_EQ(Picture(), arial) << "the same call draws the same text again";
}

TEST_F(TextDrawingTest, CachedTextDrawsOnceInItsColour) {
    DrawTextCached(&dc, 2, 2, "Hello", -16, 0, FW_BOLD, RGB(0, 128, 0), "Arial", OPAQUE);
    const QImage picture = Picture();
    bool green = false;
    for (int x = 0; x < 60 && !green; ++x)
        green = Has(picture, qRgb(0, 128, 0), x);
    EXPECT_TRUE(green);
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
}

class Counter : public CWnd {
public:
    int posted = 0;
    int ticks = 0;
    Counter() {
        MapMessage(WM_USER + 7, [this](WPARAM, LPARAM) -> LRESULT {
            ++posted;
            return 0;
        });
    }

protected:
    void OnTimer(UINT_PTR) override { ++ticks; }
};

TEST_F(TextDrawingTest, PumpMessagesServesTheEventLoopWhileItWaits) {
    InstallWindowMessagePump();
    Counter w;
    ASSERT_TRUE(w.Create(nullptr, nullptr, WS_POPUP, CRect(0, 0, 5, 5), nullptr, 0));
    w.PostMessage(WM_USER + 7);
    // At 40 ms the timer falls due at 40 and 80 within the 100 ms pump; the third tick at 120
    // comes too late, hence two ticks below.
    w.SetTimer(1, 40);
    PumpMessages(100);
    EXPECT_EQ(w.posted, 1);
    EXPECT_EQ(w.ticks, 2);
    EXPECT_GT(plat::GetTickCount() - kStartTick, 100u);
    const uint32_t before = plat::GetTickCount();
    // The elapsed time has to exceed the wait, so even a wait of 0 takes one tick.
    PumpMessages(0);
    EXPECT_EQ(plat::GetTickCount() - before, 1u) << "0 returns once the tick count has moved";
    // The hook is emptied at the end so that the pump installed here does not carry over into
    // later tests.
    SetMessagePumpHook({});
}

// A window that keeps what the command socket tells it, as the main window does.
class Notified : public CWnd {
public:
    std::string received;
    int closes = 0;
    LPARAM closedSlot = -1;
    Notified() {
        MapMessage(WM_CMDPORT_RECEIVE, [this](WPARAM w, LPARAM) -> LRESULT {
            auto* socket = reinterpret_cast<CCommandClientSocket*>(w);
            char buf[64];
            // The message carries the socket and not its data, so the handler reads the bytes
            // itself. Appending lets text that arrives in several pieces add up, and a result of 0
            // or an error adds nothing.
            const int n = socket->Receive(buf, sizeof buf);
            if (n > 0)
                received.append(buf, static_cast<size_t>(n));
            return 0;
        });
        MapMessage(WM_CMDPORT_CLOSE, [this](WPARAM, LPARAM slot) -> LRESULT {
            ++closes;
            closedSlot = slot;
            return 0;
        });
    }
};

class Listener : public CAsyncSocket {
public:
    CCommandClientSocket* into = nullptr;
    void OnAccept(int) override { Accept(*into); }
};

// Turns the event loop until done holds or 500 rounds have passed. Accepts, received data and
// closes reach their handlers through this loop, so a plain sleep would not see them. The last
// check lets a success in the final round count.
template <class F> bool Serve(F done) {
    for (int round = 0; round < 500 && !done(); ++round)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return done();
}

using CommandSocketTest = testing_ui::UiTest;

TEST_F(CommandSocketTest, ReceiveAndCloseReachTheNotifyWindow) {
    Notified window;
    ASSERT_TRUE(window.Create(nullptr, nullptr, WS_POPUP, CRect(0, 0, 5, 5), nullptr, 0));
    CCommandClientSocket client;
    EXPECT_EQ(client.m_nSlot, -1);
    EXPECT_EQ(client.m_bClosed, 0);
    client.SetNotifyWnd(window.m_hWnd);
    client.m_nSlot = 3;
    Listener listener;
    listener.into = &client;
    // Port 0 lets the system pick a free port, which GetSockName then reads back for the peer to
    // connect to.
    ASSERT_TRUE(listener.Create(0, SOCK_STREAM, FD_ACCEPT, "127.0.0.1"));
    ASSERT_TRUE(listener.Listen(5));
    std::string address;
    UINT port = 0;
    listener.GetSockName(address, port);
    const int peer = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
    // The system completes the connection from the listen queue, so this blocking call can return
    // before OnAccept has run; the accept itself happens in the loop below.
    ASSERT_EQ(connect(peer, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    ASSERT_TRUE(Serve([&] { return client.m_hSocket != INVALID_SOCKET; }));
    ASSERT_EQ(send(peer, "fdip,1", 6, 0), 6);
    ASSERT_TRUE(Serve([&] { return window.received == "fdip,1"; }));
    close(peer);
    ASSERT_TRUE(Serve([&] { return window.closes == 1; }));
    EXPECT_EQ(client.m_bClosed, 1);
    EXPECT_EQ(window.closedSlot, 3);
}

} // namespace
