// Test support: a small window for the main window's connections (CMainConnect) alone. It records
// what the part asks of the window, of the procedures' window and of the live view, and answers
// what the test sets: the window's state, what leaving the current screen answers, a camera
// button, the automatic connection list and the command-line site. The current site is the site
// context stack's, as the main window answers it. What no test looks at in detail goes to one
// shared log of calls. The options host the part hands its dialogs is the options sheet's
// recording host. The sessions the part opens reach it as their main window from their own
// threads: those calls go to a log of their own under a lock.
#pragma once

#include "platform/tools/VTime.h"
#include "platform/ui/Wnd.h"
#include "source/center/connect/windows/MainConnect.h"
#include "source/center/look/windows/tests/RecordingOptionsHost.h"
#include "source/center/session/SessionMainWindow.h"
#include "source/center/session/SiteContext.h"
#include "testing/mainwindow/RecordingPartWindow.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace connect_test {

// The sessions' main window: what they post and tell, kept for the test, never waiting.
class RecordingSessionWindow : public CSessionMainWindow {
public:
    void PostSessionMessage(uint32_t message, uintptr_t wParam, intptr_t) override {
        Note("post " + std::to_string(message) + " " + std::to_string(wParam));
    }
    void OnSiteFileNotice(const uint8_t*, int32_t length) override {
        Note("site file notice " + std::to_string(length));
    }
    int QueueStreamResume(int32_t value) override {
        Note("stream resume " + std::to_string(value));
        return 0;
    }
    bool IsLanMode() override { return lanMode.load(); }
    void PostOutputState(int32_t stateWord) override { Note("outputs " + std::to_string(stateWord)); }
    void SetAuxOutputState(uint8_t bits, const char* channel) override {
        Note("aux outputs " + std::to_string(bits) + " " + channel);
    }
    void FlashPresetButton(int32_t index) override { Note("flash preset " + std::to_string(index)); }
    void ShowPtzAuxCommandList(uint32_t camera, const std::vector<CPtzAuxCommandItem>& items) override {
        Note("aux list " + std::to_string(camera) + " " + std::to_string(items.size()));
    }
    void ShowPtzWarning(const std::string& text) override { Note("ptz warning " + text); }
    bool GetPtzUserPriority(uint32_t& priority) override {
        Note("ptz priority");
        priority = 0;
        return false;
    }
    void SetPtzCameraLevels(int32_t panTilt, int32_t zoomFocus, int32_t preset) override {
        Note("ptz levels " + std::to_string(panTilt) + " " + std::to_string(zoomFocus) + " " +
             std::to_string(preset));
    }
    int32_t GetNowScreenMode() override {
        Note("now-screen mode");
        return 0;
    }
    char GetNowScreenDrive() override {
        Note("now-screen drive");
        return 'C';
    }
    void MoveSiteSlot(int from, int to) override {
        Note("move slot " + std::to_string(from) + " " + std::to_string(to));
    }
    void ClearSiteSlot(int slot) override { Note("clear slot " + std::to_string(slot)); }
    void SiteSessionClosing(int slot) override { Note("session closing " + std::to_string(slot)); }

    std::vector<std::string> Log() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_log;
    }
    std::atomic<bool> lanMode{true};

private:
    void Note(std::string call) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_log.push_back(std::move(call));
    }
    std::mutex m_lock;
    std::vector<std::string> m_log;
};

