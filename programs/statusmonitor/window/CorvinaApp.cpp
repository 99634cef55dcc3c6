#include "programs/statusmonitor/window/CorvinaApp.h"

#include "libs/statuslink/LinkMessages.h"
#include "libs/statuslink/Util.h"
#include "platform/base/LocalMessage.h"
#include "platform/ui/Prompter.h"
#include "programs/statusmonitor/CorvinaStrings.h"
#include "programs/statusmonitor/FrameRules.h"
#include "programs/statusmonitor/window/CorvinaDoc.h"
#include "programs/statusmonitor/window/MainFrame.h"

CCorvinaApp::CCorvinaApp() : CWinApp(kAppName) {}

CCorvinaApp::~CCorvinaApp() = default;

BOOL CCorvinaApp::InitInstance() {
    m_nDirectConnect = corvina::AsksDirectConnect(m_lpCmdLine) ? 1 : 0;
    corvina::UseCorvinaStringTables();
    ui::SetApplicationTitle(CMainFrame::Title());
    // The other programs of the station are found by their window titles.
    CUtil::SetProgramActivator([](const std::string& title) {
        return plat::PostLocalMessage(title, osprane::WM_ACTIVATE_PROGRAM, 0, 0);
    });
    // The document lives as long as the program; the frame goes with its window.
    static CCorvinaDoc document;
    document.OnNewDocument();
    auto* frame = new CMainFrame(m_nDirectConnect != 0);
    if (!frame->CreateMonitor(&document))
        return FALSE;
    m_pMainWnd = frame;
    frame->InitialUpdateFrame(&document, TRUE);
    return TRUE;
}
