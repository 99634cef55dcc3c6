// The backup server without its window: it takes the settings, listens for clients and writes what
// the window would show (log lines and the client list's changes) to standard output, until it is
// asked to end (SIGINT or SIGTERM).
#include "programs/backupserver/BackupServerCore.h"

#include <csignal>
#include <cstdio>
#include <mutex>
#include <semaphore.h>

namespace {

sem_t g_stop;

void OnSignal(int) {
    sem_post(&g_stop);
}

class ConsoleView : public CBackupServerView {
public:
    void AddLogLine(const std::string& text) override { Print(text); }
    void AddSession(const SessionRow& row) override { Print("+ " + row.clientText + " " + row.title); }
    int UpdateUpload(const SessionRow& row) override {
        Print("  " + row.clientText + " " + row.currentFile + " " + std::to_string(row.receivedSize) + "/" +
              std::to_string(row.totalSize));
        return 0;
    }
    int UpdateAviProgress(const SessionRow& row) override {
        char percent[32];
        std::snprintf(percent, sizeof percent, "%.2f %%", row.aviProgress);
        Print("  " + row.clientText + " " + row.currentFile + " " + percent);
        return 0;
    }
    void RemoveSession(const std::string& clientText) override { Print("- " + clientText); }

private:
    void Print(const std::string& line) {
        std::lock_guard guard(m_lock);
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    std::mutex m_lock;
};

} // namespace

int main() {
    // One server per station: a second copy ends before it shows anything.
    if (CBackupServerCore::IsAnotherServerRunning())
        return 0;
    sem_init(&g_stop, 0, 0);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGPIPE, SIG_IGN);
    ConsoleView view;
    CBackupServerCore server(&view);
    if (!server.Start()) {
        std::fprintf(stderr, "tandrel: cannot listen for clients\n");
        return 1;
    }
    std::printf("%s listening on port %u\n", kBackupServerTitle, static_cast<unsigned>(server.GetPort()));
    std::fflush(stdout);
    while (sem_wait(&g_stop) != 0) {
    }
    server.Stop();
    return 0;
}
