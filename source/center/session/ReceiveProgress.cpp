#include "source/center/session/ReceiveProgress.h"

#include "source/center/session/ServiceFrame.h"

#include <atomic>
#include <cstdint>

namespace {

// The two counters share one word (expected length high, bytes read low), so they are read
// together without a lock that every receiving link would contend for. Links reading at once add
// to the same count, which stops at its largest value rather than carry into the expected length.

uint64_t Pack(int32_t expected, int32_t read) {
    return uint64_t(uint32_t(expected)) << 32 | uint32_t(read);
}

struct ProgressState {
    std::atomic<int32_t> frameComplete{1};
    std::atomic<uint64_t> counters{0};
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
    const uint64_t both = State().counters.load();
    expected = int32_t(uint32_t(both >> 32));
    read = int32_t(uint32_t(both));
}

plat::Event& CReceiveProgress::ProgressEvent() {
    return State().event;
}

void CReceiveProgress::BeginFrame(int32_t bodyLength) {
    auto& s = State();
    s.frameComplete.store(0);
    s.counters.store(Pack(bodyLength, kSvcHeaderSize));
    s.event.Set();
}

void CReceiveProgress::AddBytes(int32_t count) {
    auto& s = State();
    uint64_t both = s.counters.load();
    for (;;) {
        const int64_t read = int64_t(uint32_t(both)) + (count > 0 ? count : 0);
        const uint64_t next = Pack(int32_t(both >> 32), int32_t(read > INT32_MAX ? INT32_MAX : read));
        if (s.counters.compare_exchange_weak(both, next))
            break;
    }
    s.event.Set();
}

void CReceiveProgress::EndFrame() {
    State().frameComplete.store(1);
}
