// The PTZ panel of the real main window, headless, against the fake site: the request bodies the
// site receives for each control, the hold rule, the site's PTZ notices, the dome input and the
// pattern presets.
#include "MainWindowHandlersFixture.h"

#include "source/center/common/AppUtil.h"
#include "source/center/common/DomeInput.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/tools/ptz/PtzUserPriority.h"
#include "source/center/tools/ptz/windows/DizudePtzLink.h"
#include "source/center/tools/ptz/windows/MainPtzButtons.h"
#include "source/center/tools/ptz/windows/PtzAuxCommandDlg.h"

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

namespace skin_test {
namespace {

class PtzDlg : public HookedDlg {
public:
    using CDizudeDlg::ClosePtzPanel;
    using CDizudeDlg::m_pAuxCommandWnd;
    using CDizudeDlg::m_pPtzLink;
    using CDizudeDlg::m_pPtzState;
    using CDizudeDlg::m_pWarningDlg;
    using CDizudeDlg::OpenPtzPanel;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        const LRESULT r = HookedDlg::WindowProc(message, wParam, lParam);
        if (message == mainwnd::WM_MAIN_SESSION_STATE || message == WM_SITE_FILE_NOTICE) {
            std::lock_guard lock(m_lock);
            ++handled[message];
            m_changed.notify_all();
        }
        return r;
    }
    // Waits (bounded, the window's loop turning) until message has been handled count times.
    bool WaitHandled(UINT message, int count) {
        bool reached = false;
        testing_ui::RunOffUiThread([&] {
            std::unique_lock lock(m_lock);
            reached =
                m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return handled[message] >= count; });
        });
        return reached;
    }
    std::map<UINT, int> handled;

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
};

template <typename T> T Field(const std::vector<uint8_t>& bytes, size_t offset) {
    T v{};
    if (offset + sizeof v <= bytes.size())
        std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

std::vector<uint8_t> U32(uint32_t value, const std::string& tail = {}) {
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &value, 4);
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

constexpr int kCamera = 3; // the PTZ camera of these tests (index 2)
constexpr uint32_t kFrameWaitMs = 5000;

class MainWindowPtzTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        SetLanConnection();
        ConnectSession();
        ASSERT_TRUE(
            testing_ui::OffUiThread([&] { return session->Login("SiteA", fakesite::kSitePassword); }));
        std::memset(store.m_pSiteInfo.get(), 0, sizeof(CSiteInfo));
        std::strcpy(store.m_pSiteInfo->szSiteID, "SITEA");
        store.m_abHwSetup[kCamera - 1] = 0x11; // in use, a PTZ camera
        OpenSlot0();
        ptz = std::make_unique<PtzDlg>();
        ASSERT_TRUE(ptz->Create());
        ptz->ShowWindow(SW_SHOW);
        testing_ui::ProcessEvents();
        // The session reaches this window for the priority and its notices.
        contexts.SetMainWindow(ptz.get());
    }
    void TearDown() override {
        if (ptz && ptz->m_hWnd)
            ptz->DestroyWindow();
        // The session's threads call the window they were given until the session has closed, so
        // the window is taken from them only after that.
        contexts.Empty();
        CloseSession();
        contexts.SetMainWindow(nullptr);
        ptz.reset();
        plat::Settings::DeleteValue(plat::Hive::LocalMachine, kStationFlagsKey, "COemType");
        MainWindowTest::TearDown();
    }

    std::string SiteFolder() { return session->GetSiteFolder(); }
    void WriteSiteFile(const std::string& name, const std::string& bytes) {
        const auto path = LocalFilePath(SiteFolder() + name);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    void OpenPanel(int camera = kCamera) {
        ptz->OpenPtzPanel(camera - 1, false);
        testing_ui::ProcessEvents();
    }
    // A button as a person presses (latched) or releases it.
    void Press(int id, bool down) {
        CSkinButton* b = ptz->GetSkinButton(id);
        ASSERT_NE(b, nullptr) << id;
        // The keypad's skin (another variant's) makes its keys and the number buttons latch.
        if (b->GetKind() < SKIN_BUTTON_LATCH)
            b->SetKind(SKIN_BUTTON_LATCH, 0);
        b->SetLatched(down);
        ptz->SendMessage(WM_COMMAND, static_cast<WPARAM>(id), 0);
    }
    // A request after the ones under test: everything sent before it has arrived once it has.
    void Marker() {
        testing_ui::RunOffUiThread([&] { session->RequestOutputState(); });
        Expect(SVC_PTZ_OUTPUT_STATE_REQ);
    }
    bool Latched(int id) {
        CSkinButton* b = ptz->GetSkinButton(id);
        return b && b->IsLatched();
    }
    fakesite::ReceivedFrame Expect(int32_t code) {
        fakesite::ReceivedFrame frame;
        EXPECT_TRUE(site.WaitForFrame(code, kFrameWaitMs, &frame)) << "code " << code;
        return frame;
    }
    // Every 600 the site has received, as {camera, command, value}.
    std::vector<std::array<int, 3>> Moves() {
        std::vector<std::array<int, 3>> moves;
        for (const auto& f : site.Received())
            if (f.code == SVC_PTZ_MOVE)
                moves.push_back(std::array<int, 3>{Field<uint16_t>(f.binary, 2),
                                                   int(Field<uint32_t>(f.binary, 4)),
                                                   Field<uint16_t>(f.binary, 0)});
        return moves;
    }
    // The site reports the AUX outputs of the panel's camera, which wakes the AUX buttons.
    void ReportAux(const std::string& flags) {
        const int before = ptz->handled[mainwnd::WM_MAIN_SESSION_STATE];
        site.SendToAll(SVC_PTZ_AUX_STATE, {}, U32(kCamera, flags));
        ASSERT_TRUE(ptz->WaitHandled(mainwnd::WM_MAIN_SESSION_STATE, before + 1));
    }

    std::unique_ptr<PtzDlg> ptz;
};

