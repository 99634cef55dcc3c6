/*
 * Scales slider percents linearly onto detector settings and back through two shared integer
 * helpers, taking the limits from the detectors' own constants so that both directions use the
 * same range. Refresh lets one marker value bypass the scale, and sensitivity runs inverted in
 * floating point.
 */
#include "GuardPercent.h"

#include "AreaDetector.h"
#include "GateDetector.h"

namespace analytics {

namespace {
// Multiplying before dividing keeps small ranges usable. A range of 0 to 50 at 33 percent gives
// 1650 / 100 = 16, which ToPercent turns into 32, so a round trip can lose a step.
int FromPercent(int percent, int minimum, int maximum) {
    return (maximum - minimum) * percent / 100 + minimum;
}
// The limits must differ, since their distance is the divisor.
int ToPercent(int value, int minimum, int maximum) {
    return (value - minimum) * 100 / (maximum - minimum);
}
} // namespace

int RefreshFromPercent(int percent) {
    if (percent == CAreaDetector::kRefreshNever)
        return CAreaDetector::kRefreshNever;
    return FromPercent(percent, CAreaDetector::kMinRefresh, CAreaDetector::kMaxRefresh);
}

int PercentFromRefresh(int seconds) {
    if (seconds == CAreaDetector::kRefreshNever)
        return CAreaDetector::kRefreshNever;
    return ToPercent(seconds, CAreaDetector::kMinRefresh, CAreaDetector::kMaxRefresh);
}

int BlockSizeFromPercent(int percent) {
    return FromPercent(percent, CBlockMotionDetector::kMinBlock, CBlockMotionDetector::kMaxBlock);
}

int PercentFromBlockSize(int cells) {
    return ToPercent(cells, CBlockMotionDetector::kMinBlock, CBlockMotionDetector::kMaxBlock);
}

float SensitivityFromPercent(int percent) {
    const float span = CBlockMotionDetector::kMaxSensitivity - CBlockMotionDetector::kMinSensitivity;
    return CBlockMotionDetector::kMaxSensitivity - static_cast<float>(percent) * span / 100.0f;
}

int PercentFromSensitivity(float fraction) {
    const float span = CBlockMotionDetector::kMaxSensitivity - CBlockMotionDetector::kMinSensitivity;
    // The cast truncates before the subtraction, so a partial percent rounds the result up: a
    // third of the span gives 100 - 33 = 67.
    return 100 - static_cast<int>((fraction - CBlockMotionDetector::kMinSensitivity) * 100.0f / span);
}

int ScopeFromPercent(int percent) {
    return FromPercent(percent, CGateDetector::kMinScope, CGateDetector::kMaxScope);
}

int PercentFromScope(int pixels) {
    return ToPercent(pixels, CGateDetector::kMinScope, CGateDetector::kMaxScope);
}

int WeightFromPercent(int percent) {
    return FromPercent(percent, CGateDetector::kMinWeight, CGateDetector::kMaxWeight);
}

int PercentFromWeight(int blocks) {
    return ToPercent(blocks, CGateDetector::kMinWeight, CGateDetector::kMaxWeight);
}

} // namespace analytics
