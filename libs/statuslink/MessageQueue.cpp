/*
 * Pairs a mutex-guarded deque with an eventfd, so that a thread can sleep in poll until another
 * thread posts. Post stores the message first and signals afterwards; Get takes from the front and
 * clears the signal only once it finds the deque empty.
 */
#include "libs/statuslink/MessageQueue.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace osprane {

// Non-blocking matters because Drain reads while Get holds the lock: a read of a zero counter must
// return at once.
MessageQueue::MessageQueue() : m_wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

MessageQueue::~MessageQueue() {
    if (m_wakeFd >= 0)
        close(m_wakeFd);
}

std::shared_ptr<MessageQueue> MessageQueue::Current() {
    // A poster's shared pointer can keep the queue alive after its thread has ended.
    thread_local std::shared_ptr<MessageQueue> queue = std::make_shared<MessageQueue>();
    return queue;
}

bool MessageQueue::Post(const MSG& message) {
    {
        std::lock_guard guard(m_lock);
        if (m_messages.size() >= kMaxMessages)
            return false;
        m_messages.push_back(message);
    }
    if (m_wakeFd >= 0) {
        const uint64_t one = 1;
        // Writes add up in the counter, so one read in Drain clears the signals of many posts.
        [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof one);
    }
    return true;
}

void MessageQueue::Drain() {
    uint64_t count = 0;
    if (m_wakeFd >= 0) [[maybe_unused]]
        const ssize_t got = read(m_wakeFd, &count, sizeof count);
}

bool MessageQueue::Get(MSG& out, uint32_t ms) {
    // The deadline is fixed once, so a wake that finds no message doesn't lengthen the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        {
            std::lock_guard guard(m_lock);
            if (!m_messages.empty()) {
                out = m_messages.front();
                m_messages.pop_front();
                return true;
            }
            // Empty: clear the wake signal under the lock, so a post after this wakes the poll.
            Drain();
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || m_wakeFd < 0)
            return false;
        pollfd fd{m_wakeFd, POLLIN, 0};
        // A wait of up to 49 days (kInfinite among them) is longer than poll takes at once.
        poll(&fd, 1, static_cast<int>(std::min<int64_t>(left.count(), std::numeric_limits<int>::max())));
    }
}

size_t MessageQueue::Size() const {
    std::lock_guard guard(m_lock);
    return m_messages.size();
}

} // namespace osprane
