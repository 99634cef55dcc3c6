// The search panel's buttons and the camera choice: the buttons press the main window's own
// playback and tool buttons; the divisions, the button bar, the panorama view, the zoom tool, the
// cache-recording switch, full screen and close; and the playback camera mask kept in step with
// the time line and the main window's camera buttons.
#include "source/center/playback/windows/SearchPanelDlg.h"

#include "platform/strings/ResString.h"
#include "platform/ui/Button.h"
#include "platform/ui/LocalMessageLink.h"
#include "platform/videodb/VUtil.h"
#include "source/center/playback/windows/SearchPanelRules.h"

using namespace search_panel;

namespace {

constexpr int kStatusPaused = 7;
// The button bar's notification value and its slots.
constexpr UINT kBarNotify = 1;
constexpr int kBarSlots = 6;
// The text-data manager's result windows, closed with the panel.
constexpr const char* kQtxResults = "QTX Data Manager :: Search results";
constexpr const char* kQtxEnterpriseResults = "QTX Data Manager Enterprise :: Search results";
// Upper limit of the close requests CloseSequence posts.
constexpr int kResultWindowsClosed = 6;

} // namespace

// Sends a mouse press and release to the main window's own control, so the panel needs no playback
// logic of its own. Both messages are sent, not posted: the control has handled them when this
// returns. Without a main window or such a control nothing happens.
void CSearchPanelDlg::PressMainControl(int id) {
    CWnd* main = MainWnd();
    CWnd* control = main ? main->GetDlgItem(id) : nullptr;
    if (!control)
        return;
    control->SendMessage(WM_LBUTTONDOWN, 0, 0);
    control->SendMessage(WM_LBUTTONUP, 0, 0);
}

void CSearchPanelDlg::OnPanelButton(int button) {
    switch (button) {
    case QSB_STOP:
        // Both direction buttons are raised before the stop is passed on, so neither is left
        // looking pushed.
        CheckPlayButton(1, 0);
        CheckPlayButton(0, 0);
        PressMainControl(IDC_MAIN_STOP);
        break;
    case QSB_STEPBACK:
        PressMainControl(IDC_MAIN_STEPBACK);
        break;
    case QSB_PLAY:
        PressMainControl(IDC_MAIN_PLAY);
        break;
    case QSB_STEPFORWARD:
        PressMainControl(IDC_MAIN_STEPFORWARD);
        break;
    case QSB_LAST:
        PressMainControl(IDC_MAIN_LAST);
        break;
    case QSB_FIRST:
        PressMainControl(IDC_MAIN_FIRST);
        break;
    case QSB_BACKPLAY:
        PressMainControl(IDC_MAIN_BPLAY);
        break;
    case QSB_PRINT:
        PressMainControl(IDC_MAIN_PRINT);
        break;
    case QSB_BACKUP:
        PressMainControl(IDC_MAIN_SAVE);
        break;
    case QSB_AUDIO:
        PressMainControl(IDC_MAIN_AUDIO);
        break;
    case QSB_CLOSE:
        CloseSequence();
        break;
    case QSB_HIDE:
        ShowWindow(SW_HIDE);
        m_search.ShowPannel(FALSE);
        break;
    case QSB_DIV4:
    case QSB_DIV9:
    case QSB_DIV16: {
        SetDivision(button == QSB_DIV4 ? 4 : button == QSB_DIV9 ? 9 : 16);
        // Read after SetDivision, which may have chosen other cameras for the new grid.
        const uint16_t mask = m_play.SearchCameras();
        SelectCamera(1, &mask);
        break;
    }
    case QSB_BAR: {
        // The bar has no window if CreateButtonBar failed or has not run.
        if (!m_bar.m_hWnd)
            break;
        // The bar opens with its top left corner on that of its button, in screen coordinates.
        CRect r;
        m_buttons[QSB_BAR].GetWindowRect(&r);
        m_bar.ShowAt(r.left, r.top);
        break;
    }
    case QSB_FULLSCREEN:
        FullScreen();
        break;
    case QSB_BOOKMARK:
        if (CWnd* main = MainWnd())
            main->SendMessage(WM_OPEN_BOOKMARKS, 0, 0);
        break;
    case QSB_REFRESH:
        LoadDay(m_play.PlayTime());
        break;
    case QSB_PANORAMA:
        OnPanorama(m_buttons[QSB_PANORAMA].GetCheck() != FALSE);
        break;
    case QSB_ZOOMTOOL:
        NextZoomTool(true);
        break;
    case QSB_RECORD:
        // ShowRecordState reads the switch back, so it has to be flipped first.
        m_facts.SetCacheRecording(m_facts.GetCacheRecording() ? 0 : 1);
        ShowRecordState();
        break;
    case QSB_UNDO:
        ResetImageAdjust(kAdjustRestore);
        break;
    case BTN_EXPAND:
        ToggleExpand();
        break;
    case BTN_ADJUST:
        ShowToolGroup(kToolAdjust);
        break;
    case BTN_TEXTDATA:
        ShowToolGroup(kToolTextData);
        break;
    case BTN_HELP:
        m_frame.StartHelp();
        break;
    case BTN_POS:
        m_frame.TextDataSearch(1);
        break;
    case BTN_CARD:
        m_frame.TextDataSearch(3);
        break;
    case BTN_COUNT_OBJECTS:
        m_frame.TextDataSearch(4);
        break;
    case BTN_DOWNLOAD1:
        m_frame.DownloadDatabase(1);
        break;
    case BTN_DOWNLOAD3:
        m_frame.DownloadDatabase(3);
        break;
    case BTN_DOWNLOAD4:
        m_frame.DownloadDatabase(4);
        break;
    default:
        break;
    }
}

