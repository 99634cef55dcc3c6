// Owned windows stand over their owner as a person sees the screen: a message box stays over the
// window it belongs to when that window comes to the top again, and a box asked for without an
// owner belongs to the window the user works in. The screen's own picture is the measure; the
// offscreen platform has no stacking, so there the box's owner alone is checked.
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Stacking.h"
#include "testing/ui/SystemInput.h"
#include "testing/ui/UiTest.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {

constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Static, 1001, 10, 10, 200, 8, "The main window", WS_VISIBLE},
};
constexpr ui::DlgTemplate kTemplate{700,     0, 0,     400, 300, "Owner", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                    nullptr, 0, kItems};

bool OnRealDisplay() {
    return QGuiApplication::platformName() == "xcb";
}

// Lets the window system catch up: the loop turns for the time given.
void Settle(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The share of the box's pixels that the screen shows where the box stands.
double ShownShare(QMessageBox* box) {
    const QImage own = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = box->mapToGlobal(QPoint(0, 0));
    const QImage screen = box->screen()
                              ->grabWindow(0, at.x(), at.y(), own.width(), own.height())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    if (screen.size() != own.size() || own.isNull())
        return 0;
    long same = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x)
            same += own.pixel(x, y) == screen.pixel(x, y) ? 1 : 0;
    return static_cast<double>(same) / (static_cast<double>(own.width()) * own.height());
}

// The share of a window's text that the screen shows where the window stands: its pixels other
// than its face's colour (the windows of these tests have faces of one colour, so only the text
// tells which of two lies on top).
double TextShownShare(QWidget* window) {
    const QImage own = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = window->mapToGlobal(QPoint(0, 0));
    const QImage screen = window->screen()
                              ->grabWindow(0, at.x(), at.y(), own.width(), own.height())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    if (screen.size() != own.size() || own.isNull())
        return 0;
    const QRgb face = own.pixel(own.width() - 1, own.height() - 1);
    long text = 0, seen = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x)
            if (own.pixel(x, y) != face) {
                ++text;
                seen += own.pixel(x, y) == screen.pixel(x, y) ? 1 : 0;
            }
    return text > 20 ? static_cast<double>(seen) / static_cast<double>(text) : 0;
}

class OwnedWindowTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        testing_ui::UiTest::SetUp();
        // The program's own message boxes, not the script's.
        scripted = ui::SetPrompter(nullptr);
        ASSERT_TRUE(owner.Create(nullptr));
        owner.ShowWindow(SW_SHOW);
        Settle(200);
    }
    void TearDown() override {
        ui::SetPrompter(scripted);
        owner.DestroyWindow();
        testing_ui::UiTest::TearDown();
    }
    // Asks a message box and runs what the box shows; the box is closed after.
    void WithBox(HWND boxOwner, const std::function<void(QMessageBox*)>& whileShown) {
        QTimer::singleShot(300, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
                        box = b;
            if (!box) {
                ADD_FAILURE() << "no message box on the screen";
                if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
                return;
            }
            whileShown(box);
            box->done(QMessageBox::Ok);
        });
        ::MessageBox(boxOwner, "Connection to the server has failed!", "Dizude", MB_OK | MB_ICONEXCLAMATION);
    }
    CDialog owner{kTemplate};
    ui::Prompter* scripted = nullptr;
};

TEST_F(OwnedWindowTest, AMessageBoxStaysOverItsOwnerWhenTheOwnerComesToTheTop) {
    WithBox(owner.m_hWnd, [&](QMessageBox* box) {
        EXPECT_EQ(box->parentWidget(), owner.GetWidget()) << "the box belongs to its owner";
        // The owner is shown again and brought up, as the main window does after a connect.
        owner.ShowWindow(SW_SHOW);
        owner.BringWindowToTop();
        owner.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        Settle(300);
        if (OnRealDisplay()) {
            EXPECT_GT(ShownShare(box), 0.95) << "the box is seen over its owner";
        }
    });
}

TEST_F(OwnedWindowTest, ABoxWithoutAnOwnerBelongsToTheWindowTheUserWorksIn) {
    owner.SetForegroundWindow();
    Settle(200);
    WithBox(nullptr, [&](QMessageBox* box) {
        ASSERT_NE(box->parentWidget(), nullptr);
        EXPECT_EQ(box->parentWidget()->window(), owner.GetWidget()) << "the box belongs to the active window";
        owner.BringWindowToTop();
        Settle(300);
        if (OnRealDisplay()) {
            EXPECT_GT(ShownShare(box), 0.95) << "the box is seen over the window";
        }
    });
}

