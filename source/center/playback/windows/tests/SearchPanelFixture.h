// A main window for the search panel's tests: the panel's owner interfaces (the window's frame,
// the playback part, the facts and the viewers) over plain values in one object, a playback
// thread, display and popup frame that record what the panel asks of them, and a window whose
// child controls record the presses and checks they receive.
#pragma once

#include "platform/tools/ActiveMinutes.h"
#include "platform/ui/Button.h"
#include "platform/ui/Wnd.h"
#include "source/center/playback/windows/SearchPanelOwner.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace panel_test {

// One recorded minute, as FakePlay passes it to the panel. The tests fill it by position, so the
// order of the fields matters. A value of 0 stands for a minute without recording.
struct Record {
    int kind;
    int camera;
    CVTime time;
    long value;
};

// A play thread without a thread: the setters write down what they were given and return at once,
// so a test can read the result directly after a click. The getters answer from the public fields.
class FakePlay : public CSearchPanelPlay {
public:
    // 1 means stopped, when the time may be changed, and 0 stands for playing. The statuses the
    // panel sets do not alter it, so a test switches it by hand.
    int possible = 1;
    // Each status in the order it was set, repeats included, which is how a test tells {6, 8} from
    // {6, 6}.
    std::vector<int> statuses;
    std::vector<CVTime> starts;
    int firsts = 0;
    // Bit 0 is the first of the month.
    int monthMask = 0;
    std::vector<Record> records;
    CVTime enumeratedDay;
    CActiveMinutes active;
    int activeCalls = 0;
    std::vector<uint32_t> cameraSelects;
    // -1 is no count the tests expect, so it shows that none has been set yet.
    long skip = -1;

    int IsPossibleTimeChange() override { return possible; }
    void SetPlayStatus(int status) override { statuses.push_back(status); }
    void SetPlayStartTime(const CVTime& time) override { starts.push_back(time); }
    void SetPlayFirst() override { ++firsts; }
    // The time asked for is ignored: every month gets the same mask, and a test that wants months
    // to differ changes monthMask between the calls.
    long GetMonthInDay(CVTime&, int* mask) override {
        *mask = monthMask;
        return 0;
    }
    // Passes on all the records whatever day is asked, in their order and before returning. The
    // day is kept exactly as it came, so a test can check that it is the site's midnight.
    long EnumDayRecordMap(const CVTime& day, const DayRecordFn& fn) override {
        enumeratedDay = day;
        for (const Record& r : records)
            fn(r.kind, r.camera, r.time, r.value);
        return 0;
    }
    // Keeps a copy, because the reference need not stay valid after the call.
    void ISearchSetActiveMinute(const CActiveMinutes& m) override {
        active = m;
        ++activeCalls;
    }
    // Not recorded; the tests follow the camera choice through SetCameraSelect.
    void ISearchSetSelectedMask(int, uint32_t) override {}
    long SetCameraSelect(uint32_t mask) override {
        cameraSelects.push_back(mask);
        return 0;
    }
    void SetFrameSkipCnt(long count) override { skip = count; }
};

// Stores the division, the panorama and the adjustments and draws nothing. The empty methods are
// there because the interface asks for them.
class FakeDisplay : public CSearchDisplay {
public:
    // One answer for every division number; false plays the part of an overlay that is too small.
    bool fits = true;
    int division = 0;
    bool panorama = false;
    bool shown = true;
    bool single = false;
    int fullScreen = 0;
    // Command and value of each adjustment, in the order sent.
    std::vector<std::pair<int, int>> adjusts;
    int relayouts = 0;

    bool OverlayFitsDivision(int) override { return fits; }
    void SetDivision(int n) override { division = n; }
    bool GetPanorama() override { return panorama; }
    void SetPanorama(bool on) override { panorama = on; }
    void ResetPanoramaCell() override {}
    void ClearCells() override {}
    void RetargetSelectedCell() override {}
    bool IsShown() override { return shown; }
    void SetFullScreen(int on) override { fullScreen = on; }
    bool IsSingleCell() override { return single; }
    // No restore is ever waiting, so this path of the panel stays at rest in the tests.
    bool TakeRestorePending() override { return false; }
    void RestoreOriginalImage() override {}
    void ApplyImageAdjust(int command, int value) override { adjusts.emplace_back(command, value); }
    void MarkRelayout() override { ++relayouts; }
    void ReselectCell() override {}
};

