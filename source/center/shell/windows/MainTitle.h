// The main window's title as the station's other programs find the window by it, a part of the
// window: the product title with the text of the moment, data\PID.dat (unless the client runs from
// a CD) and the listener under the title that takes the outside messages the window answers (a
// second copy's request, the backup server's reports). It reaches the window only through
// CMainTitle::Window.
#pragma once

#include "source/center/common/windows/MainWindowCalls.h"

#include <memory>
#include <string>

namespace ui {
class LocalMessageLink;
}

class CMainTitle {
public:
    class Window : public CMainWindowCalls {
    public:
        virtual void ShowTitle(const std::string& title) = 0;
        // The window's handle the listener posts to; null before the window is made.
        virtual HWND Handle() = 0;
        virtual bool IsRunFromCd() = 0;
        // A listener under the title that takes only the outside messages the window answers.
        virtual std::unique_ptr<ui::LocalMessageLink> MakeListener(const std::string& title) = 0;
    };

    explicit CMainTitle(Window& window);
    ~CMainTitle();
    CMainTitle(const CMainTitle&) = delete;
    CMainTitle& operator=(const CMainTitle&) = delete;

    // The title: the product title, then " - " and the text when there is one; unless the client
    // runs from a CD, data\PID.dat receives the title and its NUL (replaced whole), so that other
    // programs of the station find this window. A changed title moves the listener.
    void Set(const std::string& text);
    // The title under which the window listens for other programs' messages; empty when it does
    // not listen.
    std::string ListeningTitle() const;
    // Other programs' messages stop with the window's handle.
    void StopListening();

private:
    void ListenUnderTitle(const std::string& title);

    Window& m_window;
    std::unique_ptr<ui::LocalMessageLink> m_pLink;
};
