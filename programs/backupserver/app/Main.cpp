// tandrel, the backup server: its window (clients, log, password and backup logs) runs until it is
// closed.
#include "platform/ui/NoticeBoxes.h"
#include "programs/backupserver/window/BackupServerApp.h"

#include <csignal>

int main(int argc, char** argv) {
    // A client that goes away while a reply is being sent must not end the server.
    std::signal(SIGPIPE, SIG_IGN);
    // Library notices become message boxes from here on, before anything can give one.
    ui::NoticeBoxes notices;
    CBackupServerApp app;
    return AfxWinMain(argc, argv);
}
