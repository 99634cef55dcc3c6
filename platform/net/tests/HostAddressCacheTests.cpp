// The cache that matches a sender's dotted address against a list of dotted addresses and host
// names: names are looked up when the list is read and again when a sender matches nothing, at most
// once per retry period, and the cache stays within its bound. The look-up is an injected resolver.
#include "platform/base/Clock.h"
#include "platform/net/HostAddressCache.h"
#include "platform/net/TcpSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace plat::net;

namespace {

class HostAddressCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::manual_clock::Enable(1000, std::chrono::system_clock::now());
        auto table = names;
        SetNameResolverForTests([table](const std::string& host, uint32_t& address) {
            std::lock_guard guard(table->lock);
            ++table->calls[host];
            const auto it = table->addresses.find(host);
            if (it == table->addresses.end())
                return false;
            return inet_pton(AF_INET, it->second.c_str(), &address) == 1;
        });
    }
    void TearDown() override {
        SetNameResolverForTests(nullptr);
        plat::manual_clock::Disable();
    }
    void Resolves(const std::string& name, const std::string& address) {
        std::lock_guard guard(names->lock);
        names->addresses[name] = address;
    }
    int Calls(const std::string& name) {
        std::lock_guard guard(names->lock);
        return names->calls[name];
    }

    struct Table {
        std::mutex lock;
        std::map<std::string, std::string> addresses;
        std::map<std::string, int> calls;
    };
    std::shared_ptr<Table> names = std::make_shared<Table>();
    HostAddressCache cache;
};

TEST_F(HostAddressCacheTest, NamesAndAddressesMatchTheSenderTheyStandFor) {
    Resolves("hall.example", "10.0.0.5");
    Resolves("gate.example", "10.0.0.6");
    const std::vector<std::string> list{"10.0.0.6", "hall.example", "Gate.Example", "5550100", ""};
    struct Case {
        const char* peer;
        std::vector<size_t> found;
    };
    for (const Case& c : {Case{"10.0.0.5", {1}}, Case{"10.0.0.6", {0, 2}}, Case{"10.0.0.7", {}},
                          Case{"5550100", {3}}, Case{"", {}}}) {
        EXPECT_EQ(cache.Match(list, c.peer), c.found) << c.peer;
    }
    EXPECT_EQ(Calls("hall.example"), 1) << "looked up when the list was read, then taken from the cache";
    EXPECT_EQ(cache.Cached("GATE.example"), "10.0.0.6") << "names in any case are one name";
    EXPECT_TRUE(HostAddressCache::IsHostName("hall.example"));
    EXPECT_FALSE(HostAddressCache::IsHostName("10.0.0.5"));
    EXPECT_FALSE(HostAddressCache::IsHostName("555-0100"));
}

// A setting's list of senders: its host names stand for their addresses as a site list's do, and
// "*" for every sender.
TEST_F(HostAddressCacheTest, ASendersListNamesAPeerByAddressHostNameOrStar) {
    Resolves("hall.example", "10.0.0.5");
    struct Case {
        std::vector<std::string> senders;
        const char* peer;
        bool named;
    };
    const Case cases[] = {
        {{"10.0.0.9", "hall.example"}, "10.0.0.5", true},
        {{"10.0.0.9", "hall.example"}, "10.0.0.9", true},
        {{"10.0.0.9", "hall.example"}, "10.0.0.7", false},
        {{"gate.example"}, "10.0.0.5", false},
        {{"10.0.0.9", "*"}, "10.0.0.7", true},
        {{"*"}, "", false},
        {{}, "10.0.0.5", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cache.Names(c.senders, c.peer), c.named) << c.peer << " of " << c.senders.size();
}

TEST_F(HostAddressCacheTest, ASenderThatMatchesNothingHasTheNamesLookedUpAgainAtMostOncePerPeriod) {
    Resolves("hall.example", "10.0.0.5");
    const std::vector<std::string> list{"hall.example"};
    ASSERT_EQ(cache.Match(list, "10.0.0.5"), std::vector<size_t>{0});
    // The site's address changed: a sender from the new address is found once the period is over.
    Resolves("hall.example", "10.0.0.9");
    EXPECT_TRUE(cache.Match(list, "10.0.0.9").empty()) << "within the period the cached address stands";
    for (int n = 0; n < 20; ++n)
        cache.Match(list, "10.66.0.1");
    EXPECT_EQ(Calls("hall.example"), 1) << "strangers do not keep the name service busy";
    plat::manual_clock::Advance(HostAddressCache::kRetryMs);
    EXPECT_EQ(cache.Match(list, "10.0.0.9"), std::vector<size_t>{0});
    EXPECT_EQ(Calls("hall.example"), 2);
    // A name that does not resolve matches nothing and is asked again only after the period.
    EXPECT_TRUE(cache.Match({"gone.example"}, "10.0.0.9").empty());
    EXPECT_TRUE(cache.Match({"gone.example"}, "10.0.0.9").empty());
    EXPECT_EQ(Calls("gone.example"), 1);
    // A name read after its maximum age is looked up with the list, matched or not.
    plat::manual_clock::Advance(HostAddressCache::kMaxAgeMs);
    EXPECT_EQ(cache.Match(list, "10.0.0.9"), std::vector<size_t>{0});
    EXPECT_EQ(Calls("hall.example"), 3);
}

TEST_F(HostAddressCacheTest, TheCacheKeepsItsBoundDroppingTheNameLookedUpLongestAgo) {
    for (size_t n = 0; n < HostAddressCache::kMaxNames + 10; ++n) {
        const std::string name = "site" + std::to_string(n) + ".example";
        Resolves(name, "10.1." + std::to_string(n / 250) + "." + std::to_string(n % 250));
        cache.Match({name}, "10.200.0.1");
        plat::manual_clock::Advance(1);
    }
    EXPECT_EQ(cache.Size(), HostAddressCache::kMaxNames);
    EXPECT_EQ(cache.Cached("site0.example"), "") << "the oldest went";
    EXPECT_EQ(cache.Cached("site265.example"), "10.1.1.15");
}

} // namespace
