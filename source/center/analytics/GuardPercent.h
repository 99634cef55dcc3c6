// The guard page's sliders run 0..100; these map a slider percent to a detector's value and back
// (integer arithmetic, truncating), between each value's minimum and maximum.
#pragma once

namespace analytics {

int RefreshFromPercent(int percent); // -1 stays -1 (never)
int PercentFromRefresh(int seconds);
int BlockSizeFromPercent(int percent);
int PercentFromBlockSize(int cells);
// 100 percent is the most sensitive setting, the lowest fraction.
float SensitivityFromPercent(int percent);
int PercentFromSensitivity(float fraction);
int ScopeFromPercent(int percent);
int PercentFromScope(int pixels);
int WeightFromPercent(int percent);
int PercentFromWeight(int blocks);

} // namespace analytics
