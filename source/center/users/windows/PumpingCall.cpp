/*
 * Runs fn on a worker thread of its own, pumps the caller's events until the worker signals
 * completion, then joins it.
 */
#include "source/center/users/windows/PumpingCall.h"

#include "platform/base/Event.h"
#include "platform/ui/EventLoop.h"

#include <thread>

namespace users_ui {

void CallPumping(const std::function<void()>& fn) {
    plat::Event done(true, false);
    std::thread worker([&] {
        fn();
        done.Set();
    });
    ui::WaitPumping(done, plat::kInfinite);
    worker.join();
}

} // namespace users_ui
