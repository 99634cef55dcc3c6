#include "GateDetector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {
constexpr int kMargin = 25;
constexpr analytics::Point kFree{-1, -1};

double Distance(analytics::Point a, analytics::Point b) {
    return std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y));
}
double Square(analytics::Point a, analytics::Point b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}
} // namespace

CGateDetector::CGateDetector() : CAreaDetector(5) {
    FreeTracks();
}

void CGateDetector::FreeTracks() {
    for (auto& t : m_tracks)
        t = kFree;
}

void CGateDetector::SetLine(analytics::Point start, analytics::Point end, int pictureWidth,
                            int pictureHeight) {
    const int64_t bw = m_blockW * m_cellW;
    const int64_t bh = m_blockH * m_cellH;
    // Worked out in 64 bits: the ends read from a site's file may lie anywhere an int reaches.
    const auto fit = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    // The box is shifted by half a block up and to the left.
    int64_t left = int64_t{std::min(start.x, end.x)} - bw / 2 - kMargin;
    int64_t top = int64_t{std::min(start.y, end.y)} - bh / 2 - kMargin;
    int64_t right = int64_t{std::max(start.x, end.x)} + kMargin - bw / 2;
    int64_t bottom = int64_t{std::max(start.y, end.y)} + kMargin - bh / 2;
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    if (right >= pictureWidth)
        right = int64_t{pictureWidth} - 1;
    if (bottom >= pictureHeight)
        bottom = int64_t{pictureHeight} - 1;
    const analytics::Rect box{fit(left), fit(top), fit(right), fit(bottom)};
    SetRect(box);
    m_startBlock = {fit((start.x - left) / bw), fit((start.y - top) / bh)};
    m_endBlock = {fit((end.x - left) / bw), fit((end.y - top) / bh)};
    m_length = Distance(m_startBlock, m_endBlock);
    m_count = 0;
    m_startPixels = start;
    m_endPixels = end;
    FreeTracks();
}

void CGateDetector::SetScope(int pixels) {
    m_maxStep = static_cast<double>(pixels) / static_cast<double>(m_blockW * m_cellW);
}

int CGateDetector::GetScope() const {
    const int bw = m_blockW * m_cellW;
    // A step set from whole pixels gives a whole product up to a hair either way (1 / 49 * 49):
    // the nearest whole number is the one it was set from, whatever its sign.
    const double scope = std::round(bw * m_maxStep) + bw / 2;
    return static_cast<int>(std::clamp(scope, double{INT32_MIN}, double{INT32_MAX}));
}

void CGateDetector::SetStoredScope(int scope) {
    // The stored scope carries half a block on top of the step (see GetScope): take it out, so
    // that reading a record and writing it back keeps the value. In double: a site's file may
    // hold any int.
    const int bw = m_blockW * m_cellW;
    m_maxStep = (static_cast<double>(scope) - bw / 2) / bw;
}

void CGateDetector::SetCounting(int scope, int weight, int blockW, int blockH) {
    SetBlockSize(blockW, blockH);
    SetWeight(weight);
    SetScope(scope);
}

double CGateDetector::Projection(analytics::Point c) const {
    return (Square(c, m_startBlock) + m_length * m_length - Square(c, m_endBlock)) / (2.0 * m_length);
}

int CGateDetector::Process(const uint8_t* image, int width, int height, int bpp) {
    std::lock_guard lock(m_lock);
    const int n = ProcessLocked(image, width, height, bpp);
    // A gate whose ends fall in one block has no direction: it follows nothing.
    if (n == 0 || m_length <= 0.0) {
        FreeTracks();
        return n;
    }
    const int objects = std::min(GetObjectCount(), kMaxFollowed);
    bool taken[kMaxFollowed] = {};
    for (auto& track : m_tracks) {
        double best = 9999.0;
        int candidate = -1;
        for (int k = 0; k < objects; ++k) {
            if (taken[k] || GetObjectSize(k) < m_weight)
                continue;
            const analytics::Point c = GetCentroid(k);
            const double p = Projection(c);
            if (p < 0)
                continue;
            const double distance = track == kFree ? p : Distance(track, c);
            if (distance > m_maxStep)
                continue;
            if (distance < best) {
                best = distance;
                candidate = k;
            }
        }
        if (candidate < 0) {
            track = kFree;
            continue;
        }
        track = GetCentroid(candidate);
        taken[candidate] = true;
        if (Projection(track) >= m_length) {
            ++m_count;
            track = kFree;
        }
    }
    return n;
}
