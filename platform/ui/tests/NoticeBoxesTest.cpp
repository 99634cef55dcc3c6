// The program's notice sink: a library's notice becomes a message box on the UI thread, captioned
// with the program's title and owned by no window; only a caller that asks to wait is held until
// the box is closed.
#include "platform/ui/NoticeBoxes.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiThread.h"
#include "testing/ui/UiTest.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Shows nothing: records each box, and while it is "open" runs what the test asks of it.
class BoxPrompter : public ui::Prompter {
public:
    struct Box {
        HWND owner;
        std::string text;
        std::string caption;
        UINT type;
        bool onUiThread;
    };
    std::vector<Box> boxes;
    // Runs on the UI thread while the box is open, before it is closed with OK.
    std::function<void()> whileOpen;

    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override {
        boxes.push_back({owner, text, caption, type, ui::IsUiThread()});
        if (whileOpen)
            whileOpen();
        return IDOK;
    }
    int RunModal(ui::ModalRun& run) override { return run.RunLoop(); }
};

// Turns the UI thread's loop until done answers true; false when it has not within the limit.
bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class NoticeBoxesTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_previousPrompter = ui::SetPrompter(&boxes);
        ui::SetApplicationTitle("Station Title");
    }
    void TearDown() override {
        ui::SetApplicationTitle(std::string());
        ui::SetPrompter(m_previousPrompter);
        UiTest::TearDown();
    }
    BoxPrompter boxes;

private:
    ui::Prompter* m_previousPrompter = nullptr;
};

TEST_F(NoticeBoxesTest, AWorkersNoticeIsABoxOnTheUiThreadAndOnlyAWaitingCallerIsHeld) {
    struct Case {
        const char* name;
        plat::NoticeKind kind;
        plat::NoticeWait wait;
        UINT type;
    };
    const Case cases[] = {
        {"information, goes on", plat::NoticeKind::Information, plat::NoticeWait::No,
         MB_OK | MB_ICONINFORMATION},
        {"warning, goes on", plat::NoticeKind::Warning, plat::NoticeWait::No, MB_OK | MB_ICONWARNING},
        {"error, goes on", plat::NoticeKind::Error, plat::NoticeWait::No, MB_OK | MB_ICONERROR},
        {"information, waits", plat::NoticeKind::Information, plat::NoticeWait::UntilClosed,
         MB_OK | MB_ICONINFORMATION},
        {"error, waits", plat::NoticeKind::Error, plat::NoticeWait::UntilClosed, MB_OK | MB_ICONERROR},
    };
    ui::NoticeBoxes notices;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.boxes.clear();
        std::atomic<bool> returned{false};
        bool returnedWhileOpen = false;
        boxes.whileOpen = [&] {
            if (c.wait == plat::NoticeWait::No)
                // The caller is not held by the box: it goes on while the box is still open.
                returnedWhileOpen = PumpUntil([&] { return returned.load(); });
            else
                returnedWhileOpen = returned.load();
        };
        std::thread worker([&] {
            plat::Notify(c.kind, std::string("The disk is full: ") + c.name, c.wait);
            returned.store(true);
        });
        ASSERT_TRUE(PumpUntil([&] { return !boxes.boxes.empty() && returned.load(); }));
        worker.join();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        const BoxPrompter::Box& box = boxes.boxes[0];
        EXPECT_EQ(box.text, std::string("The disk is full: ") + c.name);
        EXPECT_EQ(box.caption, "Station Title");
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_EQ(box.type, c.type);
        EXPECT_TRUE(box.onUiThread);
        EXPECT_EQ(returnedWhileOpen, c.wait == plat::NoticeWait::No);
    }
}

TEST_F(NoticeBoxesTest, ANoticeOnTheUiThreadOpensItsBoxAtTheLoopsNextTurn) {
    ui::NoticeBoxes notices;
    plat::Notify(plat::NoticeKind::Warning, "The log folder is missing.");
    EXPECT_TRUE(boxes.boxes.empty()) << "not inside the work of whoever noticed";
    ASSERT_TRUE(PumpUntil([&] { return !boxes.boxes.empty(); }));
    EXPECT_EQ(boxes.boxes[0].text, "The log folder is missing.");

    // One that waits is shown at once, and the call returns once it is closed.
    plat::Notify(plat::NoticeKind::Information, "The site changes its port.", plat::NoticeWait::UntilClosed);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].text, "The site changes its port.");
}

TEST_F(NoticeBoxesTest, TheSinkItReplacedIsBackWhenItGoes) {
    std::vector<std::string> recorded;
    const plat::NoticeSink previous =
        plat::SetNoticeSink([&](plat::NoticeKind, const std::string& text) { recorded.push_back(text); });
    {
        ui::NoticeBoxes notices;
        plat::Notify(plat::NoticeKind::Error, "first", plat::NoticeWait::UntilClosed);
    }
    plat::Notify(plat::NoticeKind::Error, "second");
    plat::SetNoticeSink(previous);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "first");
    EXPECT_EQ(recorded, std::vector<std::string>{"second"});
}

} // namespace
