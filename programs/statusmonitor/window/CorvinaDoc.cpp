/*
 * Offers document commands to the main frame's view tree first, falling back on CDocument when no
 * live frame exists or no pane responds.
 */
#include "programs/statusmonitor/window/CorvinaDoc.h"

#include "platform/ui/WinApp.h"
#include "programs/statusmonitor/window/MainFrame.h"

IMPLEMENT_DYNCREATE(CCorvinaView, CView)

BOOL CCorvinaDoc::OnCmdMsg(UINT id, int code) {
    CWinApp* app = AfxGetApp();
    auto* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
    if (frame && ::IsWindow(frame->m_hWnd) && frame->RouteThroughViewTree(id, code))
        return TRUE;
    return CDocument::OnCmdMsg(id, code);
}
