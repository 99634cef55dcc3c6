// One kind of answer that a session request waits for. The request arms it just before it sends,
// so an answer that came before (a late answer to an earlier request that gave up) is never taken
// as this request's; the session thread signals it when the answer arrives; the wait is bounded
// and also ends when the session closes.
#pragma once

#include "platform/base/Event.h"

#include <atomic>
#include <cstdint>

class CSessionReply {
public:
    enum Result { None, Ok, Failed };

    void Arm() {
        m_event.Reset();
        m_ok.store(false);
    }
    // ok tells a success answer from a failure answer.
    void Signal(bool ok = true) {
        m_ok.store(ok);
        m_event.Set();
    }
    // Ok or Failed by the answer, None when the wait ran out or the session closed first.
    Result Wait(uint32_t ms, plat::Event* closed) {
        plat::Event* events[] = {&m_event, closed};
        const size_t count = closed ? 2 : 1;
        if (plat::WaitForAny(std::span<plat::Event* const>(events, count), ms) != plat::kWaitObject0)
            return None;
        return m_ok.load() ? Ok : Failed;
    }

private:
    plat::Event m_event{true};
    std::atomic<bool> m_ok{false};
};
