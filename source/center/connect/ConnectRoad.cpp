#include "source/center/connect/ConnectRoad.h"

#include <utility>

CConnectRoad::Span::Span(CConnectRoad& road) : m_road(road) {
    ++m_road.m_nDepth;
}

CConnectRoad::Span::~Span() {
    // The waiting work runs from the window's loop, not from inside the step that ended the road
    // (which may itself be serving messages for a caller further out).
    if (--m_road.m_nDepth == 0 && !m_road.m_waiting.empty() && m_road.m_postFree)
        m_road.m_postFree();
}

void CConnectRoad::WhenFree(std::function<void()> work) {
    if (!IsBusy()) {
        work();
        return;
    }
    m_waiting.push_back(std::move(work));
}

void CConnectRoad::RunWaiting() {
    while (!IsBusy() && !m_waiting.empty()) {
        std::function<void()> work = std::move(m_waiting.front());
        m_waiting.pop_front();
        work();
    }
}

int32_t CConnectRoad::TakeCamerasOnce() {
    return std::exchange(m_nCamerasOnce, -1);
}
