// CServerThread, the base of the backup server's threads: the station programs' thread base with
// the posting of thread messages by number: 0 (new payload in the receive buffer), 145 (quit) and
// 147 (drop a finished session, lParam the session).
#pragma once

#include "libs/statuslink/VThread.h"

#include <cstdint>

inline constexpr uint32_t SERVER_MSG_PAYLOAD = 0;
inline constexpr uint32_t SERVER_MSG_QUIT = 145;
inline constexpr uint32_t SERVER_MSG_DROP_SESSION = 147;

class CServerThread : public osprane::CVThread {
public:
    // 1 when posted; 0 without a thread or when its queue is full.
    int VPostThreadMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
        return PostThreadMessage(message, wParam, lParam) ? 1 : 0;
    }
};
