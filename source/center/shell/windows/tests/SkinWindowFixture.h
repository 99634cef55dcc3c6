// Test support of the skinned main window: a fresh station with the three skin pictures in its
// image folder (two plain backgrounds and a button bitmap whose every pixel tells its own place),
// the default skin record, a site store the test fills, and the window made modeless on it. A
// session can be connected to a fake site on 127.0.0.1 for the layouts that need a connected site.
#pragma once

#include "libs/filetransfer/lanmere/TransferClientInfo.h"
#include "platform/base/FileWrite.h"
#include "platform/base/LocalMessage.h"
#include "platform/base/Settings.h"
#include "platform/ui/Wnd.h"
#include "source/center/common/LanguageName.h"
#include "source/center/common/StationFlags.h"
#include "source/center/common/windows/WindowMessagePump.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/session/ReceiveProgress.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/session/tests/ScopedSiteContexts.h"
#include "source/center/shell/windows/DizudeSkinDlg.h"
#include "source/center/shell/windows/MainSiteLoss.h"
#include "testing/ProgramState.h"
#include "testing/TempStation.h"
#include "testing/fakesite/FakeSite.h"
#include "testing/liveview/ScopedMosaicState.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace skin_test {

// The receive state every link of every session shares: a frame a test left half read (the
// progress tests set it themselves) would keep later tests' Close and Connect from acting.
inline const bool kReceiveProgressResetBetweenTests =
    testing_support::ResetBetweenTests([] { CReceiveProgress::EndFrame(); });

// The button bitmap: red and green the low bytes of x and y, blue their high nibbles.
inline constexpr int kButtonsWidth = 1200;
inline constexpr int kButtonsHeight = 1120;
inline QRgb ButtonPixel(int x, int y) {
    return qRgb(x & 0xFF, y & 0xFF, ((x >> 8) & 0x0F) | (((y >> 8) & 0x0F) << 4));
}
inline const QRgb kLiveBackground = qRgb(20, 40, 200);
inline const QRgb kSearchBackground = qRgb(200, 30, 240);

// This station's backup server as the Save command finds it: listening under its title, its
// password in the transfer client's file. It listens while the returned listener lives.
inline std::unique_ptr<plat::LocalMessageListener> RunStationBackupServer(const std::string& password) {
    auto server = std::make_unique<plat::LocalMessageListener>("V-Dizude Backup Server");
    if (!server->Open())
        return nullptr;
    tagCFG_CLIENT_INFO info{};
    std::memcpy(info.szPassword, password.data(), std::min(password.size(), sizeof info.szPassword));
    std::filesystem::create_directories(lanmere::TransferClientInfoPath().parent_path());
    if (!plat::ReplaceFileContents(lanmere::TransferClientInfoPath(),
                                   std::string_view(reinterpret_cast<const char*>(&info), sizeof info), 0600))
        return nullptr;
    return server;
}

// The window with its state open to the tests; it counts the commands its buttons send.
class TestSkinDlg : public CDizudeSkinDlg {
public:
    // connectCalls: what connects a site in place of the window's own procedures.
    explicit TestSkinDlg(CMainConnectCalls* connectCalls = nullptr) : CDizudeSkinDlg(connectCalls) {}
    using CDizudeDlg::m_bModemLineConnected;
    using CDizudeDlg::m_bPanelOpen;
    using CDizudeDlg::m_bPanelShown;
    using CDizudeDlg::m_bPtzPanel;
    using CDizudeDlg::m_bRunFromCd;
    using CDizudeDlg::m_ClientConfig;
    using CDizudeDlg::m_listSites;
    using CDizudeDlg::m_nModemLinkMode;
    using CDizudeDlg::m_nPanelSlide;
    using CDizudeDlg::m_pAudioOut;
    using CDizudeDlg::m_pAuxCommandWnd;
    using CDizudeDlg::m_pSearchPanel;
    using CDizudeDlg::m_pSkinButtons;
    using CDizudeDlg::m_pSkinMain;
    using CDizudeDlg::m_pSkinSearch;
    using CDizudeDlg::m_strRecordCameras;
    using CDizudeDlg::m_szPtzCamera;
    using CDizudeDlg::RedrawPanels;
    // The start, the Close command and the session's calls.
    using CDizudeDlg::m_bSearchLayout;
    using CDizudeDlg::m_bStartWithPassword;
    using CDizudeDlg::m_nOutputState;
    using CDizudeDlg::m_nSiteSortOrder;
    using CDizudeDlg::m_PtzPanel;

    std::map<int, int> commands;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        ++commands[LOWORD(wParam)];
        return CDizudeSkinDlg::OnCommand(wParam, lParam);
    }
};

class SkinWindowTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The program's waits turn the window loop (and the manual clock), as the application
        // installs it.
        InstallWindowMessagePump();
        g_strLanguage = "English";
        contexts.SetLanMode(false);
        g_bCommandLineConnect = 0;
        g_strImageDir = (station.Root() / "image").string();
        skin = std::make_unique<CSkinInfoDefault>();
        g_pSkinInfo = skin.get();
        store.m_pSiteInfo = std::make_unique<CSiteInfo>();
        std::memset(store.m_pSiteInfo.get(), 0, sizeof(CSiteInfo));
        contexts.SetCurrentStore(&store).SetCurrentSession(nullptr);
        // The local account that the start's login leaves behind: no start password.
        station.WriteFile("data/A.dat", "account\nFALSE\n0\n");
    }
    void TearDown() override {
        if (dlg && dlg->m_hWnd)
            dlg->DestroyWindow();
        dlg.reset();
        CloseSession();
        site.Stop();
        contexts.Restore();
        g_pSkinInfo = nullptr;
        UiTest::TearDown();
    }

    // The three pictures of the image folder.
    void WriteSkinFiles() {
        QImage buttons(kButtonsWidth, kButtonsHeight, QImage::Format_RGB888);
        for (int y = 0; y < kButtonsHeight; ++y)
            for (int x = 0; x < kButtonsWidth; ++x)
                buttons.setPixel(x, y, ButtonPixel(x, y));
        WritePicture("RX9Btns.Bmp", buttons);
        WritePicture("RX9Main.Bmp", Plain(kLiveBackground));
        WritePicture("RX9MainS.Bmp", Plain(kSearchBackground));
    }
    static QImage Plain(QRgb color) {
        QImage picture(CDizudeDlg::kMainWidth, CDizudeDlg::kMainHeight, QImage::Format_RGB888);
        picture.fill(color);
        return picture;
    }
    void WritePicture(const char* name, const QImage& picture) {
        std::filesystem::create_directories(station.Root() / "image");
        ASSERT_TRUE(picture.save(QString::fromStdString((station.Root() / "image" / name).string()), "BMP"));
    }

    // Station flags and the saved connection type.
    static void SetFlag(const char* name, uint32_t value) {
        plat::Settings::SetDword(plat::Hive::LocalMachine, kStationFlagsKey, name, value);
    }
    void SetLanConnection() {
        const int32_t lan = 3;
        station.WriteFile("Data/ModemA.cfg", std::string(reinterpret_cast<const char*>(&lan), sizeof lan));
        contexts.SetLanMode(true);
    }

    // Closing joins the session's threads: off the window thread, as the program does. After it no
    // session thread calls the main window any more.
    void CloseSession() {
        if (!session)
            return;
        testing_ui::RunOffUiThread([&] {
            session->CloseConnect();
            session.reset();
        });
    }
    // A session connected to the fake site, as the current session.
    void ConnectSession(const char* name = "SiteA") {
        ASSERT_TRUE(site.Start());
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                  std::to_string(site.ControlPort()));
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                                  std::to_string(site.VideoPort()));
        session = std::make_unique<CServiceManager>();
        // The connect waits on sockets: a worker makes it, as the client's connect procedure does.
        ASSERT_EQ(testing_ui::OffUiThread([&] { return session->Connect("127.0.0.1", name); }), 0);
        ASSERT_TRUE(session->IsConnected());
        contexts.SetCurrentSession(session.get());
    }

    void CreateWindow() {
        dlg = std::make_unique<TestSkinDlg>();
        ASSERT_TRUE(dlg->Create());
        dlg->ShowWindow(SW_SHOW);
        testing_ui::ProcessEvents();
    }

    // --- what a control shows ---
    CWnd& Control(int id) {
        CWnd* w = dlg->GetDlgItem(id);
        EXPECT_NE(w, nullptr) << "control " << id;
        return *w;
    }
    bool Visible(int id) { return (Control(id).GetStyle() & WS_VISIBLE) != 0; }
    CRect Place(int id) {
        CRect rc;
        Control(id).GetWindowRect(&rc);
        dlg->ScreenToClient(&rc);
        return rc;
    }
    QImage Grab() { return testing_ui::Grab(*dlg).convertToFormat(QImage::Format_RGB32); }
    static QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }
    static QRgb Rgb(QRgb color) { return color & 0xFFFFFF; }
    // The part of the button bitmap at (x, y) of that size, as a face shows it.
    static QImage ButtonCells(int x, int y, int cx, int cy) {
        QImage cells(cx, cy, QImage::Format_RGB32);
        for (int j = 0; j < cy; ++j)
            for (int i = 0; i < cx; ++i)
                cells.setPixel(i, j, ButtonPixel(x + i, y + j));
        return cells;
    }

    testing_support::TempStation station;
    std::unique_ptr<CSkinInfoDefault> skin;
    CSiteSetupStore store;
    fakesite::FakeSite site;
    std::unique_ptr<CServiceManager> session;
    std::unique_ptr<TestSkinDlg> dlg;
    // The site stack as the test sets it; given back in TearDown.
    session_test::ScopedSiteContexts contexts;
};

} // namespace skin_test