TEST_F(MainWindowPtzTest, RequestBodiesAsTheSiteReceivesThem) {
    std::filesystem::create_directories(LocalFilePath(SiteFolder()));
    CPtzUserPriorityArray users = {CreateDefaultPtzUserPriority()};
    users[0]->SetUserName("op");
    users[0]->SetPriority(44);
    ASSERT_TRUE(SavePtzUserPriorities(SiteFolder(), users));
    ClearPtzUserPriorities(users);
    // C4 of the camera opens the AUX list.
    tagPTZ_SPEC spec[16] = {};
    for (auto& r : spec) {
        r.bPanTilt = r.bAux = r.bAux1 = r.bAux2 = r.bAux3 = r.bAux4 = r.bZoom = r.bPresets = 1;
        r.nAux1Kind = r.nAux2Kind = r.nAux3Kind = r.nAux4Kind = 1003;
        std::strcpy(r.szAux4Caption, "AUX");
    }
    WriteSiteFile("PtzSpec.dat", std::string(reinterpret_cast<const char*>(spec), sizeof spec));
    ptz->AutoLink().SetUserName("OP");

    for (const uint32_t variant : {0u, 202u}) {
        SCOPED_TRACE(variant);
        SetFlag("COemType", variant);
        const size_t priority = variant == 202 ? 0 : 4;
        site.ClearReceived();

        OpenPanel(); // 604 then 618 for the camera
        auto select = Expect(SVC_PTZ_AUX_STATE_REQ);
        EXPECT_EQ(select.binary, U32(kCamera));
        EXPECT_EQ(Expect(SVC_PTZ_CAMERA_SELECT).binary, U32(kCamera));
        const auto received = site.Received();
        ASSERT_GE(received.size(), 2u);
        EXPECT_EQ(received[0].code, SVC_PTZ_AUX_STATE_REQ) << "604 goes first";

        Press(IDC_PTZ_FIRST, true); // Up: 600
        auto move = Expect(SVC_PTZ_MOVE);
        ASSERT_EQ(move.binary.size(), 8 + priority);
        EXPECT_EQ(Field<uint16_t>(move.binary, 0), 0);
        EXPECT_EQ(Field<uint16_t>(move.binary, 2), kCamera);
        EXPECT_EQ(Field<uint32_t>(move.binary, 4), 20u);
        if (priority) {
            EXPECT_EQ(Field<uint32_t>(move.binary, 8), 44u)
                << "the logged-in user's priority, name case ignored";
        }
        Press(IDC_PTZ_FIRST, false);

        // The keypad's "Presset": 657.
        ptz->m_pPtzState->SetPresetMode(PTZ_PRESET_MODE_NUMBER);
        Press(IDC_KEYPAD_DISPLAY, true);
        Press(IDC_PRESET_FIRST + 4, true); // "5"
        Press(IDC_PRESET_MODE, true);
        auto preset = Expect(SVC_PTZ_PRESET);
        ASSERT_EQ(preset.binary.size(), 10 + priority);
        EXPECT_EQ(Field<uint32_t>(preset.binary, 0), 10005u);
        EXPECT_EQ(Field<uint16_t>(preset.binary, 4), kCamera);
        EXPECT_EQ(Field<uint32_t>(preset.binary, 6), 15u);
        Press(IDC_KEYPAD_DISPLAY, false);
        Press(IDC_PRESET_MODE, false);
        ptz->m_pPtzState->SetPresetMode(312);

        // C3 after the site's AUX report: 1602, then 600 with code 9.
        ReportAux("0000");
        site.ClearReceived();
        Press(IDC_AUX_FIRST + 2, true);
        auto aux = Expect(SVC_PTZ_AUX_SEND);
        ASSERT_EQ(aux.binary.size(), 48 + priority);
        EXPECT_EQ(Field<uint32_t>(aux.binary, 0), uint32_t(kCamera - 1));
        EXPECT_STREQ(reinterpret_cast<const char*>(aux.binary.data() + 4), "COMMAND_EX");
        EXPECT_EQ(Field<uint32_t>(aux.binary, 44), 3u);
        move = Expect(SVC_PTZ_MOVE);
        EXPECT_EQ(Field<uint32_t>(move.binary, 4), 9u);
        EXPECT_EQ(Field<uint16_t>(move.binary, 0), 4) << "C3's bit";
        Press(IDC_AUX_FIRST + 2, false);

        // C4 captioned "AUX": the window is made and the list asked for (1600).
        Press(IDC_AUX_FIRST + 3, true);
        EXPECT_EQ(Expect(SVC_PTZ_AUX_LIST_REQ).binary, U32(kCamera - 1));
        EXPECT_NE(ptz->m_pAuxCommandWnd, nullptr);

        // The unlocked-commands record: 430.
        const int32_t record[3] = {5, 100, kCamera};
        ptz->m_pPtzLink->SendPtzAuxRecord(record, sizeof record);
        auto unlocked = Expect(SVC_PTZ_AUX_COMMAND);
        ASSERT_EQ(unlocked.binary.size(), 12 + priority);
        EXPECT_EQ(std::memcmp(unlocked.binary.data(), record, 12), 0);

        // The pattern button: 431, never a priority, bytes 9-39 zero.
        ptz->PtzButtons().FillPatternPresets();
        CCheckComboBox* combo = static_cast<CCheckComboBox*>(ptz->GetDlgItem(IDC_PATTERN_COMBO));
        ASSERT_NE(combo, nullptr);
        combo->SetCheck(1, TRUE);
        Press(IDC_PATTERN_PRESET, true);
        auto pattern = Expect(SVC_PTZ_PATTERN);
        ASSERT_EQ(pattern.binary.size(), 40u);
        EXPECT_EQ(Field<int32_t>(pattern.binary, 0), kCamera);
        EXPECT_EQ(Field<int32_t>(pattern.binary, 4), 2);
        EXPECT_EQ(pattern.binary[8], 1);
        EXPECT_EQ(std::vector<uint8_t>(pattern.binary.begin() + 9, pattern.binary.end()),
                  std::vector<uint8_t>(31, 0));
        combo->SetCheck(1, FALSE);
        Press(IDC_PATTERN_PRESET, false);
        ptz->ClosePtzPanel();
    }
}

