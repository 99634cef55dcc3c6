// The user-interface thread's loop as the benchmarks that paint turn it: for a span, or while a
// worker runs.
#pragma once

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace bench {

// Lets the UI thread's loop turn for span.
inline void RunLoopFor(std::chrono::milliseconds span) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(span.count()), &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs fn on a worker while the UI thread's loop keeps turning (the session's waits do not pump).
inline void RunOffUiThread(const std::function<void()>& fn) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        fn();
        done = true;
    });
    while (!done.load())
        RunLoopFor(std::chrono::milliseconds(5));
    worker.join();
}

} // namespace bench
