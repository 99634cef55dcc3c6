#include "source/center/shell/CommandListenSocket.h"

#include "platform/ui/Wnd.h"

CCommandClientSocket* CCommandListenSocket::GetLastSocket() {
    return GetSlotSocket(m_nLastSlot);
}

CCommandClientSocket* CCommandListenSocket::GetSlotSocket(int slot) {
    if (slot < 0 || slot >= kSlots)
        return nullptr;
    auto& socket = m_sockets[static_cast<size_t>(slot)];
    if (!socket)
        socket = std::make_unique<CCommandClientSocket>();
    return socket.get();
}

void CCommandListenSocket::FreeSlot(int slot) {
    if (slot < 0 || slot >= kSlots || !m_sockets[static_cast<size_t>(slot)])
        return;
    m_sockets[static_cast<size_t>(slot)]->Close();
    // The object may be the one whose close notice is running: it stays until the slot is taken
    // again, then a fresh one replaces it.
}

void CCommandListenSocket::OnAccept(int errorCode) {
    const int slot = m_finder ? m_finder() : kSlots - 1;
    m_nLastSlot = slot;
    if (slot >= 0 && slot < kSlots) {
        // A fresh object for each connection: an old notice names the old object only.
        auto fresh = std::make_unique<CCommandClientSocket>();
        if (Accept(*fresh)) {
            fresh->m_nSlot = slot;
            m_retired.push_back(std::move(m_sockets[static_cast<size_t>(slot)]));
            m_sockets[static_cast<size_t>(slot)] = std::move(fresh);
            ::SendMessage(m_hNotifyWnd, WM_CMDPORT_ACCEPT, 0, static_cast<LPARAM>(slot));
        }
    }
    CAsyncSocket::OnAccept(errorCode);
}
