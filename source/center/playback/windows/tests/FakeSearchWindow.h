// Test support: a small window for the main window's search (CMainSearch) alone. Its frame is a
// plain window holding the skinned buttons a case asks for; it carries the commands the search
// maps (and the playback threads' posted work) to their handlers as the main window does. The
// fake records what the search asks of the window and of the search panel's window, and answers
// what the test sets: the layout, the start, the connect road, the user's rights and the enlarged
// playback cell. What no test looks at in detail goes to one shared log of calls.
#pragma once

#include "platform/ui/Wnd.h"
#include "source/center/common/windows/SkinButton.h"
#include "source/center/liveview/windows/LiveViewPart.h"
#include "source/center/playback/windows/MainSearch.h"
#include "testing/liveview/LiveViewPartOwners.h"
#include "testing/mainwindow/RecordingPartWindow.h"
#include "testing/ui/UiTest.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace search_test {

// The main window's frame as the search reaches it: commands go to the handlers mapped for their
// id, the threads' posted work to the search.
class SearchFrame : public CWnd {
public:
    struct Range {
        UINT first;
        UINT last;
        std::function<void(UINT)> handler;
    };
    std::vector<Range> commands;
    std::function<LRESULT(WPARAM, LPARAM)> playbackState;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND) {
            const UINT id = LOWORD(wParam);
            for (const Range& range : commands)
                if (id >= range.first && id <= range.last) {
                    range.handler(id);
                    return 0;
                }
        }
        if (message == CMainSearch::WM_PLAYBACK_STATE && playbackState)
            return playbackState(wParam, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The live view's owners for the search's live view part: the display window lies in the frame.
class SearchLiveOwners : public testing_liveview::LiveViewPartOwners {
public:
    CWnd* videoParent = nullptr;
    CWnd* VideoParent() override { return videoParent; }
};

class FakeSearchWindow : public testing_mainwindow::RecordingPartWindow<CMainSearch::Window>,
                         public CMainSearch::PanelWindow {
public:
    // A command the search runs goes to the frame, as the window's button sends it.
    FakeSearchWindow(SearchFrame& frame, CViewerCalls& viewers) : m_frame(frame), m_viewers(viewers) {
        whenRun = [this](int id) { m_frame.SendMessage(WM_COMMAND, static_cast<WPARAM>(id), 0); };
    }

    // A skinned button of the window at id, of the kind the window's skin gives it, made on the
    // frame.
    CSkinButton& AddButton(int id, int kind, int periodMs = 0) {
        auto button = std::make_unique<CSkinButton>();
        const int n = static_cast<int>(buttons.size());
        EXPECT_TRUE(button->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                                   CRect(n % 20 * 30, n / 20 * 30, n % 20 * 30 + 28, n / 20 * 30 + 28),
                                   &m_frame, static_cast<UINT>(id)));
        if (kind != SKIN_BUTTON_PLAIN)
            button->SetKind(kind, periodMs);
        CSkinButton& made = *button;
        buttons[id] = std::move(button);
        return made;
    }

    // --- the search's window ---
    void MapCommands(UINT first, UINT last, std::function<void(UINT)> handler) override {
        m_frame.commands.push_back({first, last, std::move(handler)});
    }
    CWnd& Frame() override { return m_frame; }
    CSkinButton* GetSkinButton(int id) override {
        const auto it = buttons.find(id);
        return it == buttons.end() ? nullptr : it->second.get();
    }
    void PlaceControl(int id, int x, int y, int cx, int cy, bool show) override {
        placed[id] = std::make_tuple(CRect(x, y, x + cx, y + cy), show);
    }
    void ShowControl(int id, bool show) override { shown[id] = show; }
    void SetButtonFace(int id, int cellX, int cellY, int cx, int cy) override {
        faces[id] = CRect(cellX, cellY, cellX + cx, cellY + cy);
    }
    bool IsSkinned() override { return skinned; }
    bool IsSearchLayout() override { return searchLayout; }
    void ShowSearchLayout() override {
        searchLayout = true;
        Log("search layout");
    }
    void HideSidePanel() override { Log("side panel hidden"); }
    void UpdateCameraTree() override { Log("camera tree"); }
    bool IsSearchReady() override { return searchReady; }
    void StepSite(bool up) override { siteSteps.push_back(up); }
    bool IsConnecting() override { return connecting; }
    bool IsCarryingOutRequest() override { return carryingOutRequest; }
    bool IsCommandRunning() override { return commandRunning; }
    bool HasUserFile() override { return hasUserFile; }
    int SitePsa1() override { return sitePsa1; }
    int AutoLinkPsa1(const std::string& siteId) override {
        Log("auto-link psa1 " + siteId);
        return autoLinkPsa1;
    }
    bool IsCameraAllowed(int camera) override { return ((allowedCameras >> camera) & 1u) != 0; }
    void RunPendingFind(const std::string& text, const std::string& time) override {
        pendingFinds.emplace_back(text, time);
    }
    liveview::IWaveOutOwner* AudioOwner() override {
        Log("audio owner");
        return nullptr;
    }
    CViewerCalls& LiveCalls() override { return m_viewers; }
    int EnlargedPlaybackCell() override { return enlargedCell; }
    void SetEnlargedPlaybackCell(int cell) override { enlargedCell = cell; }

    // --- the search panel's window ---
    void OnPlaybackIdle() override { Log("playback idle"); }
    int SiteCamState() override { return siteCamState; }
    void SetFullScreen(bool on) override { fullScreen.push_back(on); }
    void StartHelp() override { Log("help"); }
    void TextDataSearch(int kind) override { Log("text data " + std::to_string(kind)); }
    void DownloadDatabase(int kind, CWnd*) override { Log("download " + std::to_string(kind)); }

    size_t Calls(const std::string& call) const {
        size_t n = 0;
        for (const std::string& c : log)
            n += c == call;
        return n;
    }

    // What the test sets.
    bool skinned = true;
    bool searchLayout = true;
    bool searchReady = true;
    bool connecting = false;
    bool carryingOutRequest = false;
    bool commandRunning = false;
    bool hasUserFile = false;
    int sitePsa1 = 0;
    int autoLinkPsa1 = -1;
    uint16_t allowedCameras = 0xFFFF;
    int enlargedCell = -1;
    int siteCamState = -1;

    // What the search asked.
    std::map<int, std::unique_ptr<CSkinButton>> buttons;
    std::map<int, std::tuple<CRect, bool>> placed;
    std::map<int, bool> shown;
    std::map<int, CRect> faces;
    std::vector<bool> siteSteps; // up or down
    std::vector<std::pair<std::string, std::string>> pendingFinds;
    std::vector<bool> fullScreen;
    std::vector<std::string> log;

private:
    void Log(std::string call) { log.push_back(std::move(call)); }

    SearchFrame& m_frame;
    CViewerCalls& m_viewers;
};

} // namespace search_test
