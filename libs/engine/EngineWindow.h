// What a window handle is to the engine: the owner, monitor and progress windows that receive its
// messages (BackupData.h). The engine has no windows; the client's windows implement this and
// carry a message to their own thread. A post returns at once; a send returns when the window
// has handled the message. Both may be called from any thread.
#pragma once

#include <cstdint>

class CEngineWindow {
public:
    virtual ~CEngineWindow() = default;
    virtual void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
    virtual void SendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
};