// A child control of the main window that tells what it receives.
class Control : public CWnd {
public:
    // The handlers keep references to the two containers, which must therefore live longer than
    // the control. The id is copied into them, so it remains valid after the constructor returns.
    Control(std::vector<int>& presses, std::map<int, int>& checks, int id) {
        // A press is written down when the button is released; a button-down alone leaves no
        // entry.
        MapMessage(WM_LBUTTONUP, [&presses, id](WPARAM, LPARAM) -> LRESULT {
            presses.push_back(id);
            return 0;
        });
        // The first parameter of BM_SETCHECK is the new state. A later message overwrites an
        // earlier one, so the map holds the latest state of each id.
        MapMessage(BM_SETCHECK, [&checks, id](WPARAM w, LPARAM) -> LRESULT {
            checks[id] = static_cast<int>(w);
            return 0;
        });
    }
};

// The main window: child controls by id that record the mouse presses and check states they get.
class MainWindow : public CWnd {
public:
    std::vector<int> presses; // ids, one per button-down and button-up pair
    // Reading an id that got no message gives 0, the same value as BST_UNCHECKED.
    std::map<int, int> checks;
    int bookmarks = 0;

    // Must succeed before a panel is opened on this window. The size of 1024 x 768 is the frame in
    // which the tests place their buttons and points. A child that cannot be created makes the
    // whole call fail.
    bool Make() {
        if (!Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 1024, 768), nullptr, 0))
            return false;
        std::vector<int> ids = {3, 1213, 1214, 1215, 1216, 1217, 1218, 1219, 1228, 1229, 1405, 5249, 1250};
        // The sixteen camera buttons, 1096 to 1111, one for each bit of a camera mask.
        for (int i = 0; i < 16; ++i)
            ids.push_back(1096 + i);
        for (int id : ids) {
            auto child = std::make_unique<Control>(presses, checks, id);
            // Created without WS_VISIBLE, so a test that needs a child on the screen has to show
            // it and give it a real size.
            if (!child->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 4, 4), this, static_cast<UINT>(id)))
                return false;
            children.push_back(std::move(child));
        }
        // A bookmark arrives as this message to the window itself and not as a press of a child,
        // so it has a counter of its own.
        MapMessage(2025, [this](WPARAM, LPARAM) -> LRESULT {
            ++bookmarks;
            return 0;
        });
        return true;
    }
    // Owns the controls. It is declared after presses and checks and so destroyed before them,
    // which keeps the references in the handlers valid.
    std::vector<std::unique_ptr<Control>> children;
};

