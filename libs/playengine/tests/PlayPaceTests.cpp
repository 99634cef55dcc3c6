// The pace of played video: how long each frame is held, by recorded time, speed and direction.
#include "libs/playengine/PlayPace.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const CVTime kBase{2024, 5, 6, 10, 0, 30, 0};

// One call on the pace clock: a pause before it (ms), or a restart, then the frame at base +
// csec offered at tick now; hold: what the clock must answer.
struct Step {
    int64_t csec;
    uint32_t now;
    uint32_t hold;
    bool forward = true;
    int speed = 1;
    uint32_t pauseBefore = 0;
    bool restartBefore = false;
};

struct Case {
    const char* what;
    std::vector<Step> steps;
};

CVTime At(int64_t csec) {
    CVTime t = kBase;
    t.OffsetCSecond(csec);
    return t;
}

TEST(PlayPaceTest, FramesAreHeldToTheirRecordedTime) {
    constexpr uint32_t kWrap = 0xFFFFFF00u;
    const Case cases[] = {
        {"recorded pace", {{0, 1000, 0}, {50, 1000, 500}, {50, 1400, 100}, {50, 1500, 0}, {100, 1600, 400}}},
        {"speed 2 halves the holds", {{0, 0, 0, true, 2}, {100, 0, 500, true, 2}, {100, 500, 0, true, 2}}},
        {"backward play paces back in time",
         {{0, 0, 0, false}, {-50, 0, 500, false}, {-50, 200, 300, false}}},
        {"a pause adds to the pace", {{0, 1000, 0}, {50, 1000, 800, true, 1, 300}}},
        {"a long gap is not waited out", {{0, 0, 0}, {3001, 0, 0}, {3101, 0, 1000}}},
        {"a gap of the longest held is waited out", {{0, 0, 0}, {3000, 0, 30000}}},
        {"a late frame paces the next ones", {{0, 0, 0}, {50, 1200, 0}, {100, 1200, 500}}},
        {"a frame a little late is caught up", {{0, 0, 0}, {50, 700, 0}, {100, 800, 200}}},
        {"a new speed takes a new reference", {{0, 0, 0}, {100, 0, 0, true, 2}, {200, 0, 500, true, 2}}},
        {"a new direction takes a new reference", {{0, 0, 0}, {100, 0, 0, false}, {50, 0, 500, false}}},
        {"a frame behind the reference is shown at once", {{100, 0, 0}, {90, 0, 0}, {150, 0, 500}}},
        {"restart shows the next frame at once", {{0, 0, 0}, {100, 0, 0, true, 1, 0, true}, {150, 0, 500}}},
        {"the tick count wraps", {{0, kWrap, 0}, {50, kWrap + 256u, 244}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPlayPace pace;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& s = c.steps[i];
            if (s.restartBefore)
                pace.Restart();
            if (s.pauseBefore)
                pace.Pause(s.pauseBefore);
            EXPECT_EQ(pace.HoldMs(At(s.csec), s.forward, s.speed, s.now), s.hold);
        }
    }
}

} // namespace
