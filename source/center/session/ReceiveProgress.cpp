#include "source/center/session/ReceiveProgress.h"

#include "source/center/session/ServiceFrame.h"

#include <atomic>
#include <mutex>

namespace {

struct ProgressState {
    std::atomic<int32_t> frameComplete{1};
    std::mutex lock; // guards the two counters
    int32_t expected = 0;
    int32_t read = 0;
    plat::Event event{false};
};

ProgressState& State() {
    static ProgressState state;
    return state;
}

} // namespace

bool CReceiveProgress::IsFrameComplete() {
    return State().frameComplete.load() != 0;
}

void CReceiveProgress::GetProgress(int32_t& expected, int32_t& read) {
    auto& s = State();
    std::lock_guard lock(s.lock);
    expected = s.expected;
    read = s.read;
}

plat::Event& CReceiveProgress::ProgressEvent() {
    return State().event;
}

void CReceiveProgress::BeginFrame(int32_t bodyLength) {
    auto& s = State();
    s.frameComplete.store(0);
    {
        std::lock_guard lock(s.lock);
        s.expected = bodyLength;
        s.read = kSvcHeaderSize;
    }
    s.event.Set();
}

void CReceiveProgress::AddBytes(int32_t count) {
    auto& s = State();
    {
        std::lock_guard lock(s.lock);
        s.read += count;
    }
    s.event.Set();
}

void CReceiveProgress::EndFrame() {
    State().frameComplete.store(1);
}
