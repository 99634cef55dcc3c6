// The end request of the system reaches the program as a readable pipe, once; the signals'
// earlier dispositions come back when the watch goes.
#include "platform/base/TerminationSignal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>

namespace {

void (*HandlerOf(int signal))(int) {
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

TEST(TerminationSignal, EachSignalIsReadFromThePipeAndTheNextOneTakesTheDefaultAction) {
    for (int signal : {SIGTERM, SIGINT}) {
        // Whatever the program had before comes back afterwards.
        auto* before = std::signal(signal, SIG_IGN);
        {
            plat::TerminationSignal watch;
            ASSERT_TRUE(watch.IsArmed());
            EXPECT_FALSE(Readable(watch.ReadFd()));
            EXPECT_EQ(watch.TakeSignal(), std::nullopt);
            EXPECT_FALSE(plat::TerminationSignal().IsArmed()) << "one watch at a time";

            ASSERT_EQ(::raise(signal), 0);
            EXPECT_TRUE(Readable(watch.ReadFd()));
            EXPECT_EQ(watch.TakeSignal(), signal);
            EXPECT_FALSE(Readable(watch.ReadFd())) << "taken once";
            EXPECT_EQ(HandlerOf(SIGTERM), SIG_DFL);
            EXPECT_EQ(HandlerOf(SIGINT), SIG_DFL);
        }
        EXPECT_EQ(HandlerOf(signal), SIG_IGN);
        std::signal(signal, before);
    }
}

} // namespace