// Touches the button only if its state really differs. Both sides are reduced to true or false
// first, so a pushed value of 5 counts as equal to a checked button.
void CSearchPanelDlg::CheckPlayButton(int forward, int pushed) {
    CExtButton& b = m_buttons[forward ? QSB_PLAY : QSB_BACKPLAY];
    if (b.m_hWnd && (b.GetCheck() != FALSE) != (pushed != 0))
        b.SetCheck(pushed ? TRUE : FALSE);
}

LRESULT CSearchPanelDlg::OnSliderMoved(WPARAM wParam, LPARAM lParam) {
    if (wParam != 1)
        return 0;
    const HWND hwnd = reinterpret_cast<HWND>(lParam);
    int pos = 0;
    // The handle is tested for null because a slider not yet created also has a null handle and
    // would otherwise match.
    if (hwnd && hwnd == m_skip.m_hWnd) {
        if (!m_skip.GetPos(&pos))
            return 0;
        // The slider's position serves both as the speed and, if a playback object exists, as its
        // frame skip count.
        m_play.SetSpeed(pos);
        if (CSearchPanelPlay* play = m_play.PanelPlay())
            play->SetFrameSkipCnt(pos);
    } else if (hwnd && hwnd == m_delay.m_hWnd) {
        if (!m_delay.GetPos(&pos))
            return 0;
        // The position is stored together with the delay CVUtil derives from it.
        m_play.SetDelay(pos, CVUtil::GetDelay(pos));
    }
    return 0;
}

