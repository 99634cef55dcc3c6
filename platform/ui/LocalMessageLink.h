// A window that other programs of the station find by its title and post to: the link listens
// under the title (plat::LocalMessageListener), Qt's loop watches the listener's socket, and each
// message that arrives is posted to the window as a window message, handled on the UI thread like
// any other. Only the messages the window names are taken, since their parameters come from
// another program: they must be plain numbers, never pointers. WM_SYSCOMMAND is taken only with
// the system's own commands (restore, minimise, close...), never the window's menu commands.
#pragma once

#include "platform/base/LocalMessage.h"
#include "platform/ui/WinDefs.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class QSocketNotifier;

namespace ui {

class LocalMessageLink {
public:
    LocalMessageLink(std::string_view title, std::initializer_list<UINT> accepted);
    ~LocalMessageLink();
    LocalMessageLink(const LocalMessageLink&) = delete;
    LocalMessageLink& operator=(const LocalMessageLink&) = delete;

    // Starts listening under the title and delivering to the window. false when another program
    // listens under the title already (HeldElsewhere then) or the listener cannot be made.
    bool Open(HWND window);
    // Stops listening; the title is free again. The destructor closes too.
    void Close();
    bool IsOpen() const { return m_listener.IsOpen(); }
    bool HeldElsewhere() const { return m_listener.HeldElsewhere(); }
    const std::string& Title() const { return m_listener.Title(); }
    // Whether a message from another program may reach the window.
    bool Accepts(UINT message, WPARAM wParam) const;

private:
    // Takes what waits in the socket and posts what is accepted to the window.
    void Deliver();

    plat::LocalMessageListener m_listener;
    std::vector<UINT> m_accepted;
    HWND m_window = nullptr;
    QSocketNotifier* m_notifier = nullptr;
};

// Whether another program's window listens under the title (finding a window by its title).
bool FindProgramWindow(std::string_view title);
// Posts a system command (SC_RESTORE, SC_MINIMIZE, SC_CLOSE...) as WM_SYSCOMMAND to the window
// that listens under the title; false when nobody listens there.
bool PostProgramSysCommand(std::string_view title, UINT command);

} // namespace ui
