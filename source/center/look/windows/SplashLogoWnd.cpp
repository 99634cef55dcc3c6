#include "source/center/look/windows/SplashLogoWnd.h"

#include "platform/imaging/DibEx.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/WinApp.h"

#include <string>

CSplashLogoWnd* CSplashLogoWnd::s_pSplash = nullptr;
bool CSplashLogoWnd::s_bEnabled = false;

CSplashLogoWnd::CSplashLogoWnd() = default;

CSplashLogoWnd::~CSplashLogoWnd() {
    if (s_pSplash == this)
        s_pSplash = nullptr;
}

void CSplashLogoWnd::ShowSplash(CWnd* parent, std::string_view imageDir) {
    if (s_pSplash || !s_bEnabled)
        return;
    auto* splash = new CSplashLogoWnd;
    s_pSplash = splash;
    if (!splash->Create(parent, imageDir)) {
        delete splash;
        return;
    }
    splash->UpdateWindow();
}

BOOL CSplashLogoWnd::Create(CWnd* parent, std::string_view imageDir) {
    m_pDib = std::make_unique<CDibEx>();
    bool read = false;
    for (const char* file : kLogoFiles) {
        if (m_pDib->ReadDib(std::string(imageDir) + file)) {
            read = true;
            break;
        }
    }
    if (!read) {
        m_pDib.reset();
        return FALSE;
    }
    const SIZE size = m_pDib->GetDimensions();
    // Owned by the parent: when the owner goes first, the splash goes with it (and deletes itself),
    // so its timer never reaches a window that is gone.
    // Above every window for its two seconds: the connection a start makes at once opens its
    // progress dialog over the main window, which would hide the logo from the start.
    return CreateEx(WS_EX_TOPMOST, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, size.cx, size.cy),
                    parent, 0);
}

int CSplashLogoWnd::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    CenterWindow();
    SetTimer(kCloseTimer, kShowMs);
    return 0;
}

void CSplashLogoWnd::OnPaint() {
    CPaintDC dc(this);
    if (m_pDib)
        dc.DrawDib(0, 0, *m_pDib, SRCCOPY);
}

void CSplashLogoWnd::OnTimer(UINT_PTR id) {
    if (id != kCloseTimer) {
        CWnd::OnTimer(id);
        return;
    }
    KillTimer(kCloseTimer);
    DestroyWindow(); // deletes this object
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
        app->m_pMainWnd->RedrawWindow(nullptr, nullptr,
                                      RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void CSplashLogoWnd::PostNcDestroy() {
    delete this;
}
