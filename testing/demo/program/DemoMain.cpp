// dz_demo: the run command's demo of the client beside a fake site (see DemoRun.h).
#include "platform/base/Notice.h"
#include "platform/strings/ResString.h"
#include "testing/demo/DemoRun.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>

int main(int argc, char** argv) {
    // The demo's own notices (its station's settings store, its run folder) are lines on standard
    // error, in the words of the station's string table.
    plat::SetNoticeTextSource(TableNoticeTexts());
    std::string error;
    const auto options = demo::ParseDemoOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "%s\n%s\n", error.c_str(), demo::DemoUsage(argv[0]).c_str());
        return 2;
    }
    // Ctrl-C and SIGTERM end the demo, SIGUSR1 moves it on to its next step, in its own loop:
    // blocked here, before any thread starts, so that every thread of the site inherits the mask
    // and only the loop takes them. The client starts with an empty mask.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    return demo::RunDemo(*options, stdout);
}
