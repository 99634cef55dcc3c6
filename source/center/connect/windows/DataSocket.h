// The socket class of the LAN command link: its listening socket on the data port and the data
// connections it accepts are plain asynchronous sockets of the window layer, named by this class.
#pragma once

#include "platform/ui/AsyncSocket.h"

class CDataSocket : public CAsyncSocket {
public:
    CDataSocket();
    ~CDataSocket() override;
};
