// One copy of pexil per station.
#include "programs/launcher/SingleInstance.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using State = pexil::SingleInstance::State;

TEST(SingleInstance, LaterCopiesSeeTheFirstUntilItEnds) {
    testing_support::TempStation station;
    // Held by pointer so that the test can end the first copy at a chosen moment, before the scope
    // closes.
    auto first = std::make_unique<pexil::SingleInstance>();
    ASSERT_EQ(first->GetState(), State::First);
    EXPECT_EQ(pexil::SingleInstance::GuardPath().parent_path(), station.Root() / "run");
    EXPECT_TRUE(std::filesystem::exists(pexil::SingleInstance::GuardPath()));

    // The second pass shows that a refused copy, destroyed at the end of the first pass, does not
    // release the first copy's guard.
    for (int copy = 0; copy < 2; ++copy) {
        pexil::SingleInstance later;
        EXPECT_EQ(later.GetState(), State::AnotherCopyRuns) << copy;
    }

    first.reset();
    pexil::SingleInstance next;
    EXPECT_EQ(next.GetState(), State::First);
}

TEST(SingleInstance, FailsWhenTheGuardCannotBeMade) {
    testing_support::TempStation station;
    // A file where the run folder should be.
    station.WriteFile("run", "not a folder");

    // A guard that cannot be made is reported as Failed, distinct from another copy running.
    pexil::SingleInstance guard;
    EXPECT_EQ(guard.GetState(), State::Failed);
}

} // namespace
