#include "platform/ui/LocalMessageLink.h"

#include "platform/ui/Messages.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/Wnd.h"

#include <QSocketNotifier>

#include <algorithm>

namespace ui {
namespace {

// The system's own commands lie at 0xF000 and above; a window's menu commands lie below.
constexpr WPARAM kFirstSystemCommand = 0xF000;
// Messages taken in one turn of the loop; more wait for the next turn, so a program that floods
// the window cannot hold the loop.
constexpr int kMessagesPerTurn = 64;

} // namespace

LocalMessageLink::LocalMessageLink(std::string_view title, std::initializer_list<UINT> accepted)
    : m_listener(title), m_accepted(accepted) {}

LocalMessageLink::~LocalMessageLink() {
    Close();
}

bool LocalMessageLink::Accepts(UINT message, WPARAM wParam) const {
    if (std::find(m_accepted.begin(), m_accepted.end(), message) == m_accepted.end())
        return false;
    return message != WM_SYSCOMMAND || (wParam & 0xFFF0) >= kFirstSystemCommand;
}

bool LocalMessageLink::Open(HWND window) {
    return OnUiThread([&] {
        if (m_listener.IsOpen())
            return m_window == window;
        if (!window || !m_listener.Open())
            return false;
        m_window = window;
        m_notifier = new QSocketNotifier(m_listener.Fd(), QSocketNotifier::Read);
        QObject::connect(m_notifier, &QSocketNotifier::activated, [this] { Deliver(); });
        return true;
    });
}

void LocalMessageLink::Close() {
    OnUiThread([&] {
        if (m_notifier) {
            m_notifier->setEnabled(false);
            m_notifier->deleteLater(); // may be the notifier whose signal is running
            m_notifier = nullptr;
        }
        m_listener.Close();
        m_window = nullptr;
    });
}

void LocalMessageLink::Deliver() {
    plat::LocalMessage message;
    for (int taken = 0; taken < kMessagesPerTurn && m_listener.Receive(message, 0); ++taken) {
        if (Accepts(message.message, message.wParam))
            ::PostMessage(m_window, message.message, message.wParam, message.lParam);
    }
}

bool FindProgramWindow(std::string_view title) {
    return plat::LocalListenerExists(title);
}

bool PostProgramSysCommand(std::string_view title, UINT command) {
    return plat::PostLocalMessage(title, WM_SYSCOMMAND, command, 0);
}

} // namespace ui
