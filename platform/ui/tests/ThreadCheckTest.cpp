// Drawing on a window from a worker thread: the device context it gets is invalid (its calls
// draw nothing and answer failure) and the fault is reported, while the UI thread's contexts and
// a worker's own memory contexts keep working.
#include "platform/ui/ThreadCheck.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/DC.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Wnd.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A window that paints itself white, so its picture is known before anyone draws on it.
class White : public CWnd {
protected:
    void OnPaint() override {
        CPaintDC dc(this);
        CRect r;
        GetClientRect(&r);
        dc.FillSolidRect(&r, RGB(255, 255, 255));
    }
};

class ThreadCheckTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ui::SetThreadFaultHook([this](const char* what) {
            std::lock_guard g(lock);
            faults.emplace_back(what);
        });
        ASSERT_TRUE(wnd.Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 60, 40), nullptr, 0));
        testing_ui::ProcessEvents();
    }
    void TearDown() override {
        ui::SetThreadFaultHook({});
        UiTest::TearDown();
    }
    size_t Faults() {
        std::lock_guard g(lock);
        return faults.size();
    }
    std::mutex lock;
    std::vector<std::string> faults;
    White wnd;
};

// Every drawing call of an invalid context answers failure and leaves the window as it was.
void ExpectInvalid(CDC& dc, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(dc.GetSafeHdc(), nullptr);
    EXPECT_EQ(dc.Painter(), nullptr);
    EXPECT_FALSE(dc.TextOut(2, 2, "worker"));
    CRect text(0, 0, 50, 20);
    EXPECT_EQ(dc.DrawText("worker", &text, DT_SINGLELINE), 0);
    EXPECT_EQ(dc.GetTextExtent("worker"), CSize(0, 0));
    TEXTMETRIC tm{};
    EXPECT_FALSE(dc.GetTextMetrics(&tm));
    EXPECT_FALSE(dc.Rectangle(0, 0, 30, 30));
    EXPECT_FALSE(dc.PatBlt(0, 0, 30, 30, BLACKNESS));
    dc.MoveTo(0, 0);
    EXPECT_FALSE(dc.LineTo(30, 30));
    dc.FillSolidRect(0, 0, 60, 40, RGB(255, 0, 0));
}

TEST_F(ThreadCheckTest, AWorkersWindowContextsAreInvalidAndReported) {
    const QImage before = testing_ui::Grab(wnd);
    std::thread worker([&] {
        {
            CClientDC dc(&wnd);
            ExpectInvalid(dc, "client context");
        }
        CDC* dc = wnd.GetDC();
        ASSERT_NE(dc, nullptr);
        ExpectInvalid(*dc, "GetDC");
        wnd.ReleaseDC(dc);
        {
            CPaintDC dc2(&wnd);
            ExpectInvalid(dc2, "paint context");
        }
    });
    worker.join();
    EXPECT_EQ(Faults(), 3u);
    testing_ui::ProcessEvents();
    const QImage image = testing_ui::Grab(wnd);
    EXPECT_EQ(image, before) << "nothing the worker drew shows";
    EXPECT_EQ(image.pixel(10, 10), qRgb(255, 255, 255));

    // The UI thread still draws through its contexts, and is not reported.
    {
        CClientDC dc(&wnd);
        ASSERT_NE(dc.GetSafeHdc(), nullptr);
        dc.FillSolidRect(5, 5, 10, 10, RGB(0, 128, 0));
        EXPECT_GT(dc.GetTextExtent("ui").cx, 0);
    }
    EXPECT_EQ(testing_ui::Grab(wnd).pixel(8, 8), qRgb(0, 128, 0));
    EXPECT_EQ(Faults(), 3u);
}

TEST_F(ThreadCheckTest, AWorkerStillDrawsIntoItsOwnBitmap) {
    COLORREF seen = 0;
    std::thread worker([&] {
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(nullptr, 20, 20));
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 20, 20, RGB(10, 200, 30));
        seen = dc.GetPixel(4, 4);
    });
    worker.join();
    EXPECT_EQ(seen, RGB(10, 200, 30));
    EXPECT_EQ(Faults(), 0u);
}

} // namespace
