// The connect road alone, with a post that records: work on a free road runs at once; work that
// comes while spans are open waits, in order, for the last span's end, which posts once; a piece
// of waiting work that starts the road again leaves the rest waiting for its own end; and the
// camera mask a command-port form leaves is taken by one selection restore only.
#include "source/center/connect/ConnectRoad.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

class ConnectRoadTest : public ::testing::Test {
protected:
    int posts = 0;
    std::vector<std::string> ran;
    CConnectRoad road{[this] { ++posts; }};

    std::function<void()> Work(const std::string& name) {
        return [this, name] { ran.push_back(name); };
    }
};

TEST_F(ConnectRoadTest, WorkOnAFreeRoadRunsAtOnceWithoutAPost) {
    road.WhenFree(Work("a"));
    EXPECT_EQ(ran, std::vector<std::string>{"a"});
    EXPECT_FALSE(road.IsBusy());
    EXPECT_EQ(posts, 0);
    road.RunWaiting();
    EXPECT_EQ(ran.size(), 1u) << "nothing waited";
}

TEST_F(ConnectRoadTest, WorkWaitsInOrderForTheLastSpanAndRunsFromTheWindowsMessage) {
    {
        const CConnectRoad::Span outer(road);
        {
            const CConnectRoad::Span inner(road);
            road.WhenFree(Work("a"));
        }
        EXPECT_TRUE(road.IsBusy());
        EXPECT_EQ(posts, 0) << "an inner span's end leaves the road busy";
        road.WhenFree(Work("b"));
        road.RunWaiting();
        EXPECT_TRUE(ran.empty()) << "nothing runs while the road is busy";
    }
    EXPECT_FALSE(road.IsBusy());
    EXPECT_EQ(posts, 1);
    EXPECT_TRUE(ran.empty()) << "the work runs from the posted message, not from the span's end";
    road.RunWaiting();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
}

TEST_F(ConnectRoadTest, WaitingWorkThatStartsTheRoadAgainLeavesTheRestForItsEnd) {
    std::optional<CConnectRoad::Span> connecting;
    {
        const CConnectRoad::Span starting(road);
        road.WhenFree([&] {
            ran.push_back("connect");
            connecting.emplace(road); // a connection starts and is still under way
        });
        road.WhenFree(Work("after"));
    }
    road.RunWaiting();
    EXPECT_EQ(ran, std::vector<std::string>{"connect"});
    EXPECT_EQ(posts, 1);
    connecting.reset();
    EXPECT_EQ(posts, 2) << "the connection's end posts again for what is left";
    road.RunWaiting();
    EXPECT_EQ(ran, (std::vector<std::string>{"connect", "after"}));
}

TEST_F(ConnectRoadTest, TheCommandFormsCameraMaskIsTakenOnce) {
    EXPECT_EQ(road.TakeCamerasOnce(), -1);
    road.ShowCamerasOnce(0x0005);
    EXPECT_EQ(road.TakeCamerasOnce(), 0x0005);
    EXPECT_EQ(road.TakeCamerasOnce(), -1);
    road.SetCommandPortForm(true);
    road.SetCommandRunning(true);
    EXPECT_TRUE(road.IsCommandPortForm());
    EXPECT_TRUE(road.IsCommandRunning());
    road.SetCommandRunning(false);
    EXPECT_FALSE(road.IsCommandRunning());
}

} // namespace
