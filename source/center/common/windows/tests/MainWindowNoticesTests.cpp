// The main window's notices alone: each notice reaches every subscriber in the order they
// subscribed, with what it carries; a subscription ends with its object; and a subscriber that
// ends another's subscription while it is told keeps the other from hearing that notice.
#include "source/center/common/windows/MainWindowNotices.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class Recorder : public CMainWindowNotices::Subscriber {
public:
    Recorder(std::string name, std::vector<std::string>& heard) : m_name(std::move(name)), m_heard(heard) {}

    void SiteAdopted(const CMainWindowNotices::AdoptedSite& adopted) override {
        Note("adopted " + adopted.siteId + " in " + std::to_string(adopted.site.slot) +
             (adopted.dialed ? " dialed" : ""));
    }
    void SiteClosing(const std::string& siteId, bool lost) override {
        Note("closing " + siteId + (lost ? " lost" : " by hand"));
    }
    void SiteClosed() override { Note("closed"); }
    void LostSiteClosed() override {
        Note("lost closed");
        if (onLost)
            onLost();
    }
    void LayoutChanged(bool search) override { Note(search ? "search layout" : "live layout"); }

    std::function<void()> onLost;

private:
    void Note(const std::string& what) { m_heard.push_back(m_name + ": " + what); }
    std::string m_name;
    std::vector<std::string>& m_heard;
};

TEST(MainWindowNotices, EachNoticeReachesTheSubscribersInTheirOrderUntilTheyLeave) {
    CMainWindowNotices notices;
    std::vector<std::string> heard;
    Recorder first("first", heard), second("second", heard);
    CMainWindowNotices::Subscription one(notices, first);
    {
        CMainWindowNotices::Subscription two(notices, second);
        notices.SiteAdopted({{3, nullptr, nullptr}, "DEM", true});
        notices.SiteClosing("DEM", false);
        notices.SiteClosing("NORTH", true);
        notices.SiteClosed();
    }
    notices.LostSiteClosed();
    notices.LayoutChanged(true);
    notices.LayoutChanged(false);
    const std::vector<std::string> expected{"first: adopted DEM in 3 dialed",
                                            "second: adopted DEM in 3 dialed",
                                            "first: closing DEM by hand",
                                            "second: closing DEM by hand",
                                            "first: closing NORTH lost",
                                            "second: closing NORTH lost",
                                            "first: closed",
                                            "second: closed",
                                            "first: lost closed",
                                            "first: search layout",
                                            "first: live layout"};
    EXPECT_EQ(heard, expected);
}

TEST(MainWindowNotices, ASubscriberThatEndsAnothersSubscriptionKeepsItFromHearing) {
    CMainWindowNotices notices;
    std::vector<std::string> heard;
    Recorder first("first", heard), second("second", heard);
    CMainWindowNotices::Subscription one(notices, first);
    auto two = std::make_unique<CMainWindowNotices::Subscription>(notices, second);
    first.onLost = [&] { two.reset(); };
    notices.LostSiteClosed();
    EXPECT_EQ(heard, std::vector<std::string>{"first: lost closed"});
    notices.SiteAdopted({{0, nullptr, nullptr}, "NORTH", false});
    EXPECT_EQ(heard.back(), "first: adopted NORTH in 0");
    EXPECT_EQ(heard.size(), 2u);
}

} // namespace