// Changes the grid, then picks cameras for it, unless a panorama or a fixed division holds them.
// Nothing is changed when the display's overlay does not fit the new division or the playback
// allows no time change, so both checks must stay ahead of the first setter.
void CSearchPanelDlg::SetDivision(int n) {
    const bool popup = InPopupMode();
    CSearchDisplay* display = m_viewers.GetDisplay();
    CSearchPopupFrame* frame = m_viewers.GetPopupFrame();
    if (!popup && display && !display->OverlayFitsDivision(n))
        return;
    if (CSearchPanelPlay* play = m_play.PanelPlay(); play && !play->IsPossibleTimeChange())
        return;
    bool fixed = false;
    if (!popup) {
        if (display) {
            display->SetDivision(n);
            fixed = display->GetPanorama();
        }
    } else if (frame) {
        frame->SetGrid(PopupGridSide(n));
        fixed = frame->GetFixedDivision();
    }
    if (!fixed) {
        // A camera qualifies only if the station permits it and its bit is set here: with 0x0005,
        // only cameras 0 and 2 can pass the test below.
        const uint16_t present = GetAllowedCameras();
        const uint16_t mask =
            FirstCamerasMask(n, [&](int i) { return m_facts.IsCameraAllowed(i) && (present & (1u << i)); });
        m_play.SetSearchCameras(mask);
        m_search.SetSelectedCamera(mask, TRUE);
        // The time line has the last word: its selection is read back after the mask is set and
        // replaces that mask in the playback, so the two cannot differ.
        const uint16_t selected = m_search.GetSelectedCamera();
        m_play.SetSearchCameras(selected);
        m_play.SetFixedDivisionCameras(selected);
        m_frame.ApplySearchCameraSelection();
        if (popup)
            UpdatePlayCameras();
    } else if (m_viewers.GetDisplayMode() == 0) {
        m_play.SetFixedDivisionCameras(FixedDivisionMask(n));
    }
    // Done only after both branches have stored the fixed division cameras, because
    // UpdatePlayCameras shows those, not the mask, in a panorama.
    if (m_viewers.GetDisplayMode() == 0)
        UpdatePlayCameras();
    // Stopped, the new grid shows each of its cameras' pictures at the play time at once, as a
    // click on that minute of the time line would, instead of the one picture shown before.
    if (!fixed)
        PlayFromTime(m_play.PlayTime());
}

// Takes the slot size from m_barCell and the pictures from the layout, so both must be set before.
// The division itself is given as the button's value, and OnBarPressed expects it back in lParam.
void CSearchPanelDlg::CreateButtonBar() {
    const CVRect& cell = m_barCell;
    if (!m_bar.CreateButtons(kBarSlots, cell.Width(), cell.Height(), this, kBarNotify,
                             BUTTONBAR_HIDE_ON_PRESS))
        return;
    for (int division : BarDivisions(m_facts.GetSiteModel())) {
        const int b = division == 4 ? QSB_DIV4 : division == 9 ? QSB_DIV9 : QSB_DIV16;
        const CVRect& c = m_pLayout->m_button[static_cast<size_t>(b)].cell;
        m_bar.AddButton(&m_btnImage, c.GetRect(), division);
    }
}

// The cell is remembered even when the button does not exist yet, since CreateButtonBar sizes its
// slots from it. The skin takes the cell's size first, then its corner in the image.
void CSearchPanelDlg::SetBarCell(const CVRect& cell) {
    m_barCell = cell;
    CExtButton& b = m_buttons[QSB_BAR];
    if (b.m_hWnd)
        b.ChangeSkin({{cell.Width(), cell.Height()}, {cell.left, cell.top}});
}

// Does what the panel's own division buttons do and then shows the chosen division on the bar's
// button. Values other than 4, 9 and 16 are ignored.
LRESULT CSearchPanelDlg::OnBarPressed(WPARAM, LPARAM lParam) {
    const int n = static_cast<int>(lParam);
    if (n != 4 && n != 9 && n != 16)
        return 0;
    SetDivision(n);
    const uint16_t mask = m_play.SearchCameras();
    SelectCamera(1, &mask);
    SetBarCell(m_pLayout->BarCell(n));
    return 0;
}

