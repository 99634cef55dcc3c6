// Site lists name a site by its dotted address or by a host name, while a peer that connects is
// known only by its dotted address. This cache looks the names of a list up and keeps what they gave,
// so that a sender can be matched against the list without a look-up per connection: names are
// looked up when a list is read (those not known yet, or known too long), and looked up once more
// when a sender matches none of the list, as the site's address may have changed. The cache holds at
// most kMaxNames names; the one looked up longest ago makes room for a new one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace plat::net {

class HostAddressCache {
public:
    static constexpr size_t kMaxNames = 256;
    // One look-up's bound; the names of one pass are looked up together, so a pass takes no longer.
    static constexpr uint32_t kLookUpMs = 3000;
    // A name read in a list is looked up again once its address is this old.
    static constexpr uint32_t kMaxAgeMs = 10 * 60 * 1000;
    // A sender that matches nothing looks a name up again at most this often, so strangers cannot
    // keep the name service busy.
    static constexpr uint32_t kRetryMs = 30 * 1000;

    // How the caller waits for a look-up: blocked, or turning its thread's message loop (the
    // user-interface thread, which must not block).
    enum class Wait { Blocking, Pumping };

    explicit HostAddressCache(Wait wait = Wait::Blocking) : m_wait(wait) {}
    HostAddressCache(const HostAddressCache&) = delete;
    HostAddressCache& operator=(const HostAddressCache&) = delete;

    // A text holding a letter is a host name; dotted addresses and telephone numbers are compared as
    // they stand.
    static bool IsHostName(std::string_view text);

    // The indexes of the list's address texts that stand for peer (a dotted address): a text equal
    // to it, or a name whose address is it. The names are compared as the cache knows them first;
    // when none matches, with the names looked up again (each at most once per kRetryMs).
    std::vector<size_t> Match(const std::vector<std::string>& texts, const std::string& peer);
    // Whether a list of senders that a setting names (dotted addresses and host names, matched as
    // Match does, or kEverySender for every peer) names peer.
    bool Names(const std::vector<std::string>& senders, const std::string& peer);
    static constexpr std::string_view kEverySender = "*";
    // The address the cache holds for a name; empty when it holds none or the name did not resolve.
    std::string Cached(const std::string& name) const;
    size_t Size() const;
    void Clear();

private:
    struct Entry {
        std::string address; // dotted; empty: the name did not resolve
        uint32_t lookedUp = 0;
    };
    // Looks the names (in lower case) up together and stores what they gave.
    void LookUp(const std::vector<std::string>& names);
    void Store(const std::string& name, const std::string& address, uint32_t now);
    std::vector<size_t> Compare(const std::vector<std::string>& texts, const std::string& peer) const;

    mutable std::mutex m_lock;            // held only between the waits, never across one
    std::map<std::string, Entry> m_names; // by the name in lower case
    Wait m_wait;
};

} // namespace plat::net
