// The main window's site-loss part alone, without a window: the closed-session queue filled from
// many threads at once, the alive times with the silence bound and slot moves, the handler's runs
// and those put off, and what each close reason tells the operator.
#include "source/center/shell/SiteLossWatch.h"

#include "source/center/common/StationFlags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// One thread for each entry fills the queue exactly to its capacity. Two sessions claiming the
// same entry would lose a socket, which shows up as a lower count or a gap in the list.
TEST(SiteLossWatch, SessionsClosingTogetherEachFindTheirEntryOnce) {
    CSiteLossWatch watch;
    std::vector<std::thread> sessions;
    for (int i = 0; i < CSiteLossWatch::kEntries; ++i)
        sessions.emplace_back([&, i] { watch.Queue(1000 + i); });
    // The threads use the queue by reference, so they must be finished before it is counted and
    // emptied.
    for (std::thread& t : sessions)
        t.join();
    EXPECT_EQ(watch.Pending(), CSiteLossWatch::kEntries);
    std::vector<int32_t> taken;
    int32_t socket = -1;
    // Take returns at least 1 while it hands out a socket and 0 once the queue is empty.
    while (watch.Take(socket) >= 1)
        taken.push_back(socket);
    // The threads queue in no fixed order, so the sockets are sorted before the comparison.
    std::sort(taken.begin(), taken.end());
    std::vector<int32_t> all;
    for (int i = 0; i < CSiteLossWatch::kEntries; ++i)
        all.push_back(1000 + i);
    EXPECT_EQ(taken, all);
    EXPECT_EQ(watch.Pending(), 0);
    watch.Queue(5);
    watch.Clear();
    // An empty entry holds -1, and Clear drops the waiting socket 5 without handing it out.
    EXPECT_EQ(watch.Entry(0), -1);
    EXPECT_EQ(watch.Take(socket), 0);
}

// The bound itself still counts as alive: a slot last heard at 1000 is not silent at 1020 but is
// at 1021.
TEST(SiteLossWatch, ASlotIsSilentOnlyPastTwentySecondsAndItsTimeMovesWithIt) {
    CSiteLossWatch watch;
    watch.SetAllAlive(1000);
    watch.SetAlive(3, 1100);
    EXPECT_FALSE(watch.IsSilent(0, 1020));
    EXPECT_TRUE(watch.IsSilent(0, 1021));
    EXPECT_FALSE(watch.IsSilent(3, 1021));
    watch.MoveSlot(3, 2);
    // The moved time is 1100, so 1120 is just at the bound. Had slot 2 kept its own 1000, it would
    // be silent here.
    EXPECT_FALSE(watch.IsSilent(2, 1120)) << "slot 2 holds the moved site's time";
    // Slots out of range are never silent and change nothing.
    watch.SetAlive(16, 0);
    watch.MoveSlot(-1, 0);
    // A stored time of 0 would make this slot silent long ago, so the false shows that the index
    // was turned away.
    EXPECT_FALSE(watch.IsSilent(16, 999999));
    EXPECT_TRUE(watch.IsSilent(0, 1021));
}

// BeginRun acts as a guard against re-entry. A refused call needs no EndRun of its own: the single
// EndRun of the running one frees the handler again.
TEST(SiteLossWatch, OneRunAtATimeAndRunsPutOffKeepTheirReasonsInOrder) {
    CSiteLossWatch watch;
    ASSERT_TRUE(watch.BeginRun());
    EXPECT_FALSE(watch.BeginRun()) << "a run inside a wait of the running one";
    watch.EndRun();
    EXPECT_TRUE(watch.BeginRun());
    watch.EndRun();
    watch.Defer(-1);
    watch.Defer(0);
    // TakeDeferred hands over the reasons in the order they were put off and empties the list, so
    // a reason is not handled twice. 0 is a real reason here and not a mark for nothing.
    EXPECT_EQ(watch.TakeDeferred(), (std::vector<intptr_t>{-1, 0}));
    EXPECT_TRUE(watch.TakeDeferred().empty());
}

// For reason 0 the variant selects the text, while the negative reasons also name an account
// state. An unlisted reason such as 7 gives told as false and text 0, so told has to be checked
// before the text is used.
TEST(SiteLossWatch, EachReasonHasItsTextAndItsNamesOrder) {
    using Account = CSiteLossWatch::Account;
    struct Case {
        int32_t reason;
        int oem;
        Account account;
        bool told;
        bool userFirst;
        unsigned textId;
    };
    const Case cases[] = {
        {0, 0, Account::None, true, false, 64622},       {0, OEM_203, Account::None, true, false, 64662},
        {0, OEM_204, Account::None, true, false, 65400}, {0, OEM_201, Account::None, true, false, 65399},
        {0, OEM_202, Account::None, true, false, 65398}, {-1, OEM_203, Account::Refused, true, false, 65379},
        {-2, 0, Account::Deleted, true, true, 65388},    {-3, 0, Account::TimeOver, true, false, 65389},
        {7, 0, Account::None, false, false, 0},
    };
    for (const Case& c : cases) {
        const CSiteLossWatch::Reason r = CSiteLossWatch::Classify(c.reason, c.oem);
        EXPECT_EQ(r.account, c.account) << c.reason << " " << c.oem;
        EXPECT_EQ(r.told, c.told) << c.reason << " " << c.oem;
        EXPECT_EQ(r.userFirst, c.userFirst) << c.reason << " " << c.oem;
        EXPECT_EQ(r.textId, c.textId) << c.reason << " " << c.oem;
    }
    CSiteLossWatch watch;
    // Each account state has its own flag, so noting Deleted must not raise Refused.
    watch.NoteAccount(Account::Deleted);
    EXPECT_TRUE(watch.AccountFlag(Account::Deleted));
    EXPECT_FALSE(watch.AccountFlag(Account::Refused));
}

} // namespace
