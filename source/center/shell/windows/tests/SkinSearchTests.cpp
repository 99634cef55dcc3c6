// The search layout: the recording's camera list, the search camera row by edition and model,
// "Audio Play Set" and "Full Screen" with and without a session, the audio output window that
// "Audio Play Set" calls up, and the sliding status panel.
#include "SkinWindowFixture.h"
#include "platform/audio/NullAudioSink.h"
#include "source/center/liveview/windows/ChannelSelectDlg.h"
#include "source/center/liveview/windows/WaveOut.h"
#include "source/center/liveview/windows/WaveOutOwner.h"

#include <vector>

namespace skin_test {
namespace {

constexpr int kSearchX = 61, kSearchY = 720, kPitch = 23, kSize = 18;

class SkinSearchTest : public SkinWindowTest {
protected:
    std::vector<int> ShownSearchCameras() {
        std::vector<int> shown;
        for (int n = 0; n < 16; ++n)
            if (Visible(IDC_SEARCH_CAMERA_FIRST + n))
                shown.push_back(n + 1);
        return shown;
    }
    // The place 3 pixels right of a button.
    static CRect After(const CRect& button) {
        CRect next = button;
        next.OffsetRect(kSize + 3, 0);
        return next;
    }
    static CRect SearchCamera(int number, CPoint shift = {}) {
        const int x = kSearchX + kPitch * (number - 1) + shift.x, y = kSearchY + shift.y;
        return CRect(x, y, x + kSize, y + kSize);
    }
};

TEST_F(SkinSearchTest, ARecordingShowsOnlyItsCameras) {
    WriteSkinFiles();
    CreateWindow();
    struct ListCase {
        const char* list;
        std::vector<int> shown;
        const char* firstCamera;
    };
    const ListCase cases[] = {
        {":3", {4}, "3"},       {":1:2", {2, 3}, ""},  {":20", {}, "20"},
        {":-1", {}, "-1"}, // a negative number has no button either
        {":0:15", {1, 16}, ""}, {":-3:16:7", {8}, ""}, {":x", {1}, "x"}, // not a number: camera 0
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.list);
        g_MosaicState.SetFirstSearchCamera("left over");
        g_nSearchLayoutCount = 5;
        dlg->m_strRecordCameras = c.list;
        dlg->ShowSearchLayout(TRUE);
        EXPECT_EQ(ShownSearchCameras(), c.shown);
        for (int number : c.shown)
            EXPECT_EQ(Place(IDC_SEARCH_CAMERA_FIRST + number - 1), SearchCamera(number));
        EXPECT_FALSE(Visible(IDC_ALL_SEARCH_CAMERAS));
        EXPECT_FALSE(Visible(IDC_SEARCH_CAMERA_FIRST - 1)) << "the control before the row (C4) stays hidden";
        EXPECT_EQ(g_MosaicState.FirstSearchCamera(), c.firstCamera);
        EXPECT_EQ(g_nSearchLayoutCount, 0);
    }
    // Without a recording every camera the site can have shows, and "AllS" after them.
    dlg->m_strRecordCameras.clear();
    dlg->ShowSearchLayout(TRUE);
    EXPECT_EQ(ShownSearchCameras().size(), 16u);
    EXPECT_TRUE(Visible(IDC_ALL_SEARCH_CAMERAS));
}

TEST_F(SkinSearchTest, TheSearchCameraRowFollowsEditionAndModel) {
    WriteSkinFiles();
    CreateWindow();
    const CPoint shift(117, -25);
    struct RowCase {
        bool lite;
        int model;
        std::vector<int> shown;
        int shiftedUpTo; // cameras 1 to this number are moved by the four-camera shift
        CRect all;
    };
    const std::vector<int> all16 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const RowCase cases[] = {
        {false, 1004, {1, 2, 3, 4}, 4, After(SearchCamera(4, shift))},
        {false, 4000, {1, 2, 3, 4}, 4, After(SearchCamera(4, shift))},
        {true, 1004, {1, 2, 3, 4, 5, 6}, 4, After(SearchCamera(6, shift))},
        // The lite edition compares the model for equality: 1006 hides 7 to 10 only.
        {true, 1006, {1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16}, 0, After(SearchCamera(16))},
        {true, 1010, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0, SearchCamera(11)},
        {true, 1008, all16, 0, After(SearchCamera(16))},
        {false, 1006, all16, 0, After(SearchCamera(16))},
        {false, 1016, all16, 0, After(SearchCamera(16))},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.lite ? "lite" : "full") << " model " << c.model);
        SetFlag("CLiteType", c.lite ? 1 : 0);
        store.m_nSiteModel = c.model;
        dlg->ShowSearchLayout(TRUE);
        EXPECT_EQ(ShownSearchCameras(), c.shown);
        for (int n : c.shown)
            EXPECT_EQ(Place(IDC_SEARCH_CAMERA_FIRST + n - 1),
                      SearchCamera(n, n <= c.shiftedUpTo ? shift : CPoint()))
                << n;
        EXPECT_EQ(Place(IDC_ALL_SEARCH_CAMERAS), c.all);
        EXPECT_TRUE(Visible(IDC_ALL_SEARCH_CAMERAS));
    }
    // Back in the live layout the search row goes.
    dlg->ShowSearchLayout(FALSE);
    EXPECT_TRUE(ShownSearchCameras().empty());
    EXPECT_FALSE(Visible(IDC_ALL_SEARCH_CAMERAS));
}