TEST_F(MainWindowPtzTest, TheHoldRuleAndACameraChangeWhileHeld) {
    OpenPanel();
    struct Step {
        int id;
        bool down;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::array<int, 3>> moves; // camera, command, value
    } cases[] = {
        {"zoom in",
         {{IDC_PTZ_FIRST + 4, true}, {IDC_PTZ_FIRST + 4, false}},
         {{kCamera, 30, 0}, {kCamera, 31, 0}}},
        {"left while up is held",
         {{IDC_PTZ_FIRST, true},
          {IDC_PTZ_FIRST + 2, true},
          {IDC_PTZ_FIRST + 2, false},
          {IDC_PTZ_FIRST, false}},
         {{kCamera, 20, 0}, {kCamera, 25, 0}, {kCamera, 21, 0}}},
        {"iris close",
         {{IDC_IRIS_CLOSE, true}, {IDC_IRIS_CLOSE, false}},
         {{kCamera, 38, 0}, {kCamera, 39, 0}}},
        {"a release alone", {{IDC_PTZ_FIRST + 3, false}}, {}},
    };
    for (const auto& c : cases) {
        site.ClearReceived();
        for (const Step& s : c.steps)
            Press(s.id, s.down);
        Marker();
        EXPECT_EQ(Moves(), c.moves) << c.name;
    }

    // Right held on camera 3, then the panel switches to camera 5: the stop goes to camera 3 and
    // the panel is free again.
    store.m_abHwSetup[4] = 0x11;
    site.ClearReceived();
    Press(IDC_PTZ_FIRST + 3, true);
    OpenPanel(5);
    EXPECT_FALSE(ptz->m_PtzPanel.Hold().IsHeld());
    EXPECT_FALSE(Latched(IDC_PTZ_FIRST + 3));
    Press(IDC_PTZ_FIRST, true);
    Press(IDC_PTZ_FIRST, false);
    Marker();
    EXPECT_EQ(Moves(),
              (std::vector<std::array<int, 3>>{{kCamera, 26, 0}, {kCamera, 27, 0}, {5, 20, 0}, {5, 21, 0}}));

    // Closing the panel while held stops it too.
    site.ClearReceived();
    Press(IDC_PTZ_FIRST + 1, true);
    ptz->ClosePtzPanel();
    Marker();
    EXPECT_EQ(Moves(), (std::vector<std::array<int, 3>>{{5, 22, 0}, {5, 23, 0}}));
}

