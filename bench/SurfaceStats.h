// The video surface's counters over a span of a benchmark: the difference of two readings, and
// the sum of several spans.
#pragma once

#include "platform/ui/VideoSurface.h"

namespace bench {

inline ui::VideoSurfaceStats Minus(const ui::VideoSurfaceStats& a, const ui::VideoSurfaceStats& b) {
    ui::VideoSurfaceStats d;
    d.handed = a.handed - b.handed;
    d.painted = a.painted - b.painted;
    d.replaced = a.replaced - b.replaced;
    d.copied = a.copied - b.copied;
    d.copyNs = a.copyNs - b.copyNs;
    d.scaleNs = a.scaleNs - b.scaleNs;
    d.colourNs = a.colourNs - b.colourNs;
    d.drawNs = a.drawNs - b.drawNs;
    d.captionNs = a.captionNs - b.captionNs;
    return d;
}

inline void Add(ui::VideoSurfaceStats& sum, const ui::VideoSurfaceStats& d) {
    sum.handed += d.handed;
    sum.painted += d.painted;
    sum.replaced += d.replaced;
    sum.copied += d.copied;
    sum.copyNs += d.copyNs;
    sum.scaleNs += d.scaleNs;
    sum.colourNs += d.colourNs;
    sum.drawNs += d.drawNs;
    sum.captionNs += d.captionNs;
}

} // namespace bench
