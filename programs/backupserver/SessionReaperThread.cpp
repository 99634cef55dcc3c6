/*
 * Waits for posted messages and has the listener destroy each dropped session on this thread,
 * until a quit message or the exit flag ends the loop.
 */
#include "programs/backupserver/SessionReaperThread.h"

#include "programs/backupserver/BackupListenSocket.h"

namespace {

// The longest a set m_bExit goes unseen while no message comes.
constexpr uint32_t kMessageSliceMs = 200;

} // namespace

CSessionReaperThread::~CSessionReaperThread() {
    // Ended and joined here, while m_listener, which ThreadProc uses, still exists.
    Exit();
    WaitForEnd(plat::kInfinite);
}

void* CSessionReaperThread::ThreadProc(void* /*param*/) {
    while (!m_bExit.load()) {
        osprane::MSG message;
        if (!GetThreadMessage(message, kMessageSliceMs))
            continue;
        if (message.message == SERVER_MSG_QUIT)
            break;
        if (message.hwnd == 0 && message.message == SERVER_MSG_DROP_SESSION)
            m_listener->DestroySession(reinterpret_cast<CBackupSessionSocket*>(message.lParam));
    }
    return nullptr;
}