class FakeConnectWindow : public testing_mainwindow::RecordingPartWindow<CMainConnect::Window>,
                          public CMainConnect::ProceduresWindow,
                          public CMainConnect::LiveView {
public:
    // frame: the window the part's dialogs and message boxes open over.
    explicit FakeConnectWindow(CWnd& frame) : m_frame(frame) {}

    // --- what the part asks of the main window ---
    CWnd& Frame() override { return m_frame; }
    CSessionMainWindow& SessionWindow() override { return session; }
    void Press(Button button) override {
        pressed.push_back(button);
        if (whenPressed)
            whenPressed(button);
    }
    void ResetPress(Button button) override { released.push_back(button); }
    void EnableButton(Button button, bool enable) override { enabled.emplace_back(button, enable); }
    CSkinButton* CameraButton(int camera) override {
        Log("camera button " + std::to_string(camera));
        const auto it = cameraButtons.find(camera);
        return it == cameraButtons.end() ? nullptr : it->second;
    }
    void SetCameraButton(bool on, int camera) override { cameraSet.emplace_back(on, camera); }
    void LatchCameraButtons(uint16_t mask) override { latched.push_back(mask); }
    State Now() override { return state; }
    void SetConnecting(bool connecting) override {
        state.connecting = connecting;
        Log(connecting ? "connecting" : "not connecting");
    }
    void SetModemLineUp(bool up) override {
        state.modemLineUp = up;
        Log(up ? "line up" : "line down");
    }
    void UpdateConnectionView() override { Log("update view"); }
    void ResetIdleView() override { Log("idle view"); }
    void SetConnectedFace(bool connected) override { faces.push_back(connected); }
    void SetTitle(const std::string& title) override { titles.push_back(title); }
    void TellWhyNothingChanged(const std::string& text) override { told.push_back(text); }
    bool LeaveCurrentScreen() override {
        Log("leave current screen");
        return leaveAnswer;
    }
    void ReturnToMosaic() override { Log("return to mosaic"); }
    void SaveCameraList() override { Log("save camera list"); }
    void EndLastCompanion() override { Log("end companion"); }
    void EndSwitchRequest() override { Log("end switch request"); }
    void ChooseSearchCamera(int camera, const CVTime* moment) override {
        searchCameras.emplace_back(camera, moment != nullptr);
    }

    // --- what the connection procedures ask through the part's connect host ---
    void EnableCameraButton(int camera, bool enable) override { cameraEnabled[camera] = enable; }
    void ShowStatusBars(bool show) override { Log(show ? "status bars shown" : "status bars hidden"); }
    void ShowWarning(const std::string& text) override { warnings.push_back(text); }
    void SaveQtxSiteId(const std::string& siteId, const std::string& qtxId) override {
        Log("qtx " + siteId + " " + qtxId);
    }
    AutoConnectState AutoConnectNow() override { return autoConnect; }
    void AddAutoConnectSite(const CSiteInfo& site, uint16_t cameraMask) override {
        autoConnectAdded.emplace_back(
            std::string(site.szSiteID, strnlen(site.szSiteID, sizeof site.szSiteID)), cameraMask);
    }
    void TakeDisplayOptions(int32_t reconnectSec, uint32_t flags) override {
        Log("display options " + std::to_string(reconnectSec) + " " + std::to_string(flags));
    }
    void CommandLineSite(std::string& siteId, std::string& address, std::string& name) override {
        siteId = commandLineId;
        address = commandLineAddress;
        name = commandLineName;
    }

    // --- the live view, as the part's steps reach it ---
    void RemoveMosaicCamera(int camera) override { removedFromMosaic.push_back(camera); }
    void CloseViewers() override { Log("viewers closed"); }
    void RedrawViewers() override { Log("viewers redrawn"); }
    void WorkAgain() override { Log("works again"); }

    // How many times the call is in the shared log.
    size_t Calls(const std::string& call) const {
        size_t n = 0;
        for (const std::string& c : log)
            n += c == call;
        return n;
    }

    // What the test sets.
    State state;
    bool leaveAnswer = false;
    std::map<int, CSkinButton*> cameraButtons;
    AutoConnectState autoConnect;
    std::string commandLineId, commandLineAddress, commandLineName;
    // Runs after a press is recorded, as the window's button would run its command.
    std::function<void(Button)> whenPressed;

    // What the part asked.
    RecordingSessionWindow session;
    // The local options sheet's host, which the part hands its dialogs.
    look_test::RecordingOptionsHost options;
    std::vector<Button> pressed;
    std::vector<Button> released;
    std::vector<std::pair<Button, bool>> enabled;
    std::vector<std::pair<bool, int>> cameraSet;
    std::vector<uint16_t> latched;
    std::vector<bool> faces;
    std::vector<std::string> titles;
    std::vector<std::string> told;
    std::vector<std::pair<int, bool>> searchCameras; // camera, with a moment
    std::map<int, bool> cameraEnabled;
    std::vector<std::string> warnings;
    std::vector<std::pair<std::string, uint16_t>> autoConnectAdded;
    std::vector<int> removedFromMosaic;
    std::vector<std::string> log;

private:
    void Log(std::string call) { log.push_back(std::move(call)); }

    CWnd& m_frame;
};

} // namespace connect_test
