// The busy, wait-notice, empty and warning dialogs.
#include "platform/strings/ResString.h"
#include "platform/ui/Resources.h"
#include "platform/ui/artwork/AviWriter.h"
#include "source/center/common/windows/BusyDlg.h"
#include "source/center/common/windows/EmptyDlg.h"
#include "source/center/common/windows/WaitNoticeDlg.h"
#include "source/center/common/windows/WarningDlg.h"
#include "testing/ScopedEnv.h"
#include "testing/TempStation.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QClipboard>
#include <QGuiApplication>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Gives each dialog a visible owner window of 400 by 300 pixels.
class NoticeDialogsTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(owner.Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    }
    CWnd owner;
};

TEST_F(NoticeDialogsTest, WaitNoticeRunsItsMarksEvery1100Ms) {
    CWaitNoticeDlg notice(&owner);
    // Set before the window exists; OnInitDialog has to bring the text into the control.
    notice.SetText("Downloading");
    ASSERT_TRUE(notice.Create(&owner));
    EXPECT_EQ(notice.GetDlgItemText(CWaitNoticeDlg::kTextId), "Downloading");
    EXPECT_TRUE(notice.GetExStyle() & WS_EX_TOPMOST);
    std::vector<size_t> marks;
    // 23 ticks cover two full cycles of 11 and the first tick of a third, so the return to no
    // marks is seen twice.
    for (int tick = 0; tick < 23; ++tick) {
        testing_ui::AdvanceTime(100);
        const std::string shown = notice.GetDlgItemText(CWaitNoticeDlg::kTextId);
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // notice text still stands in front of the marks.
        ASSERT_EQ(shown.rfind("Downloading", 0), 0u);
        marks.push_back(shown.size() - std::string("Downloading").size());
    }
    // Begins with 1, not 0, because the count goes up before the text is built; the bare text
    // comes last.
    const std::vector<size_t> cycle{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0};
    for (size_t i = 0; i < marks.size(); ++i)
        EXPECT_EQ(marks[i], cycle[i % cycle.size()]) << "tick " << i + 1;
    notice.SetText("Logs");
    // A new text appears at once and without marks; they come back with the next tick.
    EXPECT_EQ(notice.GetDlgItemText(CWaitNoticeDlg::kTextId), "Logs");
    // The handle is copied first, because the object no longer holds it once the window is
    // destroyed.
    const HWND h = notice.m_hWnd;
    notice.DestroyWindow();
    EXPECT_FALSE(::IsWindow(h));
}

TEST_F(NoticeDialogsTest, EnterAndEscapeLeaveTheBusyDialogOpen) {
    CBusyDlg busy(&owner);
    ASSERT_TRUE(busy.Create(&owner));
    ASSERT_NE(busy.m_aniBusy.m_hWnd, nullptr);
    EXPECT_EQ(busy.m_aniBusy.GetDlgCtrlID(), CBusyDlg::kAnimationId);
    // The OK button exists but is hidden.
    EXPECT_FALSE(busy.GetDlgItem(IDOK)->GetStyle() & WS_VISIBLE);
    // Each key goes to the dialog and then to its Cancel button, since either may have the focus.
    // The window must be neither destroyed nor hidden by it; only Close, below, ends it.
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        testing_ui::PressKey(busy, key);
        testing_ui::PressKey(*busy.GetDlgItem(IDCANCEL), key);
        EXPECT_TRUE(::IsWindow(busy.m_hWnd));
        EXPECT_TRUE(busy.GetStyle() & WS_VISIBLE);
    }
    busy.Close();
    EXPECT_EQ(busy.m_hWnd, nullptr);
}

// A clip whose frames show one colour (the first pixel differs, being the transparent one).
void WriteClip(const std::filesystem::path& path, QRgb colour) {
    QImage frame(20, 10, QImage::Format_RGB32);
    frame.fill(colour);
    frame.setPixel(0, 0, qRgb(1, 2, 3));
    // Both frames are the same picture, so a test reads the same colour whichever frame is
    // showing.
    const std::vector<uint8_t> bytes = artwork::MakeAviClip({frame, frame}, 100);
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // when the function returns.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(NoticeDialogsTest, ANonZeroAnimationIdWinsOverTheFile) {
    testing_support::TempStation station;
    // The clip for number 7 is red and the named file is blue, so one pixel tells which of the two
    // is playing.
    WriteClip(station.Root() / "artwork" / "clips" / "7.avi", qRgb(255, 0, 0));
    WriteClip(station.Root() / "data" / "findcomp.avi", qRgb(0, 0, 255));
    testing_support::ScopedEnv art("DZ_ARTWORK", (station.Root() / "artwork").string());
    CBusyDlg busy(&owner);
    ASSERT_TRUE(busy.Create(&owner));
    CRect clip;
    busy.m_aniBusy.GetWindowRect(&clip);
    busy.ScreenToClient(&clip);
    // The middle of the clip stays clear of the corner pixel, which has another colour.
    const CPoint middle = clip.CenterPoint();
    // The path has a backslash and "Data" with a capital, while the file was written under "data";
    // the dialog has to find it all the same.
    busy.SetAnimationFile(station.Root().string() + "\\Data\\findcomp.avi");
    EXPECT_TRUE(busy.m_aniBusy.IsPlaying()) << "the clip plays on open";
    EXPECT_EQ(testing_ui::Grab(busy).pixel(middle.x, middle.y), qRgb(0, 0, 255));
    // The number takes over from the file that is playing. A file named after it takes over in
    // turn, so the missing clip below ends the playing and does not leave number 7 running.
    busy.SetAnimationId(7);
    EXPECT_EQ(testing_ui::Grab(busy).pixel(middle.x, middle.y), qRgb(255, 0, 0));
    busy.SetAnimationFile(station.Root().string() + "\\Data\\missing.avi");
    EXPECT_FALSE(busy.m_aniBusy.IsPlaying()) << "a missing clip leaves the control empty";
}