TEST_F(MainWindowPtzTest, PresetButtonsAndTheKeypad) {
    OpenPanel();
    struct Step {
        int id;
        bool down;
    };
    const struct {
        const char* name;
        int32_t mode;
        std::vector<Step> steps;
        std::vector<std::array<int, 3>> moves;
        int32_t keypad; // the number shown afterwards
    } cases[] = {
        {"10 calls preset 10", 312, {{IDC_PRESET_FIRST + 10, true}}, {{kCamera, 11, 10}}, 0},
        {"Presset sets, then calls again",
         312,
         {{IDC_PRESET_MODE, true}, {IDC_PRESET_FIRST + 10, true}, {IDC_PRESET_FIRST, true}},
         {{kCamera, 10, 10}, {kCamera, 11, 1}},
         0},
        {"C2 latched", 312, {{IDC_AUX_FIRST + 1, true}, {IDC_PRESET_FIRST + 2, true}}, {{kCamera, 18, 3}}, 0},
        {"the keypad keeps four digits",
         314,
         {{IDC_KEYPAD_DISPLAY, true},
          {IDC_PRESET_FIRST + 4, true},
          {IDC_PRESET_FIRST + 6, true},
          {IDC_PRESET_FIRST + 7, true},
          {IDC_PRESET_FIRST + 8, true},
          {IDC_PRESET_FIRST + 9, true}},
         {},
         5678},
        {"Select CAM with digit group 2",
         314,
         {{IDC_KEYPAD_KEY_FIRST + 1, true},
          {IDC_KEYPAD_DISPLAY, true},
          {IDC_PRESET_FIRST + 7, true}, // "7" (1239: "Presset" stands at 1237)
          {IDC_KEYPAD_SELECT_CAMERA, true}},
         {{kCamera, 14, 207}},
         7},
        {"Select CAM refuses 100",
         314,
         {{IDC_KEYPAD_DISPLAY, true},
          {IDC_PRESET_FIRST, true},
          {IDC_PRESET_FIRST + 10, true},
          {IDC_PRESET_FIRST + 10, true},
          {IDC_KEYPAD_SELECT_CAMERA, true}},
         {},
         100},
    };
    for (const auto& c : cases) {
        site.ClearReceived();
        ptz->m_pPtzState->SetPresetMode(c.mode);
        for (const Step& s : c.steps)
            Press(s.id, s.down);
        Marker();
        EXPECT_EQ(Moves(), c.moves) << c.name;
        EXPECT_EQ(ptz->m_PtzPanel.KeypadNumber(), c.keypad) << c.name;
        EXPECT_FALSE(Latched(IDC_PRESET_MODE)) << c.name << ": setting a preset releases Presset";
        for (int id : {IDC_AUX_FIRST + 1, IDC_KEYPAD_DISPLAY, IDC_KEYPAD_SELECT_CAMERA})
            if (Latched(id))
                Press(id, false);
    }
    // Letter group C and 57: "Presset" sends 657 with 3 x 10000 + 57.
    site.ClearReceived();
    Press(IDC_KEYPAD_KEY_FIRST + 5, true);
    Press(IDC_KEYPAD_DISPLAY, true);
    Press(IDC_PRESET_FIRST + 4, true);
    Press(IDC_PRESET_FIRST + 7, true);
    Press(IDC_PRESET_MODE, true);
    auto preset = Expect(SVC_PTZ_PRESET);
    EXPECT_EQ(Field<uint32_t>(preset.binary, 0), 30057u);
    EXPECT_EQ(Field<uint32_t>(preset.binary, 6), 15u);

    // Without a panel state nothing is sent.
    site.ClearReceived();
    ptz->m_pPtzState = nullptr;
    Press(IDC_PRESET_FIRST, true);
    Marker();
    EXPECT_TRUE(Moves().empty());
}

