// corvina, the site status monitor: the site tree, the state of the connected site, and the
// hand-overs with the client and the alarm monitor, until the window is closed.
#include "programs/statusmonitor/window/CorvinaApp.h"

#include <csignal>

int main(int argc, char** argv) {
    // A site that goes away while a request is being sent must not end the monitor.
    std::signal(SIGPIPE, SIG_IGN);
    CCorvinaApp app;
    return AfxWinMain(argc, argv);
}
