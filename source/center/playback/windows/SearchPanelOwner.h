// What the search panel asks of the main window and of its display windows; what it asks of
// playback is CSearchPanelPlay (SearchPanelPlay.h), which the owner hands it. The main window
// implements these over its own members; tests give fakes. Everything here is called on the
// user-interface thread.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/tools/VTime.h"
#include "source/center/playback/SearchPanelPlay.h"

#include <cstdint>
#include <string>

class CWnd;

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

// The main window.
class CSearchPanelOwner {
public:
    virtual ~CSearchPanelOwner() = default;

    // The window whose controls the panel presses (by id), whose camera buttons it checks and to
    // which it sends its messages.
    virtual CWnd* GetMainWnd() = 0;
    // Null when there is none.
    virtual CSearchPanelPlay* GetPlayThread() = 0;
    virtual CSearchDisplay* GetDisplay() = 0;
    virtual CSearchPopupFrame* GetPopupFrame() = 0;
    // The connected site's zone (its site information); null: this machine's.
    virtual const TIME_ZONE_INFORMATION* GetSiteTimeZone() = 0;

    // Playback values.
    virtual CVTime GetPlayTime() = 0;
    virtual void SetPlayTime(const CVTime& time) = 0;
    virtual void InvalidatePlayTimeFields(bool hour, bool minute) = 0;
    // Moves playback to a local date and time of the site (the calendar's date pick).
    virtual void SetPlaybackTime(const SYSTEMTIME& local) = 0;
    virtual uint16_t GetPlayCameraMask() = 0;
    virtual void SetPlayCameraMask(uint16_t mask) = 0;
    virtual uint16_t GetDivisionCameraMask() = 0;
    virtual void SetDivisionCameraMask(uint16_t mask) = 0;
    virtual int GetSkipCount() = 0;
    virtual void SetSkipCount(int count) = 0;
    virtual int GetDelayPosition() = 0;
    // The delay slider's position and the pause between frames it gives.
    virtual void SetDelay(int position, long delayMs) = 0;
    // The days of the play time's month with recordings (bit d-1 = day d).
    virtual uint32_t GetMonthDayMask() = 0;

    // Client options.
    virtual bool IsPopupViewerMode() = 0;
    virtual int GetDisplayMode() = 0;
    virtual int GetCacheRecording() = 0;
    virtual void SetCacheRecording(int on) = 0;

    // The connected site and the station.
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

    // Main-window work.
    virtual void ApplySearchCameraSelection() = 0;
    virtual void ResetPictureZoom() = 0;
    // The selected display cell, -1 for none.
    virtual int GetSelectedCell() = 0;
    virtual void SetSelectedCell(int cell) = 0;
    // Enables or disables the search camera buttons and the panel's search controls.
    virtual void EnableSearchCameraButtons(int enable) = 0;
    // The viewer manager: the cameras shown, and a repaint of every viewer.
    virtual void SetViewerCameras(uint16_t mask) = 0;
    virtual void RedrawAllViewers() = 0;
    // Starts the help program as the main window's Help button does: by its full path, with an
    // argument vector, never through a shell.
    virtual void StartHelp() = 0;
    // The text-data search and database download of the lower right tool area (1, 3, 4).
    virtual void TextDataSearch(int kind) = 0;
    virtual void DownloadDatabase(int kind) = 0;

    // Picture zoom.
    virtual void FitPictureToVideoArea() = 0;
    // The width of the selected cell's picture; 0 without one.
    virtual int GetSelectedPictureWidth() = 0;
    virtual RECT GetVideoArea() = 0;
    virtual RECT GetZoomStrip() = 0;
    // Moves the zoom marker, invalidates the old picture and the strip, stores the picture
    // rectangle and shows the selected camera in the clipped one.
    virtual void ShowZoomedPicture(int markerX, const RECT& picture, const RECT& clipped) = 0;
};
