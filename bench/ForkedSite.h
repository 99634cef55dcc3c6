// A fake site for the live benchmarks, in a child process so that its work is not counted with
// the client's: it writes its two ports to a pipe and serves until killed.
#pragma once

#include "testing/fakesite/FakeSite.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/types.h>
#include <unistd.h>

namespace bench {

// Starts the site with live video of the given rate and size; gives its ports and the child's id.
inline pid_t StartForkedSite(uint32_t rate, int width, int height, uint16_t& control, uint16_t& video) {
    int fds[2];
    if (pipe(fds) != 0)
        std::abort();
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        fakesite::FakeSite site;
        site.UpdateState([&](fakesite::SiteState& s) {
            s.liveFrameRate = rate;
            s.liveWidth = width;
            s.liveHeight = height;
        });
        if (!site.Start())
            _exit(1);
        const uint16_t ports[2] = {site.ControlPort(), site.VideoPort()};
        if (write(fds[1], ports, sizeof ports) != sizeof ports)
            _exit(1);
        for (;;)
            pause();
    }
    close(fds[1]);
    uint16_t ports[2] = {};
    if (read(fds[0], ports, sizeof ports) != sizeof ports)
        std::abort();
    close(fds[0]);
    control = ports[0];
    video = ports[1];
    return pid;
}

} // namespace bench