// The busy dialog has no title bar: what it stands for is written in its body at once, whatever
// its clip. A station without the clip the client names plays the artwork's clip of that name.
TEST_F(NoticeDialogsTest, TheBusyDialogSaysWhatItWaitsForAndFindsItsClip) {
    testing_support::TempStation station;
    // The clip is written only under the artwork's data folder; the station's own has none, so the
    // path given below leads to no file there.
    WriteClip(station.Root() / "artwork" / "data" / "findcomp.avi", qRgb(0, 200, 0));
    testing_support::ScopedEnv art("DZ_ARTWORK", (station.Root() / "artwork").string());
    CBusyDlg busy(&owner);
    ASSERT_TRUE(busy.Create(&owner));
    // A picture from before the caption is set, to compare with. Both pictures are converted to
    // one format because QImage also counts a different format as a difference.
    const QImage blank = testing_ui::Grab(busy).convertToFormat(QImage::Format_RGB32);
    busy.SetCaption("Initializing... please wait!");
    EXPECT_EQ(busy.GetWindowText(), "Initializing... please wait!");
    EXPECT_EQ(busy.GetDlgItemText(CBusyDlg::kTextId), "Initializing... please wait!");
    CRect line;
    busy.GetDlgItem(CBusyDlg::kTextId)->GetWindowRect(&line);
    // The rectangle comes in screen coordinates, while the grabbed picture starts at the dialog's
    // client corner.
    busy.ScreenToClient(&line);
    const QImage shown = testing_ui::Grab(busy).convertToFormat(QImage::Format_RGB32);
    const QRect strip(line.left, line.top, line.Width(), line.Height());
    EXPECT_NE(shown.copy(strip), blank.copy(strip)) << "the text is drawn";

    busy.SetAnimationFile(station.Root().string() + "\\Data\\findcomp.avi");
    EXPECT_TRUE(busy.m_aniBusy.IsPlaying()) << "the artwork's clip of that name";
    CRect clip;
    busy.m_aniBusy.GetWindowRect(&clip);
    busy.ScreenToClient(&clip);
    EXPECT_EQ(testing_ui::Grab(busy).pixel(clip.CenterPoint().x, clip.CenterPoint().y), qRgb(0, 200, 0));
    // The top of the screen is 0, so a clip whose bottom is not greater than the text's top does
    // not overlap it.
    EXPECT_LE(clip.bottom, line.top) << "the clip plays above the text";
}

TEST_F(NoticeDialogsTest, WarningTakesItsCaptionFromTheStringTable) {
    CWarningDlg warning(&owner);
    ASSERT_TRUE(warning.Create(&owner));
    warning.SetMessage("Disk almost full");
    EXPECT_EQ(warning.GetDlgItemText(CWarningDlg::kTextId), "Disk almost full");
    EXPECT_EQ(warning.GetWindowText(), "Warning");
    testing_ui::ClickControl(warning, IDOK);
    // The style can still be read because OK hides the window without destroying it, so it can be
    // shown again.
    EXPECT_FALSE(warning.GetStyle() & WS_VISIBLE) << "OK puts the warning away";
}

// The connection-failure window gives its words to Ctrl+C as every message box does, whichever of
// its parts has the keys.
TEST_F(NoticeDialogsTest, CtrlCCopiesTheWarningsWordsAsFromAMessageBox) {
    CWarningDlg warning(&owner);
    ASSERT_TRUE(warning.Create(&owner));
    warning.SetMessage("Nothing answered at 127.0.0.1:9 within 30 seconds.");
    warning.ShowWindow(SW_SHOW);
    // The copied layout is rule, caption, rule, message, rule, buttons, rule. Each button's label
    // is followed by three spaces, which gives "OK   ".
    const std::string rule = "---------------------------\n";
    const std::string expected = rule + "Warning\n" + rule +
                                 "Nothing answered at 127.0.0.1:9 within 30 seconds.\n" + rule + "OK   \n" +
                                 rule;
    // The dialog itself and its OK button stand for the two cases PreTranslateMessage accepts: the
    // key's window is the dialog, or its parent is.
    for (CWnd* keys : {static_cast<CWnd*>(&warning), warning.GetDlgItem(IDOK)}) {
        ASSERT_NE(keys, nullptr);
        // Cleared on each pass, so the words copied in the first cannot make the second succeed.
        QGuiApplication::clipboard()->clear();
        keys->SetFocus();
        testing_ui::PressKey(*keys, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), expected);
    }
    EXPECT_TRUE(warning.GetStyle() & WS_VISIBLE) << "copying leaves the window up";
}

TEST_F(NoticeDialogsTest, EmptyDialogHasNoControls) {
    CEmptyDlg empty(&owner);
    ASSERT_TRUE(empty.Create(&owner));
    EXPECT_TRUE(empty.GetChildren().empty());
    CRect r;
    empty.GetClientRect(&r);
    // Horizontal dialog units are quarters of the font's average character width: with a width of
    // 6 pixels, 186 * 6 / 4 = 279.
    EXPECT_EQ(r.Width(), 279); // 186 dialog units
}

} // namespace
