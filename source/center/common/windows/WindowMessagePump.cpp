/*
 * Turns each wait of the message pump into one event-loop turn.
 */
#include "source/center/common/windows/WindowMessagePump.h"

#include "platform/ui/EventLoop.h"
#include "source/center/common/AppUtil.h"

void InstallWindowMessagePump() {
    SetMessagePumpHook([](uint32_t waitMs) { ui::EventLoopTurn(waitMs); });
}