// Ctrl+C in a box, pressed on its button as a person does, copies the box's words: its caption,
// its text and its buttons.
TEST_F(OwnedWindowTest, CtrlCInABoxCopiesWhatItSays) {
    QGuiApplication::clipboard()->clear();
    WithBox(owner.m_hWnd, [&](QMessageBox* box) {
        QWidget* button = box->defaultButton() ? box->defaultButton() : static_cast<QWidget*>(box);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
        QApplication::sendEvent(button, &press);
    });
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              "---------------------------\nDizude\n---------------------------\n"
              "Connection to the server has failed!\n---------------------------\nOK   \n"
              "---------------------------\n");
}

// An owned window without a caption (a viewer frame, a tool window beside the main window) is
// held by the window system as standing for its owner, so that a window manager keeps it over the
// owner when a click raises the owner; a plain frameless window would go behind it.
TEST_F(OwnedWindowTest, AnOwnedWindowWithoutACaptionStandsForItsOwner) {
    static constexpr ui::DlgTemplate kPopup{701, 10, 10, 100, 80, "", WS_POPUP, nullptr, 0, {}};
    CDialog popup{kPopup};
    ASSERT_TRUE(popup.Create(&owner));
    popup.ShowWindow(SW_SHOWNA);
    Settle(100);
    QWidget* w = popup.GetWidget();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowType(), Qt::Dialog) << "only a dialog is marked transient for its owner";
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    ASSERT_NE(w->windowHandle(), nullptr);
    EXPECT_EQ(w->windowHandle()->transientParent(), owner.GetWidget()->windowHandle());

    // A window without an owner stays a window of its own.
    CDialog alone{kPopup};
    ASSERT_TRUE(alone.Create(nullptr));
    EXPECT_EQ(alone.GetWidget()->windowType(), Qt::Window);
    alone.DestroyWindow();
    popup.DestroyWindow();
}

// Another window placed over most of the owner and its text, its left edge 40 pixels into the
// owner.
class CoveringWindow {
public:
    explicit CoveringWindow(CWnd& owner) {
        EXPECT_TRUE(window.Create(nullptr));
        CRect at;
        owner.GetWindowRect(&at);
        window.SetWindowPos(nullptr, at.left + 40, at.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    ~CoveringWindow() { window.DestroyWindow(); }
    static constexpr ui::DlgTemplate kTemplate{702,     0, 0, 400, 300, "Companion", WS_POPUP | WS_CAPTION,
                                               nullptr, 0, {}};
    CDialog window{kTemplate};
};

// Where no window manager runs (the display run's bare X server) a press on the part of a window
// that another program's window leaves showing brings it to the top, as a manager would: the
// person gets the window back from what still shows of it.
TEST_F(OwnedWindowTest, APressBringsACoveredWindowToTheTopWhereNoWindowManagerRuns) {
    CoveringWindow cover(owner);
    cover.window.ShowWindow(SW_SHOW);
    Settle(300);
    if (!OnRealDisplay()) {
        EXPECT_TRUE(ui::WindowManagerRuns()) << "offscreen no program stacks windows";
        return;
    }
    ASSERT_FALSE(ui::WindowManagerRuns()) << "the display run has no window manager";
    ASSERT_LT(TextShownShare(owner.GetWidget()), 0.6) << "the other window covers most of the owner's text";
    ASSERT_TRUE(testing_ui::SystemClick(owner, CPoint(15, 200)));
    Settle(300);
    EXPECT_GT(TextShownShare(owner.GetWidget()), 0.9) << "the pressed window is on top";
}

// A program started minimised where no window manager minimises its window (a bare X server): the
// window stays mapped, and goes beneath the window the person works in instead of over it.
TEST_F(OwnedWindowTest, AWindowShownMinimisedGoesBeneathTheOthersWhereNothingMinimisesIt) {
    CoveringWindow companion(owner);
    companion.window.ShowWindow(SW_MINIMIZE);
    Settle(300);
    EXPECT_TRUE(companion.window.GetWidget()->isMinimized());
    if (OnRealDisplay()) {
        // Where the two overlap the screen shows the owner, which was there first.
        EXPECT_GT(TextShownShare(owner.GetWidget()), 0.9)
            << "the minimised window covers the one the person works in";
    }
}

} // namespace
