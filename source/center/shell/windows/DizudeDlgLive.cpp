// The main window's share of its live view: the live view part (LiveViewPart.h) owns the live
// frame queue, the multi-site control, the live decode thread, the viewers and the camera drop
// target, made with the window and ended before its sites close; the window maps the live view's
// commands here and makes the calls of its handlers into the part's objects through
// CMainLiveCalls (MainLiveCalls.h).
#include "source/center/shell/windows/DizudeDlg.h"

#include "source/center/session/SiteContext.h"
#include "source/center/shell/windows/DizudeLiveLink.h"

CLiveViewPart::Owners CDizudeDlg::LiveViewOwners() {
    CDizudeLiveLink& link = *m_pLiveLink;
    return CLiveViewPart::Owners{
        .host = link, .live = link, .display = link.DisplayOwners(), .popup = link, .drop = link};
}

void CDizudeDlg::MapLiveHandlers() {
    MapCommand(IDC_CURRENT_SCREEN, &CDizudeDlg::OnCurrentScreen);
    MapCommand(IDC_SITE_UP, &CDizudeDlg::OnSiteUp);
    MapCommand(IDC_SITE_DOWN, &CDizudeDlg::OnSiteDown);
    MapCommand(IDC_DIVISION_4, [this] { OnDivision(4); });
    MapCommand(IDC_DIVISION_9, [this] { OnDivision(9); });
    MapCommand(IDC_DIVISION_16, [this] { OnDivision(16); });
    MapCommand(IDC_SHOW_TREE, &CDizudeDlg::OnShowTree);
    MapCommandRange(IDC_CAMERA_FIRST, IDC_CAMERA_FIRST + 15,
                    [this](UINT id) { OnCameraButton(static_cast<int>(id) - IDC_CAMERA_FIRST); });
    MapCommandRange(IDC_OUTPUT_FIRST, IDC_OUTPUT_FIRST + 15,
                    [this](UINT id) { OnOutputButton(static_cast<int>(id) - IDC_OUTPUT_FIRST + 1); });
}
