// tandrel, the backup server: its window (clients, log, password and backup logs) runs until it is
// closed.
#include "programs/backupserver/window/BackupServerApp.h"

#include <csignal>

int main(int argc, char** argv) {
    // A client that goes away while a reply is being sent must not end the server.
    std::signal(SIGPIPE, SIG_IGN);
    CBackupServerApp app;
    return AfxWinMain(argc, argv);
}
