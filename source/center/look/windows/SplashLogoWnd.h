// The product's logo, shown for two seconds while the main window comes up. The main window opens
// it from its own creation; only one exists at a time, and it deletes itself when its window goes:
// at the end of its two seconds, or with its owner when the owner goes first.
#pragma once

#include "platform/ui/Wnd.h"

#include <memory>
#include <string_view>

class CDibEx;

class CSplashLogoWnd : public CWnd {
public:
    static constexpr UINT_PTR kCloseTimer = 9001;
    static constexpr UINT kShowMs = 2000;
    // The logo files of the image folder, in the order they are tried.
    static constexpr const char* kLogoFiles[] = {"\\RX9Logo.Bmp", "\\ZTLogo.Bmp"};

    // Shows the logo over parent from the image folder (the main window passes g_strImageDir);
    // nothing while the splash is not enabled, when a splash exists already or when no logo file
    // can be read.
    static void ShowSplash(CWnd* parent, std::string_view imageDir);
    // The program's start enables the splash before it makes its main window; off until then, so
    // that a main window made for any other reason (a test) comes up without it.
    static void EnableSplash(bool enable) { s_bEnabled = enable; }
    static bool IsSplashEnabled() { return s_bEnabled; }
    // The splash while it exists; null otherwise.
    static CSplashLogoWnd* GetSplash() { return s_pSplash; }

    ~CSplashLogoWnd() override;
    const CDibEx* GetPicture() const { return m_pDib.get(); }

protected:
    CSplashLogoWnd();
    BOOL Create(CWnd* parent, std::string_view imageDir);
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnPaint() override;
    void OnTimer(UINT_PTR id) override;
    void PostNcDestroy() override;

private:
    static CSplashLogoWnd* s_pSplash;
    static bool s_bEnabled;
    std::unique_ptr<CDibEx> m_pDib;
};