TEST_F(SkinSearchTest, AudioPlaySetAndFullScreenWithAndWithoutASession) {
    WriteSkinFiles();
    CreateWindow();

    // Local playback: "Audio Play Set" with its face, "Full Screen" at its search place.
    dlg->ShowSearchLayout(TRUE);
    EXPECT_TRUE(dlg->IsSearchPanelShown());
    EXPECT_EQ(g_bSearchLayout, 1);
    EXPECT_TRUE(Visible(IDC_AUDIO_PLAY_SET));
    EXPECT_EQ(Place(IDC_AUDIO_PLAY_SET), CRect(55, 657, 55 + 18, 657 + 18));
    EXPECT_EQ(At(Grab(), 56, 658), Rgb(ButtonPixel(789 + 1, 1 + 1)));
    EXPECT_TRUE(Visible(IDC_FULL_SCREEN));
    EXPECT_EQ(Place(IDC_FULL_SCREEN), CRect(93, 657, 93 + 35, 657 + 36));
    EXPECT_FALSE(Visible(IDC_SEARCH_SITE_UP));
    EXPECT_EQ(Place(IDC_SEARCH_SITE_UP), CRect(60, 14, 60 + 29, 14 + 21));
    EXPECT_EQ(Place(IDC_MAIN_CLOSE), CRect(950, 702, 950 + 58, 702 + 58));
    EXPECT_FALSE(Visible(IDC_SEARCH));
    EXPECT_TRUE(Visible(IDC_PLAY_FIRST));
    EXPECT_TRUE(Visible(IDC_SLIDE_OPEN));
    EXPECT_EQ(Place(IDC_SLIDE_OPEN), CRect(839, 230, 839 + 28, 230 + 28));
    EXPECT_EQ(dlg->m_listSites.GetBkColor(), RGB(83, 88, 94));
    EXPECT_EQ(dlg->m_listSites.GetTextBkColor(), RGB(83, 88, 94));
    EXPECT_EQ(dlg->m_listSites.GetTextColor(), RGB(255, 255, 200));

    // A site's playback: no audio settings, the site buttons; full screen stays at its search
    // place, with the search panel too, clear of the search camera row.
    ConnectSession();
    dlg->ShowSearchLayout(TRUE);
    EXPECT_FALSE(Visible(IDC_AUDIO_PLAY_SET));
    EXPECT_EQ(Place(IDC_FULL_SCREEN), CRect(93, 657, 93 + 35, 657 + 36));
    EXPECT_TRUE(Visible(IDC_SEARCH_SITE_UP));
    EXPECT_EQ(Place(IDC_SEARCH_SITE_UP), CRect(60, 19, 60 + 29, 19 + 21));
    EXPECT_EQ(Place(IDC_SEARCH_SITE_DOWN), CRect(60, 40, 60 + 29, 40 + 21));
    CWnd panel;
    dlg->m_pSearchPanel = &panel;
    dlg->ShowSearchLayout(TRUE);
    EXPECT_TRUE(Visible(IDC_FULL_SCREEN));
    EXPECT_EQ(Place(IDC_FULL_SCREEN), CRect(93, 657, 93 + 35, 657 + 36));
    for (int n = 0; n < 16; ++n) {
        CRect both;
        EXPECT_FALSE(Visible(IDC_SEARCH_CAMERA_FIRST + n) &&
                     both.IntersectRect(Place(IDC_FULL_SCREEN), Place(IDC_SEARCH_CAMERA_FIRST + n)))
            << "search camera " << n + 1;
    }

    // Leaving the search layout brings the live one back.
    dlg->m_pSearchPanel = nullptr;
    dlg->ShowSearchLayout(FALSE);
    EXPECT_FALSE(dlg->IsSearchPanelShown());
    EXPECT_EQ(g_bSearchLayout, 0);
    EXPECT_FALSE(Visible(IDC_AUDIO_PLAY_SET));
    EXPECT_FALSE(Visible(IDC_FULL_SCREEN));
    EXPECT_FALSE(Visible(IDC_PLAY_FIRST));
    EXPECT_TRUE(Visible(IDC_SEARCH));
    EXPECT_EQ(Place(IDC_MAIN_CLOSE), CRect(931, 676, 931 + 83, 676 + 84));
}

