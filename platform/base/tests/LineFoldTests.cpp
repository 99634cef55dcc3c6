// The fold of lines that peers can repeat at will: with a bound in all, many peers at once show at
// most that many new lines a period, and those left out are counted in one line when it is over;
// the repeats of a shown line are counted as without the bound.
#include "platform/base/LineFold.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Lines = std::vector<std::string>;

std::string From(int peer) {
    return "10.0.0." + std::to_string(peer) + " : closed";
}

} // namespace

TEST(LineFold, ABoundInAllShowsThatManyNewLinesAPeriodAndCountsTheRest) {
    plat::LineFold::Clock::time_point now{};
    plat::LineFold fold([&] { return now; }, 3);
    for (int peer = 1; peer <= 3; ++peer)
        EXPECT_EQ(fold.Add(From(peer)), Lines{From(peer)});
    // Past the bound: new peers are only counted, a shown peer's repeats are counted as ever.
    for (int peer = 4; peer <= 100; ++peer)
        EXPECT_TRUE(fold.Add(From(peer)).empty()) << peer;
    EXPECT_TRUE(fold.Add(From(1)).empty());
    now += plat::LineFold::kPeriod - 1ms;
    EXPECT_TRUE(fold.TakeDue().empty());
    now += 1ms;
    EXPECT_EQ(fold.TakeDue(),
              (Lines{plat::LineFold::CountLine(From(1), 1), plat::LineFold::LeftOutLine(97)}));
    EXPECT_EQ(plat::LineFold::LeftOutLine(97), "97 more lines left out within 10 seconds: too many at once");
    // The next period shows new lines again, up to the bound; one over it is told when the owner stops.
    for (int peer = 50; peer < 53; ++peer)
        EXPECT_EQ(fold.Add(From(peer)), Lines{From(peer)});
    EXPECT_TRUE(fold.Add(From(60)).empty());
    EXPECT_EQ(fold.TakeAll(), Lines{plat::LineFold::LeftOutLine(1)});
    EXPECT_TRUE(fold.TakeAll().empty());
}

TEST(LineFold, ALineAfterAPeriodOfLeftOutLinesTellsTheirCountFirst) {
    plat::LineFold::Clock::time_point now{};
    plat::LineFold fold([&] { return now; }, 1);
    EXPECT_EQ(fold.Add(From(1)), Lines{From(1)});
    EXPECT_TRUE(fold.Add(From(2)).empty());
    EXPECT_TRUE(fold.Add(From(3)).empty());
    now += plat::LineFold::kPeriod;
    EXPECT_EQ(fold.Add(From(4)), (Lines{plat::LineFold::LeftOutLine(2), From(4)}));
}