TEST_F(MainWindowPtzTest, NoticesFromTheSite) {
    OpenPanel();
    // 601 reason 2: the warning window shows the text.
    int states = ptz->handled[mainwnd::WM_MAIN_SESSION_STATE];
    site.SendToAll(SVC_PTZ_CONTROL_DENIED, {}, U32(2));
    ASSERT_TRUE(ptz->WaitHandled(mainwnd::WM_MAIN_SESSION_STATE, ++states));
    CWnd* warning = ptz->m_pWarningDlg.get();
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(warning->IsWindowVisible());
    EXPECT_EQ(warning->GetDlgItemText(3169), "This camera is controled by some user");

    // 605 latches C1-C4 from the four flags.
    ReportAux("1010");
    states = ptz->handled[mainwnd::WM_MAIN_SESSION_STATE];
    EXPECT_TRUE(Latched(IDC_AUX_FIRST));
    EXPECT_FALSE(Latched(IDC_AUX_FIRST + 1));
    EXPECT_TRUE(Latched(IDC_AUX_FIRST + 2));
    EXPECT_FALSE(Latched(IDC_AUX_FIRST + 3));
    EXPECT_TRUE(ptz->m_PtzPanel.IsAuxStateKnown());
    // Another camera's report changes no button.
    site.SendToAll(SVC_PTZ_AUX_STATE, {}, U32(9, "1111"));
    ASSERT_TRUE(ptz->WaitHandled(mainwnd::WM_MAIN_SESSION_STATE, ++states));
    EXPECT_FALSE(Latched(IDC_AUX_FIRST + 1));

    // 608 flashes sensor 5 for one second.
    site.SendToAll(SVC_PTZ_CHANNEL_PULSE, {}, U32(4));
    ASSERT_TRUE(ptz->WaitHandled(mainwnd::WM_MAIN_SESSION_STATE, ++states));
    EXPECT_TRUE(Latched(IDC_SENSOR_FIRST + 4));
    testing_ui::AdvanceTime(999);
    EXPECT_TRUE(Latched(IDC_SENSOR_FIRST + 4));
    testing_ui::AdvanceTime(1);
    EXPECT_FALSE(Latched(IDC_SENSOR_FIRST + 4));

    // 1601 with two entries fills the AUX window and toggles it.
    CPtzAuxCommandDlg* aux = ptz->GetAuxCommandDlg();
    ASSERT_NE(aux, nullptr);
    std::vector<uint8_t> list = U32(kCamera - 1);
    for (const char* caption : {"First", "Second"}) {
        std::vector<uint8_t> entry(388, 0);
        std::memcpy(entry.data() + 4, "CMD", 3);
        std::memcpy(entry.data() + 44, caption, std::strlen(caption));
        list.insert(list.end(), entry.begin(), entry.end());
    }
    site.SendToAll(SVC_PTZ_AUX_LIST, {}, list);
    ASSERT_TRUE(ptz->WaitHandled(mainwnd::WM_MAIN_SESSION_STATE, ++states));
    EXPECT_EQ(aux->GetItems().size(), 2u);
    EXPECT_TRUE(aux->IsWindowVisible());
    site.SendToAll(SVC_PTZ_AUX_LIST, {}, list);
    ASSERT_TRUE(ptz->WaitHandled(mainwnd::WM_MAIN_SESSION_STATE, ++states));
    EXPECT_FALSE(aux->IsWindowVisible()) << "a second list hides it";
}

