// Test support of the main window's timers, notifications and small commands: the skinned window
// with the calls it makes into objects of later issues recorded, and the message counts it gets.
#pragma once

#include "SkinWindowFixture.h"

#include "platform/base/Clock.h"
#include "platform/ui/TimerService.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/windows/WindowMessagePump.h"
#include "testing/LocalNow.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace skin_test {

// The test window is its own live calls object: what it overrides of CMainLiveCalls it records.
class HookedDlg : public TestSkinDlg, public CMainLiveCalls {
public:
    HookedDlg() : CMainLiveCalls(GetLiveView()) { UseLiveCalls(*this); }

    using CDizudeDlg::m_bCameraClickPending;
    using CDizudeDlg::m_bCheckUserExpiry;
    using CDizudeDlg::m_bClockFormatChanged;
    using CDizudeDlg::m_Emergency;
    using CDizudeDlg::m_nClockFormat;
    using CDizudeDlg::m_PtzPanel;
    using CDizudeDlg::OnVideoCellClick;
    // The sliders' state, read and set as the window's own.
    int& m_nSharpLevel = Sliders().m_nSharpLevel;
    CSize& m_sizePicture = Sliders().m_sizePicture;

    // Records the activation requests the window receives; the window's own handler still runs.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_ACTIVATE_PROGRAM)
            activations.push_back({static_cast<int>(wParam), static_cast<int>(lParam)});
        return TestSkinDlg::WindowProc(message, wParam, lParam);
    }

    // What the window asked of the objects it does not own.
    std::vector<std::pair<int, int>> activations;
    std::vector<std::pair<int, int>> pictureNamesAsked;
    std::string pictureName;
    std::vector<int> hiddenViewers;
    std::vector<std::pair<int, CRect>> shownAlone;
    std::vector<uint16_t> masksSet;
    uint16_t mosaicMask = 0;
    std::vector<int> currentScreenRequests;
    std::vector<std::string> helpOpened;
    AUTOLINK_RIGHTS rights;
    bool hasRights = false;
    std::string autoLoginUser;
    int expiryReason = 0;
    std::vector<int> pictureSources;
    int pictureSource = 0;
    int logViewers = 0;

protected:
    uint16_t MultiSiteGetMask() override { return mosaicMask; }
    void MultiSiteSetMask(uint16_t mask) override {
        mosaicMask = mask;
        masksSet.push_back(mask);
    }
    std::string MultiSitePictureName(int site, int slot) override {
        pictureNamesAsked.push_back({site, slot});
        return pictureName;
    }
    void ViewerShowOneCamera(int cell, const CRect& rc) override { shownAlone.push_back({cell, rc}); }
    void ViewerHide(int cell) override { hiddenViewers.push_back(cell); }
    void RequestCurrentScreenVideo(int division) override { currentScreenRequests.push_back(division); }
    bool GetAutoLinkRights(const std::string&, AUTOLINK_RIGHTS& out) override {
        out = rights;
        return hasRights;
    }
    std::string GetAutoLinkUserName(const std::string&) override { return autoLoginUser; }
    int UserExpiryReason(int, const std::string&) override { return expiryReason; }
    void OpenHelpFile(const std::string& path) override { helpOpened.push_back(path); }
    int SwitchPictureSource(bool, int value) override {
        pictureSources.push_back(value);
        const int previous = pictureSource;
        pictureSource = value;
        return previous;
    }
    void OpenLogViewer() override { ++logViewers; }
};

class MainWindowTest : public SkinWindowTest {
protected:
    void SetUp() override {
        SkinWindowTest::SetUp();
        // The program's waits turn the window loop, as the application installs it.
        InstallWindowMessagePump();
        WriteSkinFiles();
        g_nPlaybackCell = -1;
        g_bConnectDlgClosed = 1;
        contexts.Empty();
    }
    void TearDown() override {
        if (hooked && hooked->m_hWnd)
            hooked->DestroyWindow();
        hooked.reset();
        contexts.Empty();
        g_MosaicState.LeaveCurrentScreen();
        g_nPlaybackCell = -1;
        g_bSetupSheetOpen = 0;
        SetMessagePumpHook({});
        SkinWindowTest::TearDown();
    }

    void CreateHooked() {
        hooked = std::make_unique<HookedDlg>();
        ASSERT_TRUE(hooked->Create());
        hooked->ShowWindow(SW_SHOW);
        testing_ui::ProcessEvents();
    }
    // Slot 0 holds the fixture's store (and the session when one is connected).
    void OpenSlot0() { contexts.Put(0, session.get(), &store).SetTop(0).SetCurrentIndex(0); }
    QImage GrabHooked() { return testing_ui::Grab(*hooked).convertToFormat(QImage::Format_RGB32); }
    bool TimerSet(UINT_PTR id) const { return ui::TimerService::IsSet(hooked->m_hWnd, id); }
    bool Latched(int id) {
        CSkinButton* b = hooked->GetSkinButton(id);
        return b && b->IsLatched();
    }
    void Latch(int id, bool on) {
        CSkinButton* b = hooked->GetSkinButton(id);
        ASSERT_NE(b, nullptr);
        b->SetLatched(on);
    }
    // Puts the wall clock at a local time of the station (TZ is UTC in these tests).
    static void SetLocalNow(int year, int month, int day, int hour, int minute, int second) {
        testing_support::SetLocalNowUtc(year, month, day, hour, minute, second);
    }

    std::unique_ptr<HookedDlg> hooked;
};

} // namespace skin_test
