// The main window as the playback threads and the search panel reach it: the threads through
// CDizudeDlgPlayback (on their own threads: every window change posted; their pictures and play
// times go to the viewers and the playback part, not here), the panel through the window's frame
// (CSearchPanelOwner), the viewers (CSearchViewers) and the station's and site's facts
// (CSearchFacts); the panel reaches the playback part itself. The search part makes it and answers
// through it, over the search's window interface and the parts the search was handed; the window
// keeps it, so that it outlives the playback part's thread. One object of its own, as the
// interfaces name some operations as the window does with other meanings.
#pragma once

#include "libs/playengine/DizudeDlgPlayback.h"
#include "source/center/playback/windows/MainSearch.h"
#include "source/center/playback/windows/SearchPanelOwner.h"

class CPopupViewerFrame;
class CWnd;
class CVideoDisplayDlg;

class CDizudePlaybackLink : public CDizudeDlgPlayback,
                            public CSearchPanelOwner,
                            public CSearchViewers,
                            public CSearchFacts {
public:
    // The search that makes it, the window as the search and as the search panel reach it and what
    // the search works on.
    CDizudePlaybackLink(CMainSearch& search, CMainSearch::Window& window,
                        CMainSearch::PanelWindow& panelWindow, const CMainSearch::Parts& parts);

    // CDizudeDlgPlayback (playback threads)
    void SetPlayButtonState(int which, int state) override;
    bool PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    int GetFrameSkipSelection() override;
    void ClearFrameSkipSelection() override;
    int GetAudioPlaySwitch() override;
    int IsSearchRecording() override;
    // Both interfaces': a thread's call is posted.
    void EnableSearchCameraButtons(int enable) override;
    bool HasSearchPanel() override;
    void CheckPlayButton(int which, int state) override;
    void IndexSearchProgress(int phase, int kind) override;

    // CSearchViewers (the panel, on the window's thread)
    // The display window of single-window mode; null in popup-viewer mode or without one.
    CSearchDisplay* GetDisplay() override;
    // The popup viewer frame of popup-viewer mode; null in single-window mode or without one.
    CSearchPopupFrame* GetPopupFrame() override;
    bool IsPopupViewerMode() override;
    int GetDisplayMode() override;
    int GetPlaybackCell() override;
    void SetPlaybackCell(int cell) override;
    void SetViewerCameras(uint16_t mask) override;
    void RedrawAllViewers() override;

    // CSearchPanelOwner (the panel, on the window's thread)
    void InvalidatePlayTimeFields(bool hour, bool minute) override;
    void SetPlaybackTime(const SYSTEMTIME& local) override;
    void ApplySearchCameraSelection() override;
    void StartHelp() override;
    void TextDataSearch(int kind) override;
    void DownloadDatabase(int kind) override;
    void ResetPictureZoom() override;
    void FitPictureToVideoArea() override;
    int GetSelectedPictureWidth() override;
    RECT GetVideoArea() override;
    RECT GetZoomStrip() override;
    void ShowZoomedPicture(int markerX, const RECT& picture, const RECT& clipped) override;

    // CSearchFacts (the panel, on the window's thread)
    int GetCacheRecording() override;
    void SetCacheRecording(int on) override;
    int GetSiteModel() override;
    bool IsLiteEdition() override;
    int GetOemVariant() override;
    int GetSiteChannelValue() override;
    uint16_t GetSiteCamState() override;
    uint16_t GetPresentCameras() override;
    std::string GetCameraTitle(int camera) override;
    bool IsCameraAllowed(int camera) override;
    bool CanSearchTextData() override;
    bool IsQtxEnterprise() override { return false; }

private:
    // The main window's display window as the panel uses it.
    class PanelDisplay : public CSearchDisplay {
    public:
        explicit PanelDisplay(CDizudePlaybackLink& link) : m_link(link) {}
        bool OverlayFitsDivision(int n) override;
        void SetDivision(int n) override;
        bool GetPanorama() override;
        void SetPanorama(bool on) override;
        void ResetPanoramaCell() override;
        void ClearCells() override;
        void RetargetSelectedCell() override;
        bool IsShown() override;
        void SetFullScreen(int on) override;
        bool IsSingleCell() override;
        bool TakeRestorePending() override;
        void RestoreOriginalImage() override;
        void ApplyImageAdjust(int command, int value) override;
        void MarkRelayout() override;
        void ReselectCell() override;
        // Null when the window is gone.
        CVideoDisplayDlg* Window();

    private:
        CDizudePlaybackLink& m_link;
    };

    // The popup viewer frame as the panel uses it.
    class PanelFrame : public CSearchPopupFrame {
    public:
        explicit PanelFrame(CDizudePlaybackLink& link) : m_link(link) {}
        void SetGrid(int side) override;
        bool GetFixedDivision() override;
        void SetFixedDivision(bool fixed) override;
        void ClearCameraMask() override;
        void ResetCells() override;
        void ResetOtherCells() override;
        void SetCurrentChannel(int camera) override;
        int GetSelectedCell() override;
        void RestoreSelectedCell() override;
        void InvalidateFrame() override;
        bool HasPainted() override;
        void SetFullScreen(int on) override;
        void AdjustSelectedCell(int command) override;
        void ZoomSelectedCell(int in, int reset) override;
        // Null when the frame is gone.
        CPopupViewerFrame* Frame();

    private:
        CDizudePlaybackLink& m_link;
    };

    CMainSearch& m_search;
    CMainSearch::Window& m_window;
    CMainSearch::PanelWindow& m_panelWindow;
    // The window the threads post to, taken once: their calls do not go through the interface.
    CWnd& m_postTo;
    CMainSearch::Parts m_parts;
    PanelDisplay m_display;
    PanelFrame m_frame;
};