TEST_F(MainWindowPtzTest, WheelBytesZoomTheCameraAndTheStopFollows) {
    OpenPanel();
    IDomeInput* dome = ptz->GetLiveView().GetDomeInput();
    ASSERT_NE(dome, nullptr);
    const auto feed = [&](uint8_t bits) {
        uint8_t packet[6] = {2, kCamera, 1, bits, 0, 0};
        packet[5] = uint8_t(packet[0] + packet[1] + packet[2] + packet[3] + packet[4]);
        for (uint8_t b : packet)
            dome->OnDomeByte(b, 1);
        for (int i = 0; i < 10; ++i)
            dome->OnDomeByte(255, 1);
    };
    site.ClearReceived();
    for (int i = 0; i < 8; ++i) // one wheel message toward the user
        feed(16);
    testing_ui::AdvanceTime(2000);
    feed(0);
    Marker();
    EXPECT_EQ(Moves(), (std::vector<std::array<int, 3>>{{kCamera, 30, 0}, {kCamera, 31, 0}}));

    // While the search layout shows, nothing is taken.
    site.ClearReceived();
    ptz->m_bSearchLayout = 1;
    feed(16);
    ptz->m_bSearchLayout = 0;
    Marker();
    EXPECT_TRUE(Moves().empty());
}

TEST_F(MainWindowPtzTest, PatternPresetsRoundTrip) {
    OpenPanel();
    auto* combo = static_cast<CCheckComboBox*>(ptz->GetDlgItem(IDC_PATTERN_COMBO));
    ASSERT_NE(combo, nullptr);
    ptz->PtzButtons().FillPatternPresets();
    ASSERT_EQ(combo->GetCount(), 10);
    std::string text;
    combo->GetLBText(9, text);
    EXPECT_EQ(text, "Preset 10");

    // Set presets 1 and 3 and switch the tour on; reopening the view restores both.
    combo->SetCheck(0, TRUE);
    combo->SetCheck(2, TRUE);
    ptz->GetSkinButton(IDC_PATTERN_PRESET)->SetLatched(true);
    ptz->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PATTERN_COMBO, CBN_SELCHANGE), 0);
    Expect(SVC_PTZ_PATTERN);
    ptz->ClosePtzPanel();
    combo->ResetContent();
    ptz->GetSkinButton(IDC_PATTERN_PRESET)->SetLatched(false);
    OpenPanel();
    ptz->PtzButtons().FillPatternPresets();
    EXPECT_TRUE(combo->GetCheck(0));
    EXPECT_FALSE(combo->GetCheck(1));
    EXPECT_TRUE(combo->GetCheck(2));
    EXPECT_TRUE(Latched(IDC_PATTERN_PRESET));

    // Unchecking everything and pressing unlatches and sends nothing.
    site.ClearReceived();
    combo->SelectAll(FALSE);
    Press(IDC_PATTERN_PRESET, true);
    EXPECT_FALSE(Latched(IDC_PATTERN_PRESET));

    // A site record for the shown camera updates the view at once.
    auto report = [&](int camera, int32_t mask, uint8_t state, const char* siteId) {
        std::vector<uint8_t> r(40, 0);
        std::memcpy(r.data(), &camera, 4);
        std::memcpy(r.data() + 4, &mask, 4);
        r[8] = state;
        std::memcpy(r.data() + 9, siteId, std::strlen(siteId));
        const int before = ptz->handled[WM_SITE_FILE_NOTICE];
        site.SendToAll(SVC_FILE_NOTICE, {}, r);
        ASSERT_TRUE(ptz->WaitHandled(WM_SITE_FILE_NOTICE, before + 1));
    };
    report(kCamera, 0x30, 1, "SITEA");
    EXPECT_TRUE(combo->GetCheck(4));
    EXPECT_TRUE(combo->GetCheck(5));
    EXPECT_FALSE(combo->GetCheck(0));
    EXPECT_TRUE(Latched(IDC_PATTERN_PRESET));
    // Another camera of the site: only the tables, shown when the view opens on it.
    report(7, 0x200, 1, "SITEA");
    EXPECT_FALSE(combo->GetCheck(9));
    EXPECT_EQ(ptz->m_PtzPanel.PatternTables().GetMask(0, 7), 0x200);
    EXPECT_EQ(ptz->m_PtzPanel.PatternTables().GetState(0, 7), 1);
    // An unknown site and a camera outside 1..16 change nothing.
    report(8, 0x1, 1, "OTHER");
    report(17, 0x1, 1, "SITEA");
    EXPECT_EQ(ptz->m_PtzPanel.PatternTables().GetMask(0, 8), 0);
}

