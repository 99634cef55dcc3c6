#include "source/center/playback/PlayButtonPosts.h"
#include "source/center/playback/tests/PlaybackFixtures.h"

#include <gtest/gtest.h>

namespace {

using playtest::RecordingOwner;

// A state goes to the window when it changes within a run of one status; a new status posts
// afresh, so a button the window set on its own in between is set again.
TEST(PlayButtonPostsTest, EachStateIsPostedOncePerChangeWithinAStatusRun) {
    RecordingOwner owner;
    CPlayButtonPosts posts(&owner);
    for (int frame = 0; frame < 3; ++frame) {
        posts.SetPlayButtonState(PLAY_FORWARD, 1, 1);
        posts.SetPlayButtonState(PLAY_FORWARD, 0, 0);
        posts.CheckPlayButton(PLAY_FORWARD, 1, 1);
        posts.EnableSearchCameraButtons(PLAY_FORWARD, 0);
    }
    // Within the run a changed state goes at once; a non-zero state counts as latched.
    posts.SetPlayButtonState(PLAY_FORWARD, 1, 0);
    posts.SetPlayButtonState(PLAY_FORWARD, 1, 7);
    posts.SetPlayButtonState(PLAY_FORWARD, 1, 1);
    // The stop's idle turns release the buttons and enable the cameras once.
    for (int turn = 0; turn < 3; ++turn) {
        posts.SetPlayButtonState(PLAY_STOPPED, 1, 0);
        posts.SetPlayButtonState(PLAY_STOPPED, 0, 0);
        posts.EnableSearchCameraButtons(PLAY_STOPPED, 1);
    }
    // Playing again posts what the first run posted.
    posts.CheckPlayButton(PLAY_FORWARD, 1, 1);
    posts.EnableSearchCameraButtons(PLAY_FORWARD, 0);

    EXPECT_EQ(owner.buttons, (std::vector<int>{11, 0, 10, 17, 10, 0}));
    EXPECT_EQ(owner.panelButtons, (std::vector<int>{11, 11}));
    EXPECT_EQ(owner.cameraButtons, (std::vector<int>{0, 1, 0}));
}

} // namespace