// The one place that spreads the camera mask: the playback, the viewers and the main window's
// camera buttons all get it from here. Call it after SetSearchCameras, or they keep showing the
// old choice.
void CSearchPanelDlg::UpdatePlayCameras() {
    const bool popup = InPopupMode();
    // Cameras without recordings allowed here drop out for good, since the result is stored back:
    // a choice of 0x000F with 0x0005 allowed becomes 0x0005.
    const uint16_t mask = static_cast<uint16_t>(m_play.SearchCameras() & GetAllowedCameras());
    m_play.SetSearchCameras(mask);
    if (CSearchPanelPlay* play = m_play.PanelPlay()) {
        play->SetCameraSelect(mask);
        // Nothing left to play while playing: the playback pauses.
        if (!mask && !play->IsPossibleTimeChange())
            play->SetPlayStatus(kStatusPaused);
    }
    m_frame.ResetPictureZoom();
    m_viewers.SetPlaybackCell(-1);
    CSearchDisplay* display = m_viewers.GetDisplay();
    CSearchPopupFrame* frame = m_viewers.GetPopupFrame();
    if (!popup) {
        // In a panorama the cells belong to the fixed division, so the viewers get its cameras
        // while the playback keeps the mask.
        m_viewers.SetViewerCameras(display && display->GetPanorama() ? m_play.FixedDivisionCameras() : mask);
    } else {
        // A popup with a fixed division keeps the viewer cameras it has.
        if (!frame || !frame->GetFixedDivision())
            m_viewers.SetViewerCameras(mask);
        if (frame)
            frame->InvalidateFrame();
    }
    // Bit i belongs to the button IDC_MAIN_CAMERA_FIRST + i, so 0x0005 checks the first and the
    // third. Only the check mark is set; a press would start the selection over again.
    if (CWnd* main = MainWnd())
        for (int i = 0; i < 16; ++i)
            if (CWnd* button = main->GetDlgItem(IDC_MAIN_CAMERA_FIRST + i))
                button->SendMessage(BM_SETCHECK, (mask >> i) & 1 ? BST_CHECKED : BST_UNCHECKED, 0);
    // The mark must be set before the redraw below, so that the redraw can take it into account.
    if (!popup && display)
        display->MarkRelayout();
    m_viewers.RedrawAllViewers();
}

// Pushing narrows the playback to the first usable camera and empties the cells; releasing clears
// the selection and returns the bar's button to the division of four. The display's panorama and
// the popup's fixed division play the same part, each in its own mode.
void CSearchPanelDlg::OnPanorama(bool pushed) {
    const bool popup = InPopupMode();
    CSearchDisplay* display = m_viewers.GetDisplay();
    CSearchPopupFrame* frame = m_viewers.GetPopupFrame();
    if (!popup) {
        if (display)
            display->SetPanorama(pushed);
    } else if (frame) {
        frame->SetFixedDivision(pushed);
    }
    if (pushed) {
        if (!popup) {
            if (display)
                display->ResetPanoramaCell();
            LockForPlayback(0);
            if (display)
                display->ClearCells();
        } else {
            if (frame)
                frame->ClearCameraMask();
            LockForPlayback(0);
            if (frame)
                frame->ResetCells();
        }
        const uint16_t allowed = GetAllowedCameras();
        int first = -1;
        // Stops at the first camera that is both permitted and allowed: if 0x000C is allowed and
        // both are permitted, first becomes 2. It stays -1 when none qualifies.
        for (int i = 0; i < 16 && first < 0; ++i)
            if (m_facts.IsCameraAllowed(i) && (allowed & (1u << i)))
                first = i;
        if (first < 0) {
            // No camera to show: the toggle goes back up and nothing else changes.
            m_buttons[QSB_PANORAMA].SetCheck(FALSE);
            if (!popup && display)
                display->SetPanorama(false);
            else if (popup && frame)
                frame->SetFixedDivision(false);
            return;
        }
        uint16_t mask = static_cast<uint16_t>(1u << first);
        m_play.SetSearchCameras(mask);
        UpdatePlayCameras();
        SelectCamera(1, &mask);
        if (popup && frame)
            frame->SetCurrentChannel(first);
        // Read again because the calls above may have changed the stored cameras; the result is
        // cut to the allowed ones and selected anew.
        mask = static_cast<uint16_t>(m_play.SearchCameras() & allowed);
        m_play.SetSearchCameras(mask);
        SelectCamera(1, &mask);
        return;
    }
    if (popup) {
        if (frame)
            frame->ResetOtherCells();
    } else if (display) {
        display->RetargetSelectedCell();
    }
    // Emptied before the main window is told to apply the selection, otherwise the panorama's
    // single camera would stay chosen.
    m_play.SetSearchCameras(0);
    m_frame.ApplySearchCameraSelection();
    SetBarCell(m_pLayout->BarCell(4));
    if (popup) {
        if (frame)
            frame->ClearCameraMask();
    } else if (display) {
        display->ResetPanoramaCell();
    }
}

