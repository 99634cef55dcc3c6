// CWinApp over the Qt application: the message loop is a Qt event loop that the quit message ends.
#include "platform/ui/WinApp.h"

#include "platform/base/TerminationSignal.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>

namespace {

CWinApp* g_app = nullptr;
// The quit message: posted, then seen by the loop (or by the next loop to start).
bool g_quitPending = false;
int g_quitCode = 0;
QPointer<QEventLoop> g_runLoop;
// How soon an end request looks again for the modal loops it ended.
constexpr int kModalEndRetryMs = 10;

// The end request reaches the program once no message box or modal dialog is open above its main
// window, the toolkit's own inside them included (the print dialog's file dialog): those are ended
// first (nobody may be there to answer them), and the program's close runs when their loops have
// returned.
void EndWhenNothingModalAbove(CWinApp* app) {
    if (AfxGetApp() != app)
        return;
    if (ui::EndModalRunsAbove(app->m_pMainWnd)) {
        QTimer::singleShot(kModalEndRetryMs, [app] { EndWhenNothingModalAbove(app); });
        return;
    }
    app->OnEndRequest();
}

} // namespace

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName ? appName : "") {
    g_app = this;
}

CWinApp::~CWinApp() {
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::Run() {
    if (!g_quitPending) {
        QEventLoop loop;
        g_runLoop = &loop;
        loop.exec();
        g_runLoop = nullptr;
    }
    g_quitPending = false;
    return ExitInstance();
}

int CWinApp::ExitInstance() {
    return QuitCode();
}

BOOL CWinApp::OnCmdMsg(UINT, int) {
    return FALSE;
}

void CWinApp::OnEndRequest() {
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        m_pMainWnd->PostMessage(WM_CLOSE);
    else
        PostQuitMessage(0);
}

int CWinApp::QuitCode() const {
    return g_quitCode;
}

CWinApp* AfxGetApp() {
    return g_app;
}

void PostQuitMessage(int exitCode) {
    ui::PostToUiThread([exitCode] {
        g_quitPending = true;
        g_quitCode = exitCode;
        if (g_runLoop)
            g_runLoop->exit(exitCode);
    });
}

int AfxWinMain(int argc, char** argv) {
    CWinApp* app = AfxGetApp();
    if (!app)
        return -1;
    std::unique_ptr<QApplication> own;
    static int s_argc = 0;
    if (!QApplication::instance()) {
        s_argc = argc;
        own = std::make_unique<QApplication>(s_argc, argv);
    }
    // Only the main window ends the program, not the last window to close.
    QApplication::setQuitOnLastWindowClosed(false);
    app->m_lpCmdLine.clear();
    // Qt takes its own arguments (-geometry, -display …) out of argv and lowers the count.
    const int count = own ? s_argc : argc;
    for (int i = 1; i < count && argv; ++i) {
        if (!app->m_lpCmdLine.empty())
            app->m_lpCmdLine += ' ';
        app->m_lpCmdLine += argv[i];
    }
    g_quitCode = 0;
    g_quitPending = false;
    // From here on the system's end request becomes the program's own close on this thread; a
    // start that runs the program's window modally is covered too.
    plat::TerminationSignal endRequest;
    std::unique_ptr<QSocketNotifier> endWatch;
    if (endRequest.IsArmed()) {
        endWatch = std::make_unique<QSocketNotifier>(endRequest.ReadFd(), QSocketNotifier::Read);
        QObject::connect(endWatch.get(), &QSocketNotifier::activated, [&endRequest, app] {
            if (endRequest.TakeSignal())
                EndWhenNothingModalAbove(app);
        });
    }
    if (!app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}
