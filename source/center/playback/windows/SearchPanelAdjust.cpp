// The search panel's image adjustment and zoom: the spinners made from their table, each step of
// an image spinner turned into an adjustment command for the display or the popup frame, the
// zoom spinner's value turned into a picture rectangle in the video area, and the resets.
#include "source/center/playback/windows/SearchPanelDlg.h"

#include "source/center/playback/windows/SearchPanelRules.h"

using namespace search_panel;

// The sender packs a step into the two parameters: the spinner's id in lParam, the direction in
// the low word of wParam and the new value in its high word.
LRESULT CSearchPanelDlg::OnSpinStepped(WPARAM wParam, LPARAM lParam) {
    const int id = static_cast<int>(lParam);
    const int direction = LOWORD(wParam);
    // The cast through int16_t restores the sign: a high word of 0xFFFB becomes -5, not 65531.
    const int value = static_cast<int16_t>(HIWORD(wParam));
    switch (id) {
    case kSpinHour:
    case kSpinMinute:
        HandleTimeSpin(id, direction);
        break;
    case kSpinZoom:
        if (InPopupMode()) {
            if (CSearchPopupFrame* frame = m_viewers.GetPopupFrame())
                frame->ZoomSelectedCell(1, 1);
        } else {
            // The value is read from the spinner itself, not taken from the message.
            ApplyZoomStep(m_spins[QSS_ZOOM].GetValue());
        }
        break;
    case kSpinBrightness:
    case kSpinContrast:
    case kSpinNoise:
    case kSpinDeskew:
    case kSpinGamma:
    case kSpinSmooth:
    case kSpinRotation:
        ImageAdjustStep(id, direction, value);
        break;
    default:
        break;
    }
    return 0;
}

// A pending restore is carried out before the step, so the new adjustment starts from the original
// image; this happens even when the step has no command. The display gets command and value, the
// popup's selected cell only the command.
void CSearchPanelDlg::ImageAdjustStep(int id, int direction, int value) {
    CSearchDisplay* display = m_viewers.GetDisplay();
    if (display && display->TakeRestorePending())
        display->RestoreOriginalImage();
    const int command = AdjustCommand(id, direction);
    // 0 means that this spinner and direction have no command.
    if (!command)
        return;
    if (!InPopupMode()) {
        if (display)
            display->ApplyImageAdjust(command, value);
    } else if (CSearchPopupFrame* frame = m_viewers.GetPopupFrame()) {
        frame->AdjustSelectedCell(command);
    }
}

// The picture is fitted to the video area before its width is read. When ComputeZoom gives no
// result, the picture simply stays fitted.
void CSearchPanelDlg::ApplyZoomStep(int value) {
    m_frame.FitPictureToVideoArea();
    const RECT strip = m_frame.GetZoomStrip();
    ZoomResult zoom{};
    if (!ComputeZoom(m_frame.GetSelectedPictureWidth(), value, m_frame.GetVideoArea(), strip.left,
                     strip.right - strip.left, &zoom))
        return;
    m_frame.ShowZoomedPicture(zoom.markerX, zoom.picture, zoom.clipped);
}

// Commands other than restore are ignored. An existing popup frame takes the restore, otherwise
// the display does; the spinners follow so that they match the restored image.
void CSearchPanelDlg::ResetImageAdjust(int command) {
    if (command != kAdjustRestore)
        return;
    if (CSearchPopupFrame* frame = m_viewers.GetPopupFrame())
        frame->AdjustSelectedCell(kAdjustRestore);
    else if (CSearchDisplay* display = m_viewers.GetDisplay())
        display->ApplyImageAdjust(kAdjustRestore, 0);
    ResetImageSpinners();
}

// Returns FALSE and leaves the spinners alone while the playback allows no time change. Without a
// playback object there is nothing to wait for, and they are reset.
BOOL CSearchPanelDlg::ResetImageSpinners() {
    CSearchPanelPlay* play = m_play.PanelPlay();
    if (play && !play->IsPossibleTimeChange())
        return FALSE;
    // Spinners placed before QSS_BRIGHTNESS in the enumeration keep their values, so a new image
    // spinner must be added after it to be reset too.
    for (int i = QSS_BRIGHTNESS; i < QSS_COUNT; ++i) {
        CVSpinCtrl& spin = m_spins[static_cast<size_t>(i)];
        if (spin.IsInitialized())
            spin.SetValue(spin.GetDefault());
    }
    return TRUE;
}