// With advance false the mode stays and only the button's picture and tip are set to match it.
void CSearchPanelDlg::NextZoomTool(bool advance) {
    // The modes run 0, 1, 2 and back to 0, which keeps the index inside the three tips and cells.
    if (advance)
        m_wZoomMode = static_cast<uint16_t>((m_wZoomMode + 1) % 3);
    static constexpr uint32_t kTips[3] = {63219, 63220, 63221};
    const CVRect& cell = m_pLayout->m_zoomCell[m_wZoomMode];
    // The text is kept in a member because the button is given a bare character pointer to it
    // below.
    m_tips[QSB_ZOOMTOOL] = LoadResString(kTips[m_wZoomMode]);
    CreateSkinButton(QSB_ZOOMTOOL, cell, m_pLayout->m_button[QSB_ZOOMTOOL].pos, 1002,
                     m_tips[QSB_ZOOMTOOL].c_str(), QS_GROUP_ZOOMTOOL);
    CExtButton& b = m_buttons[QSB_ZOOMTOOL];
    if (b.m_hWnd) {
        b.ChangeSkin({{cell.Width(), cell.Height()}, {cell.left, cell.top}});
        b.SetToolTip(m_tips[QSB_ZOOMTOOL].c_str());
    }
}

// May be called before the layout or the button exists and then does nothing. Cell 1 is the
// picture for recording switched on, cell 0 for off.
void CSearchPanelDlg::ShowRecordState() {
    if (!m_pLayout)
        return;
    CExtButton& b = m_buttons[QSB_RECORD];
    if (!b.m_hWnd)
        return;
    const CVRect& cell = m_pLayout->m_recordCell[m_facts.GetCacheRecording() ? 1 : 0];
    b.ChangeSkin({{cell.Width(), cell.Height()}, {cell.left, cell.top}});
}

// Leaves the panorama first, while the viewers are still up, then closes the result windows, hides
// the panel and only at the end presses the main window's close button.
void CSearchPanelDlg::CloseSequence() {
    if (m_buttons[QSB_PANORAMA].m_hWnd && m_buttons[QSB_PANORAMA].GetCheck()) {
        // Raising the button alone does not leave the panorama, so OnPanorama is called as well.
        m_buttons[QSB_PANORAMA].SetCheck(FALSE);
        OnPanorama(false);
    }
    // The text-data manager's result windows are found by their title among the local programs'
    // windows; each found one is asked to close.
    const char* title = m_facts.IsQtxEnterprise() ? kQtxEnterpriseResults : kQtxResults;
    // The title is looked up afresh in each pass, and a pass that finds no window does nothing.
    for (int i = 0; i < kResultWindowsClosed; ++i)
        if (ui::FindProgramWindow(title))
            ui::PostProgramSysCommand(title, SC_CLOSE);
    ShowWindow(SW_HIDE);
    PressMainControl(IDC_MAIN_CLOSE);
}

// Needs a display that is shown or a popup frame that has painted; otherwise no full screen is
// set. Only the popup case hides the panel. The current cameras are selected again at the end in
// either case.
void CSearchPanelDlg::FullScreen() {
    if (!InPopupMode()) {
        CSearchDisplay* display = m_viewers.GetDisplay();
        if (display && display->IsShown())
            display->SetFullScreen(1);
    } else if (CSearchPopupFrame* frame = m_viewers.GetPopupFrame(); frame && frame->HasPainted()) {
        frame->SetFullScreen(1);
        ShowWindow(SW_HIDE);
    }
    const uint16_t mask = m_play.SearchCameras();
    SelectCamera(1, &mask);
}