// A report goes to the site whose ID it carries, whichever camera the view shows: the same camera
// of another connected site changes that site's tables, not the view nor the shown site's tables.
TEST_F(MainWindowPtzTest, APatternReportIsKeptForTheSiteThatSentIt) {
    CSiteSetupStore other;
    other.m_pSiteInfo = std::make_unique<CSiteInfo>();
    std::memset(other.m_pSiteInfo.get(), 0, sizeof(CSiteInfo));
    std::strcpy(other.m_pSiteInfo->szSiteID, "SITEB");
    contexts.SetStore(1, &other).SetTop(1);
    // The slot lets go of the store before the store goes.
    struct Release {
        session_test::ScopedSiteContexts& contexts;
        ~Release() { contexts.SetStore(1, nullptr).SetTop(0); }
    } release{contexts};
    OpenPanel();
    auto* combo = static_cast<CCheckComboBox*>(ptz->GetDlgItem(IDC_PATTERN_COMBO));
    ASSERT_NE(combo, nullptr);
    ptz->PtzButtons().FillPatternPresets();
    ASSERT_EQ(combo->GetCount(), 10);

    struct Report {
        const char* siteId;
        int32_t mask;
        uint8_t state;
        int slot;        // where it is kept, -1: nowhere
        int32_t shown;   // the view's checks afterwards
        bool shownLatch; // and its button
    };
    const Report reports[] = {
        {"SITEA", 0x3, 1, 0, 0x3, true},    // the shown site: the view follows
        {"SITEB", 0x300, 1, 1, 0x3, true},  // another site, the same camera: its tables only
        {"SITEB", 0x0C, 0, 1, 0x3, true},   // and again
        {"SITEC", 0x1F, 1, -1, 0x3, true},  // a site not connected: dropped
        {"SITEA", 0x20, 0, 0, 0x20, false}, // the shown site once more
    };
    int32_t kept[2] = {0, 0};
    uint8_t on[2] = {0, 0};
    for (const Report& r : reports) {
        SCOPED_TRACE(std::string(r.siteId) + " " + std::to_string(r.mask));
        std::vector<uint8_t> record(40, 0);
        std::memcpy(record.data(), &kCamera, 4);
        std::memcpy(record.data() + 4, &r.mask, 4);
        record[8] = r.state;
        std::memcpy(record.data() + 9, r.siteId, std::strlen(r.siteId));
        const int before = ptz->handled[WM_SITE_FILE_NOTICE];
        site.SendToAll(SVC_FILE_NOTICE, {}, record);
        ASSERT_TRUE(ptz->WaitHandled(WM_SITE_FILE_NOTICE, before + 1));
        if (r.slot >= 0) {
            kept[r.slot] = r.mask;
            on[r.slot] = r.state;
        }
        for (int slot = 0; slot < 2; ++slot) {
            EXPECT_EQ(ptz->m_PtzPanel.PatternTables().GetMask(slot, kCamera), kept[slot]) << slot;
            EXPECT_EQ(ptz->m_PtzPanel.PatternTables().GetState(slot, kCamera), on[slot]) << slot;
        }
        int32_t checks = 0;
        for (int i = 0; i < 10; ++i)
            checks |= combo->GetCheck(i) ? 1 << i : 0;
        EXPECT_EQ(checks, r.shown);
        EXPECT_EQ(Latched(IDC_PATTERN_PRESET), r.shownLatch);
    }
}

} // namespace
} // namespace skin_test
