// Faults a person saw in the tools' and live windows, grabbed as they are drawn: the backup
// dialog's drop-down lists stay one line high (nothing of them over the groups beside and below),
// and the right-click zoom steps of a live cell keep the picture inside the live area of the main
// window, whatever the picture's size.
#include "source/center/liveview/OverlayRenderer.h"
#include "source/center/liveview/windows/VideoDisplayDlg.h"
#include "source/center/tools/backup/windows/BackupDlg.h"
#include "testing/ScopedEnv.h"
#include "testing/TempStation.h"
#include "testing/liveview/VideoDisplayOwnerDefaults.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QImage>

#include <filesystem>
#include <thread>
#include <vector>

namespace {

class ToolsSeenFaults : public testing_ui::UiTest {};

// The area is drawn in one colour, the colour at the reference point.
::testing::AssertionResult Plain(const QImage& image, const QRect& area, QPoint reference) {
    const QRgb want = image.pixel(reference) & 0xFFFFFF;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != want)
                return ::testing::AssertionFailure() << "at " << x << "," << y << " another colour than at "
                                                     << reference.x() << "," << reference.y();
    return ::testing::AssertionSuccess();
}

// The drive list (beside Format CDR/CDRW, down to the camera group) and the priority and part-length
// lists (under the Option group's bottom edge) are one line: the room their templates give the
// open list stays the dialog's plain face.
TEST_F(ToolsSeenFaults, TheBackupDialogsListsAreOneLineOverTheGroupsBesideThem) {
    testing_support::ScopedTimeZone tz{"UTC"};
    testing_support::TempStation station;
    for (char d : {'c', 'e'})
        std::filesystem::create_directories(station.Root() / "drives" / std::string(1, d));
    TIME_ZONE_INFORMATION zone{};
    SYSTEMTIME start{};
    start.wYear = 2024;
    start.wMonth = 6;
    start.wDay = 1;
    CBackupDlg dlg(&zone, start);
    bool looked = false;
    prompter.AnswerModal(IDCANCEL, [&](CWnd& w) {
        looked = true;
        testing_ui::ProcessEvents();
        auto& d = static_cast<CDialog&>(w);
        const QImage image = testing_ui::Grab(w);
        // In dialog units: the empty face left of the groups is the reference.
        CRect reference(2, 150, 3, 151);
        d.MapDialogRect(&reference);
        const struct {
            const char* list;
            RECT below; // dialog units, inside the list's template rectangle and under its field
        } cases[] = {
            {"drives", {14, 142, 80, 153}},
            {"priority and part length", {240, 91, 316, 120}},
        };
        for (const auto& c : cases) {
            CRect r(c.below);
            d.MapDialogRect(&r);
            EXPECT_TRUE(Plain(image, QRect(r.left, r.top, r.Width(), r.Height()),
                              QPoint(reference.left, reference.top)))
                << c.list;
        }
        CRect field;
        d.GetDlgItem(CBackupDlg::IDC_DRIVES)->GetWindowRect(&field);
        EXPECT_LT(field.Height(), 40) << "the closed drive list";
    });
    dlg.DoModal((1 << CBackupDlg::kCopy) | (1 << CBackupDlg::kAvi) | (1 << CBackupDlg::kStill));
    EXPECT_TRUE(looked);
}

// A solid YUY2 picture of a strong red.
std::vector<BYTE> Red(int w, int h) {
    std::vector<BYTE> p(static_cast<size_t>(w) * h * 2);
    for (size_t i = 0; i < p.size(); i += 4) {
        p[i] = p[i + 2] = 82;
        p[i + 1] = 90;
        p[i + 3] = 240;
    }
    return p;
}

bool IsRed(QRgb c) {
    return qRed(c) > 180 && qGreen(c) < 80 && qBlue(c) < 80;
}

class LiveArea : public testing_liveview::VideoDisplayOwnerDefaults {
public:
    RECT GetLiveArea() const override { return RECT{15, 28, 895, 688}; }
    RECT GetSearchArea() const override { return RECT{74, 79, 714, 559}; }
};

// The main window: the display window inside it, over the live area; outside that area lie the
// main window's button column and bottom rows, which no zoom step may cover.
TEST_F(ToolsSeenFaults, LiveZoomStepsKeepThePictureInsideTheLiveArea) {
    ResetOverlayForTests();
    CVideoDisplayDlg::SetOverlayMode(1);
    const struct { int width, height; } pictures[] = {{704, 576}, {704, 288}, {352, 240}, {1280, 720}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(testing::Message() << p.width << " x " << p.height);
        CWnd main;
        ASSERT_TRUE(main.Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 1024, 768), nullptr, 0));
        LiveArea owner;
        CVideoDisplayDlg dlg(owner.DisplayOwners());
        ASSERT_TRUE(dlg.Create(&main));
        ASSERT_TRUE(dlg.Prepare());
        dlg.ShowWindow(SW_SHOW);
        dlg.SetLiveDivision(4);
        const std::vector<BYTE> picture = Red(p.width, p.height);
        std::thread decoder([&] {
            dlg.SetCurrentSite(0, 0);
            dlg.ShowPicture(picture.data(), p.width, p.height, nullptr, 0, 0x0001, SYSTEMTIME{});
        });
        decoder.join();
        const auto settle = [&] {
            for (int i = 0; i < 5; ++i)
                testing_ui::ProcessEvents();
            ASSERT_TRUE(dlg.Surface().WaitConverted(600000));
            testing_ui::AdvanceTime(20);
            testing_ui::ProcessEvents();
        };
        settle();
        testing_ui::Click(dlg, CPoint(100, 100));
        ASSERT_EQ(dlg.GetSelectedCell(), 1);
        const QRect live(15, 28, 880, 660);
        for (int step = 1; step <= 5; ++step) {
            testing_ui::PressMouse(dlg, CPoint(20, 20), Qt::RightButton);
            testing_ui::ReleaseMouse(dlg, CPoint(20, 20), Qt::RightButton);
            settle();
            const QImage image = testing_ui::Grab(main);
            int inside = 0, outside = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (IsRed(image.pixel(x, y)))
                        ++(live.contains(x, y) ? inside : outside);
            EXPECT_GT(inside, 0) << "step " << step;
            EXPECT_EQ(outside, 0) << "step " << step << ": the picture over the main window's controls";
        }
        dlg.DestroyWindow();
        main.DestroyWindow();
    }
}

} // namespace
