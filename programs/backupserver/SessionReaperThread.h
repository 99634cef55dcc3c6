// CSessionReaperThread, which takes ended sessions off the listening socket's list and destroys
// them, away from the session's own threads.
#pragma once

#include "programs/backupserver/ServerThread.h"

class CBackupListenSocket;

class CSessionReaperThread : public CServerThread {
public:
    explicit CSessionReaperThread(CBackupListenSocket* listener) : m_listener(listener) {}
    ~CSessionReaperThread() override;

    void* ThreadProc(void* param) override;

private:
    CBackupListenSocket* m_listener;
};