// "Audio Play Set" calls up the audio output window that the Search command made: topmost, at
// 592, 23 and 208 x 288, with its controls drawn inside; without that window it does nothing.
TEST_F(SkinSearchTest, AudioPlaySetCallsUpTheAudioOutputWindow) {
    WriteSkinFiles();
    CreateWindow();
    dlg->ShowSearchLayout(TRUE);
    ASSERT_TRUE(Visible(IDC_AUDIO_PLAY_SET));
    const CRect mainPlace = [&] {
        CRect rc;
        dlg->GetWindowRect(&rc);
        return rc;
    }();

    // No audio output window yet: the press changes nothing.
    ASSERT_TRUE(testing_ui::ClickControl(*dlg, IDC_AUDIO_PLAY_SET));
    testing_ui::ProcessEvents();
    EXPECT_EQ(dlg->commands[IDC_AUDIO_PLAY_SET], 1);
    EXPECT_EQ(dlg->m_pAudioOut, nullptr);
    CRect after;
    dlg->GetWindowRect(&after);
    EXPECT_EQ(after, mainPlace);

    liveview::CWaveOut::Options options;
    options.sink = std::make_unique<plat::audio::NullAudioSink>();
    options.serviceThread = false;
    dlg->m_pAudioOut = std::make_unique<liveview::CWaveOut>(nullptr, nullptr, std::move(options));
    testing_ui::ProcessEvents();
    liveview::CWaveOut& audio = *dlg->m_pAudioOut;
    ASSERT_FALSE(audio.IsWindowVisible()) << "out of sight until called up";

    ASSERT_TRUE(testing_ui::ClickControl(*dlg, IDC_AUDIO_PLAY_SET));
    testing_ui::ProcessEvents();
    EXPECT_TRUE(audio.IsWindowVisible());
    EXPECT_NE(audio.GetExStyle() & WS_EX_TOPMOST, 0u);
    // The window layer places a top-level window's client area; the window manager's frame, if
    // any, goes around it.
    const CRect expected(592, 23, 592 + 208, 23 + 288);
    auto placeOnScreen = [&] {
        CRect rc;
        audio.GetClientRect(&rc);
        audio.ClientToScreen(&rc);
        return rc;
    };
    EXPECT_EQ(placeOnScreen(), expected);

    // Every control it shows lies whole inside it, and its picture shows each one drawn: pixels
    // other than the window's plain ground inside each control's place.
    CRect client;
    audio.GetClientRect(&client);
    const QImage window = testing_ui::Grab(audio).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(window.size(), QSize(client.Width(), client.Height()));
    const QRgb ground = At(window, client.right - 2, client.bottom - 2);
    using liveview::CWaveOut;
    std::vector<CWnd*> shown;
    for (int id :
         {CWaveOut::IDC_PLAY_GROUP, CWaveOut::IDC_ENABLE, CWaveOut::IDC_VOLUME_GROUP, CWaveOut::IDC_VOLUME,
          CWaveOut::IDC_HIGH, CWaveOut::IDC_LOW, CWaveOut::IDC_OK, CWaveOut::IDC_CANCEL})
        shown.push_back(audio.GetDlgItem(id));
    CChannelSelectDlg* popup = audio.GetChannelPopup();
    ASSERT_NE(popup, nullptr);
    shown.push_back(popup);
    for (int n = 0; n < CChannelSelectDlg::kChannels; ++n)
        shown.push_back(popup->GetDlgItem(CChannelSelectDlg::IDC_CHANNEL_FIRST + n));
    for (CWnd* control : shown) {
        ASSERT_NE(control, nullptr);
        SCOPED_TRACE(control->GetDlgCtrlID());
        EXPECT_TRUE(control->IsWindowVisible());
        CRect rc;
        control->GetWindowRect(&rc);
        audio.ScreenToClient(&rc);
        CRect inside;
        inside.IntersectRect(rc, client);
        EXPECT_EQ(inside, rc) << "cut off by the window's size";
        int drawn = 0;
        for (int y = inside.top; y < inside.bottom; ++y)
            for (int x = inside.left; x < inside.right; ++x)
                drawn += At(window, x, y) != ground;
        EXPECT_GT(drawn, 0);
    }

    // A second press keeps it where it is.
    ASSERT_TRUE(testing_ui::ClickControl(*dlg, IDC_AUDIO_PLAY_SET));
    testing_ui::ProcessEvents();
    EXPECT_EQ(placeOnScreen(), expected);
    EXPECT_TRUE(audio.IsWindowVisible());
}

