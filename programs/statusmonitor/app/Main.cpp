// corvina, the site status monitor: the site tree, the state of the connected site, and the
// hand-overs with the client and the alarm monitor, until the window is closed.
#include "platform/ui/NoticeBoxes.h"
#include "programs/statusmonitor/window/CorvinaApp.h"

#include <csignal>

int main(int argc, char** argv) {
    // A site that goes away while a request is being sent must not end the monitor.
    std::signal(SIGPIPE, SIG_IGN);
    // Library notices become message boxes from here on, before anything can give one.
    ui::NoticeBoxes notices;
    CCorvinaApp app;
    return AfxWinMain(argc, argv);
}
