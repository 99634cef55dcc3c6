// What the search panel asks of those around it, split by who answers: the main window as a frame
// (its controls, fields, messages and video area: CSearchPanelOwner), the viewers
// (CSearchViewers, with the display window or the popup frame of the mode), and what the panel must
// know of the station, its options, the searched site and the user's rights (CSearchFacts). What
// it asks of playback is CSearchPlayState and CSearchPanelPlay (SearchPanelPlay.h), which the
// playback part answers. The panel is given each once; tests give fakes. Everything here is called
// on the user-interface thread.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/tools/VTime.h"
#include "source/center/playback/SearchPanelPlay.h"

#include <cstdint>
#include <string>

// The display window of single-window mode, as the panel uses it.
class CSearchDisplay {
public:
    virtual ~CSearchDisplay() = default;
    // Whether the overlay holds a grid of n cells of 384 x 288.
    virtual bool OverlayFitsDivision(int n) = 0;
    virtual void SetDivision(int n) = 0;
    virtual bool GetPanorama() = 0;
    virtual void SetPanorama(bool on) = 0;
    virtual void ResetPanoramaCell() = 0;
    virtual void ClearCells() = 0;
    virtual void RetargetSelectedCell() = 0;
    virtual bool IsShown() = 0;
    virtual void SetFullScreen(int on) = 0;
    // Whether one cell is enlarged.
    virtual bool IsSingleCell() = 0;
    // Clears the restore-pending flag and answers whether it was set.
    virtual bool TakeRestorePending() = 0;
    virtual void RestoreOriginalImage() = 0;
    virtual void ApplyImageAdjust(int command, int value) = 0;
    virtual void MarkRelayout() = 0;
    // Re-selects its selected cell (a left button press at 0, 0).
    virtual void ReselectCell() = 0;
};

// The popup frame of popup-viewer mode, as the panel uses it.
class CSearchPopupFrame {
public:
    virtual ~CSearchPopupFrame() = default;
    virtual void SetGrid(int side) = 0;
    virtual bool GetFixedDivision() = 0;
    virtual void SetFixedDivision(bool fixed) = 0;
    virtual void ClearCameraMask() = 0;
    virtual void ResetCells() = 0;
    // Resets the cells other than the current channel's.
    virtual void ResetOtherCells() = 0;
    virtual void SetCurrentChannel(int camera) = 0;
    // -1 when no cell is selected.
    virtual int GetSelectedCell() = 0;
    // Puts a selected cell back into the grid.
    virtual void RestoreSelectedCell() = 0;
    virtual void InvalidateFrame() = 0;
    virtual bool HasPainted() = 0;
    virtual void SetFullScreen(int on) = 0;
    virtual void AdjustSelectedCell(int command) = 0;
    virtual void ZoomSelectedCell(int a, int b) = 0;
};

// The viewers as the panel uses them: the window of the mode, the cameras they show and the
// playback cell the picture zoom works on.
class CSearchViewers {
public:
    virtual ~CSearchViewers() = default;
    // The display window of single-window mode; null in popup-viewer mode or without one.
    virtual CSearchDisplay* GetDisplay() = 0;
    // The popup frame of popup-viewer mode; null in single-window mode or without one.
    virtual CSearchPopupFrame* GetPopupFrame() = 0;
    virtual bool IsPopupViewerMode() = 0;
    // The display mode of the client options.
    virtual int GetDisplayMode() = 0;
    // The display cell the playback's picture zoom works on, -1 for none.
    virtual int GetPlaybackCell() = 0;
    virtual void SetPlaybackCell(int cell) = 0;
    // The cameras shown, and a repaint of every viewer.
    virtual void SetViewerCameras(uint16_t mask) = 0;
    virtual void RedrawAllViewers() = 0;
};

// What the panel must know of the station, its options, the searched site and the user's rights.
class CSearchFacts {
public:
    virtual ~CSearchFacts() = default;
    // The client option that keeps remote search data in the search cache.
    virtual int GetCacheRecording() = 0;
    virtual void SetCacheRecording(int on) = 0;
    virtual int GetSiteModel() = 0;
    virtual bool IsLiteEdition() = 0;
    virtual int GetOemVariant() = 0;
    // The channel value of the site's CC setup (1: 16 channels).
    virtual int GetSiteChannelValue() = 0;
    // The auto-login user's camera rights and the cameras the hardware record marks present.
    virtual uint16_t GetSiteCamState() = 0;
    virtual uint16_t GetPresentCameras() = 0;
    // The camera's title from the hardware record (14 characters at most).
    virtual std::string GetCameraTitle(int camera) = 0;
    virtual bool IsCameraAllowed(int camera) = 0;
    // The user has the text-data right and the site reports text overlay.
    virtual bool CanSearchTextData() = 0;
    virtual bool IsQtxEnterprise() = 0;
};

// The main window as a frame: its date and time fields, its search camera buttons, its tools and
// its video area. The panel presses the window's controls and sends it messages through the
// window it is given as its parent.
class CSearchPanelOwner {
public:
    virtual ~CSearchPanelOwner() = default;

    virtual void InvalidatePlayTimeFields(bool hour, bool minute) = 0;
    // Moves playback to a local date and time of the site (the calendar's date pick) and shows it.
    virtual void SetPlaybackTime(const SYSTEMTIME& local) = 0;
    // The search camera buttons: the selection applied, and the buttons with the panel's search
    // controls enabled or disabled.
    virtual void ApplySearchCameraSelection() = 0;
    virtual void EnableSearchCameraButtons(int enable) = 0;
    // Starts the help program as the main window's Help button does: by its full path, with an
    // argument vector, never through a shell.
    virtual void StartHelp() = 0;
    // The text-data search and database download of the lower right tool area (1, 3, 4).
    virtual void TextDataSearch(int kind) = 0;
    virtual void DownloadDatabase(int kind) = 0;

    // Picture zoom in the search video area.
    virtual void ResetPictureZoom() = 0;
    virtual void FitPictureToVideoArea() = 0;
    // The width of the playback cell's picture; 0 without one.
    virtual int GetSelectedPictureWidth() = 0;
    virtual RECT GetVideoArea() = 0;
    virtual RECT GetZoomStrip() = 0;
    // Moves the zoom marker, invalidates the old picture and the strip, stores the picture
    // rectangle and shows the playback cell's camera in the clipped one.
    virtual void ShowZoomedPicture(int markerX, const RECT& picture, const RECT& clipped) = 0;
};