TEST_F(SkinSearchTest, TheStatusPanelOpensInTwoTicksWithItsDayCellsInPlace) {
    WriteSkinFiles();
    CreateWindow();
    dlg->ShowSearchLayout(TRUE);
    const std::span<const int> days = CalendarCellIds();
    ASSERT_EQ(days.size(), 42u);
    for (int id : days)
        EXPECT_FALSE(Visible(id));

    ASSERT_TRUE(testing_ui::ClickControl(*dlg, IDC_SLIDE_OPEN));
    EXPECT_FALSE(Visible(IDC_SLIDE_OPEN));
    EXPECT_FALSE(Control(IDC_SLIDE_OPEN).IsWindowEnabled());
    testing_ui::AdvanceTime(20);
    EXPECT_FALSE(dlg->m_bPanelOpen);
    EXPECT_FALSE(Visible(days[0])) << "still sliding";
    testing_ui::AdvanceTime(20);
    EXPECT_TRUE(dlg->m_bPanelOpen);
    EXPECT_TRUE(dlg->m_bPanelShown);
    for (size_t k = 0; k < days.size(); ++k) {
        const int x = 784 + 19 * static_cast<int>(k % 7), y = 311 + 16 * static_cast<int>(k / 7);
        EXPECT_TRUE(Visible(days[k])) << k;
        EXPECT_EQ(Place(days[k]), CRect(x, y, x + 19, y + 16)) << k;
    }
    // The year, month, hour and minute spinners show; the day's do not.
    const int shownSpinners[] = {0, 1, 2, 3, 6, 7, 8, 9};
    for (int n : shownSpinners)
        EXPECT_TRUE(Visible(IDC_DATE_SPINNER_FIRST + n)) << n;
    EXPECT_EQ(Place(IDC_DATE_SPINNER_FIRST + 1), CRect(895, 255, 895 + 13, 255 + 13));
    EXPECT_EQ(Place(IDC_DATE_SPINNER_FIRST + 9), CRect(895, 479, 895 + 13, 479 + 13));
    EXPECT_FALSE(Visible(IDC_DATE_SPINNER_FIRST + 4));
    EXPECT_FALSE(Visible(IDC_DATE_SPINNER_FIRST + 5));
    EXPECT_TRUE(Visible(IDC_SLIDE_CLOSE));
    EXPECT_EQ(Place(IDC_SLIDE_CLOSE), CRect(839, 532, 839 + 28, 532 + 28));
    testing_ui::AdvanceTime(100);
    EXPECT_EQ(dlg->m_nPanelSlide, 302) << "the timer has stopped";

    // "SBarU": the controls and the play time go at once, the panel in two ticks.
    ASSERT_TRUE(testing_ui::ClickControl(*dlg, IDC_SLIDE_CLOSE));
    EXPECT_FALSE(Visible(days[0]));
    EXPECT_FALSE(dlg->m_bPanelShown);
    EXPECT_TRUE(dlg->m_bPanelOpen);
    testing_ui::AdvanceTime(40);
    EXPECT_EQ(dlg->m_nPanelSlide, 0);
    EXPECT_FALSE(dlg->m_bPanelOpen);
    EXPECT_TRUE(Visible(IDC_SLIDE_OPEN));
    EXPECT_TRUE(Control(IDC_SLIDE_OPEN).IsWindowEnabled());
    EXPECT_FALSE(Visible(IDC_SLIDE_CLOSE));
}

} // namespace
} // namespace skin_test
