// CWinApp over the Qt application: the message loop is a Qt event loop that the quit message ends.
#include "platform/ui/WinApp.h"

#include "platform/ui/UiThread.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>

#include <memory>

namespace {

CWinApp* g_app = nullptr;
// The quit message: posted, then seen by the loop (or by the next loop to start).
bool g_quitPending = false;
int g_quitCode = 0;
QPointer<QEventLoop> g_runLoop;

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
    for (int i = 1; i < argc && argv; ++i) {
        if (!app->m_lpCmdLine.empty())
            app->m_lpCmdLine += ' ';
        app->m_lpCmdLine += argv[i];
    }
    g_quitCode = 0;
    g_quitPending = false;
    if (!app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}