// One object behind four interfaces, so a value written through one is what another returns.
// SetPlaybackTime of the frame, for example, changes the time that PlayTime of the playback part
// gives back.
class FakeOwner : public CSearchPanelOwner,
                  public CSearchPlayState,
                  public CSearchFacts,
                  public CSearchViewers {
public:
    // Neither pointer is owned. Both are null until the test sets them, and the getters pass them
    // on as they are, so they have to be set before a panel is opened.
    FakePlay* play = nullptr;
    FakeDisplay* display = nullptr;
    // TimeZone returns a pointer to this member, so a change is seen at once and the owner has to
    // outlive whoever holds the pointer.
    TIME_ZONE_INFORMATION tz{};
    CVTime playTime;
    // One bit for each camera, bit 0 for the first; the other camera masks here are built the same
    // way.
    uint16_t playMask = 0;
    uint16_t divisionMask = 0;
    int skip = 0;
    int delay = 0;
    long delayMs = -1;
    uint32_t monthDays = 0;
    int displayMode = 0;
    int cacheRecording = 0;
    int model = 1016;
    bool lite = false;
    int oem = 0;
    int channelValue = 1;
    // The cameras the site allows. A play mask of 0x0FF with 0x00F0 here is cut to 0x00F0.
    uint16_t camState = 0xFFFF;
    uint16_t present = 0xFFFF;
    uint16_t refused = 0; // cameras IsCameraAllowed refuses
    bool textData = false;
    int selectedCell = -1;
    int pictureWidth = 352;
    RECT videoArea{0, 0, 704, 576};
    // 80 wide, so an eighth, the unit for moving the marker, is 10.
    RECT zoomStrip{100, 600, 180, 610};
    struct Zoom {
        int marker;
        RECT picture;
        RECT clipped;
    };
    // One entry for each call of ShowZoomedPicture. It stays empty when the panel decides that a
    // picture cannot be zoomed.
    std::vector<Zoom> zooms;
    int applied = 0;
    std::vector<uint16_t> viewerCameras;
    int helps = 0;

    // The playback part.
    CSearchPanelPlay* PanelPlay() override { return play; }
    const TIME_ZONE_INFORMATION* TimeZone() const override { return &tz; }
    CVTime PlayTime() const override { return playTime; }
    void SetPlayTime(const CVTime& t) override { playTime = t; }
    uint16_t SearchCameras() const override { return playMask; }
    void SetSearchCameras(uint16_t m) override { playMask = m; }
    uint16_t FixedDivisionCameras() const override { return divisionMask; }
    void SetFixedDivisionCameras(uint16_t m) override { divisionMask = m; }
    int Speed() const override { return skip; }
    void SetSpeed(int c) override { skip = c; }
    int DelayIndex() const override { return delay; }
    void SetDelay(int p, long ms) override {
        delay = p;
        delayMs = ms;
    }
    uint32_t MonthDays() const override { return monthDays; }

    // The viewers.
    CSearchDisplay* GetDisplay() override { return display; }
    // There is no popup frame, which agrees with IsPopupViewerMode below, so the panel works with
    // the display alone.
    CSearchPopupFrame* GetPopupFrame() override { return nullptr; }
    bool IsPopupViewerMode() override { return false; }
    int GetDisplayMode() override { return displayMode; }
    int GetPlaybackCell() override { return selectedCell; }
    void SetPlaybackCell(int cell) override { selectedCell = cell; }
    void SetViewerCameras(uint16_t mask) override { viewerCameras.push_back(mask); }
    void RedrawAllViewers() override {}

    // The station, the site and the rights.
    int GetCacheRecording() override { return cacheRecording; }
    void SetCacheRecording(int on) override { cacheRecording = on; }
    int GetSiteModel() override { return model; }
    bool IsLiteEdition() override { return lite; }
    int GetOemVariant() override { return oem; }
    int GetSiteChannelValue() override { return channelValue; }
    uint16_t GetSiteCamState() override { return camState; }
    uint16_t GetPresentCameras() override { return present; }
    // Cameras are counted from 0 in the code and from 1 in their titles: camera 0 is "Camera 1".
    std::string GetCameraTitle(int camera) override { return "Camera " + std::to_string(camera + 1); }
    // A set bit refuses. With refused at 0x2, camera 1 is turned down and every other camera is
    // allowed.
    bool IsCameraAllowed(int camera) override { return !(refused & (1u << camera)); }
    bool CanSearchTextData() override { return textData; }
    bool IsQtxEnterprise() override { return false; }

    // The main window's frame.
    void InvalidatePlayTimeFields(bool, bool) override {}
    // The fields are read as the site's wall clock, through the same zone that TimeZone gives out.
    // The milliseconds are set to 0 whatever the caller passed, so times can be compared to the
    // full minute.
    void SetPlaybackTime(const SYSTEMTIME& local) override {
        playTime.SetLocalTime(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute,
                              local.wSecond, 0, &tz, 1);
    }
    void ApplySearchCameraSelection() override { ++applied; }
    void EnableSearchCameraButtons(int) override {}
    void StartHelp() override { ++helps; }
    void TextDataSearch(int) override {}
    void DownloadDatabase(int) override {}
    void ResetPictureZoom() override {}
    void FitPictureToVideoArea() override {}
    int GetSelectedPictureWidth() override { return pictureWidth; }
    RECT GetVideoArea() override { return videoArea; }
    RECT GetZoomStrip() override { return zoomStrip; }
    void ShowZoomedPicture(int marker, const RECT& picture, const RECT& clipped) override {
        zooms.push_back({marker, picture, clipped});
    }
};

} // namespace panel_test
