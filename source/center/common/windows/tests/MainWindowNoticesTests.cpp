// The main window's notices alone: each notice reaches the hearers subscribed to it, in the order
// they subscribed, with the facts it carries, and no hearer of another notice; a subscription ends
// with its object; and a hearer that ends another's subscription while it is told keeps the other
// from hearing that notice.
#include "source/center/common/windows/MainWindowNotices.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Notices = CMainWindowNotices;

// Notes what it hears of the site notices.
class SiteRecorder : public Notices::Hearer<Notices::SiteAdopted>,
                     public Notices::Hearer<Notices::SiteClosing>,
                     public Notices::Hearer<Notices::SiteClosed>,
                     public Notices::Hearer<Notices::LostSiteClosed> {
public:
    // Subscribes to all four site notices on construction. The recorder keeps a reference to the
    // shared list and its subscriptions belong to the notices object, so both must outlive it.
    SiteRecorder(std::string name, std::vector<std::string>& heard, Notices& notices)
        : m_name(std::move(name)), m_heard(heard), m_adopted(notices, *this), m_closing(notices, *this),
          m_closed(notices, *this), m_lost(notices, *this) {}

    void Hear(const Notices::SiteAdopted& adopted) override {
        // The slot is written as a number and "dialed" only when the flag is set: slot 3 with the
        // flag gives "adopted DEM in 3 dialed", slot 0 without it "adopted NORTH in 0".
        Note("adopted " + adopted.siteId + " in " + std::to_string(adopted.site.slot) +
             (adopted.dialed ? " dialed" : ""));
    }
    void Hear(const Notices::SiteClosing& closing) override {
        Note("closing " + closing.siteId + (closing.lost ? " lost" : " by hand"));
    }
    void Hear(const Notices::SiteClosed& closed) override {
        // Each flag adds its words only when true, so a notice with all three false leaves just
        // "closed, 0".
        Note("closed, " + std::to_string(closed.current.slot) + (closed.connected ? " connected" : "") +
             (closed.mosaicCameras ? " with cameras" : "") + (closed.lanMode ? " LAN" : ""));
    }
    void Hear(const Notices::LostSiteClosed& lost) override {
        // Noted before the callback runs, so this hearer's entry is in the list whatever the
        // callback does to other hearers.
        Note("lost " + lost.siteId + " closed");
        if (onLost)
            onLost();
    }

    // May be left empty; a test sets it to act in the middle of a delivery.
    std::function<void()> onLost;

private:
    // The name in front tells the recorders apart in the one list they share, which also shows the
    // order in which they were told.
    void Note(const std::string& what) { m_heard.push_back(m_name + ": " + what); }
    std::string m_name;
    std::vector<std::string>& m_heard;
    // Declared after the members that Hear uses: these are ready before the first subscription
    // starts, and the subscriptions end before they are destroyed.
    Notices::Subscription<Notices::SiteAdopted> m_adopted;
    Notices::Subscription<Notices::SiteClosing> m_closing;
    Notices::Subscription<Notices::SiteClosed> m_closed;
    Notices::Subscription<Notices::LostSiteClosed> m_lost;
};

// Hears the layout alone.
class LayoutRecorder : public Notices::Hearer<Notices::LayoutChanged> {
public:
    // Subscribes to the layout notice only, so an entry from it for a site notice would show up as
    // an extra line in the shared list.
    LayoutRecorder(std::vector<std::string>& heard, Notices& notices)
        : m_heard(heard), m_layout(notices, *this) {}
    void Hear(const Notices::LayoutChanged& layout) override {
        m_heard.push_back(layout.search ? "layout: search" : "layout: live");
    }

private:
    std::vector<std::string>& m_heard;
    Notices::Subscription<Notices::LayoutChanged> m_layout;
};

TEST(MainWindowNotices, EachNoticeReachesItsHearersInTheirOrderWithItsFactsUntilTheyLeave) {
    // Declared before the recorders, so it is destroyed after their subscriptions have ended.
    Notices notices;
    std::vector<std::string> heard;
    SiteRecorder first("first", heard, notices);
    LayoutRecorder layout(heard, notices);
    {
        // Lives only to the end of this block. Its subscriptions end with it, so the notices told
        // afterwards reach "first" alone.
        SiteRecorder second("second", heard, notices);
        notices.Tell(Notices::SiteAdopted{{3, nullptr, nullptr}, "DEM", true});
        notices.Tell(Notices::SiteClosing{"DEM", false});
        // The same notice with the other value of the lost flag, so both wordings, "by hand" and
        // "lost", are covered.
        notices.Tell(Notices::SiteClosing{"NORTH", true});
        notices.Tell(Notices::SiteClosed{{1, nullptr, nullptr}, true, true, true});
    }
    notices.Tell(Notices::SiteClosed{{0, nullptr, nullptr}, false, false, false});
    notices.Tell(Notices::LostSiteClosed{"NORTH"});
    notices.Tell(Notices::LayoutChanged{true});
    notices.Tell(Notices::LayoutChanged{false});
    const std::vector<std::string> expected{"first: adopted DEM in 3 dialed",
                                            "second: adopted DEM in 3 dialed",
                                            "first: closing DEM by hand",
                                            "second: closing DEM by hand",
                                            "first: closing NORTH lost",
                                            "second: closing NORTH lost",
                                            "first: closed, 1 connected with cameras LAN",
                                            "second: closed, 1 connected with cameras LAN",
                                            "first: closed, 0",
                                            "first: lost NORTH closed",
                                            "layout: search",
                                            "layout: live"};
    // Comparing the whole list checks several things at once: "first" comes before "second" for
    // each notice, no line is missing, and none is there twice or from the wrong hearer.
    EXPECT_EQ(heard, expected);
}

TEST(MainWindowNotices, AHearerThatEndsAnothersSubscriptionKeepsItFromHearing) {
    Notices notices;
    std::vector<std::string> heard;
    SiteRecorder first("first", heard, notices);
    auto second = std::make_unique<SiteRecorder>("second", heard, notices);
    // "second" subscribed later, so it is next in line when "first" destroys it from inside its
    // own Hear. The delivery under way must then skip it and not call a hearer that is gone.
    first.onLost = [&] { second.reset(); };
    notices.Tell(Notices::LostSiteClosed{"DEM"});
    EXPECT_EQ(heard, std::vector<std::string>{"first: lost DEM closed"});
    // After a subscription ended in mid-delivery, the next notice must still reach the hearer that
    // stayed: one more line, two in all.
    notices.Tell(Notices::SiteAdopted{{0, nullptr, nullptr}, "NORTH", false});
    EXPECT_EQ(heard.back(), "first: adopted NORTH in 0");
    EXPECT_EQ(heard.size(), 2u);
}

} // namespace
