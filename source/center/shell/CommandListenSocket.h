// The listening socket of the local command port: it owns the eleven connection sockets, takes a
// pending connection into the slot its notify window names free (slot 10 when all ten are busy,
// which the window closes at once) and tells the window of the accept.
#pragma once

#include "platform/ui/AsyncSocket.h"
#include "platform/ui/WinDefs.h"
#include "programs/common/commandport/CommandPortText.h"
#include "source/center/common/windows/CommandClientSocket.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CCommandListenSocket : public CAsyncSocket {
public:
    static constexpr int kSlots = 11;
    // Answers the free slot (FindFreeCmdPortSlot of the window).
    using SlotFinder = std::function<int()>;

    explicit CCommandListenSocket(SlotFinder finder) : m_finder(std::move(finder)) {}
    void SetNotifyWnd(HWND wnd) { m_hNotifyWnd = wnd; }
    // The socket of the last accept's slot.
    CCommandClientSocket* GetLastSocket();
    // The socket object of a slot (made fresh for each accept into it).
    CCommandClientSocket* GetSlotSocket(int slot);
    // Ends a slot's connection and makes its object fresh.
    void FreeSlot(int slot);
    void OnAccept(int errorCode) override;
    // Deletes the objects of ended connections; the window calls it when none of their notices
    // runs any more.
    void DropRetired() { m_retired.clear(); }

private:
    SlotFinder m_finder;
    HWND m_hNotifyWnd = nullptr;
    int m_nLastSlot = -1;
    std::array<std::unique_ptr<CCommandClientSocket>, kSlots> m_sockets;
    std::vector<std::unique_ptr<CCommandClientSocket>> m_retired;
};
