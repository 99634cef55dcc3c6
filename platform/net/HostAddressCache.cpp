#include "platform/net/HostAddressCache.h"

#include "platform/base/Clock.h"
#include "platform/base/MessageTarget.h"
#include "platform/net/TcpSocket.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <set>
#include <thread>

namespace plat::net {
namespace {

// The slice in which a pumping wait turns its loop.
constexpr uint32_t kTurnMs = 10;

std::string Key(std::string_view name) {
    std::string key(name);
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

std::string Dotted(uint32_t address) {
    // Network order: the first byte in memory is the first number.
    uint8_t bytes[4];
    std::memcpy(bytes, &address, sizeof bytes);
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text;
}

} // namespace

bool HostAddressCache::IsHostName(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
}

std::vector<size_t> HostAddressCache::Match(const std::vector<std::string>& texts, const std::string& peer) {
    if (peer.empty())
        return {};
    // The list is read: names not known yet, or known too long, are looked up first.
    const uint32_t now = plat::GetTickCount();
    std::vector<std::string> unknown;
    {
        std::lock_guard guard(m_lock);
        std::set<std::string> seen;
        for (const std::string& text : texts) {
            if (!IsHostName(text) || !seen.insert(Key(text)).second)
                continue;
            const auto it = m_names.find(Key(text));
            if (it == m_names.end() || now - it->second.lookedUp >= kMaxAgeMs)
                unknown.push_back(Key(text));
        }
    }
    LookUp(unknown);
    std::vector<size_t> found = Compare(texts, peer);
    if (!found.empty())
        return found;
    // No match: the names are asked again, as a site's address may have changed since.
    std::vector<std::string> again;
    {
        std::lock_guard guard(m_lock);
        const uint32_t later = plat::GetTickCount();
        std::set<std::string> seen;
        for (const std::string& text : texts) {
            if (!IsHostName(text) || !seen.insert(Key(text)).second)
                continue;
            const auto it = m_names.find(Key(text));
            if (it == m_names.end() || later - it->second.lookedUp >= kRetryMs)
                again.push_back(Key(text));
        }
    }
    if (again.empty())
        return {};
    LookUp(again);
    return Compare(texts, peer);
}

bool HostAddressCache::Names(const std::vector<std::string>& senders, const std::string& peer) {
    if (peer.empty())
        return false;
    if (std::find(senders.begin(), senders.end(), kEverySender) != senders.end())
        return true;
    return !Match(senders, peer).empty();
}

std::vector<size_t> HostAddressCache::Compare(const std::vector<std::string>& texts,
                                              const std::string& peer) const {
    std::vector<size_t> found;
    std::lock_guard guard(m_lock);
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i] == peer) {
            found.push_back(i);
            continue;
        }
        if (!IsHostName(texts[i]))
            continue;
        const auto it = m_names.find(Key(texts[i]));
        if (it != m_names.end() && !it->second.address.empty() && it->second.address == peer)
            found.push_back(i);
    }
    return found;
}

void HostAddressCache::LookUp(const std::vector<std::string>& names) {
    if (names.empty())
        return;
    // Every name of the pass is looked up on its own worker, so the pass takes one look-up's bound
    // however many names the list holds (at most the cache's size).
    struct Pending {
        std::string name;
        std::atomic<bool> done{false};
        int result = kNetError;
        uint32_t address = 0;
    };
    std::vector<std::shared_ptr<Pending>> pending;
    for (const std::string& name : names) {
        if (pending.size() >= kMaxNames)
            break;
        try {
            auto p = std::make_shared<Pending>();
            p->name = name;
            std::thread([p] {
                p->result = LookUpHost(p->name, kLookUpMs, p->address);
                p->done.store(true);
            }).detach();
            pending.push_back(std::move(p));
        } catch (const std::exception&) {
            break; // no thread for it: the name stays as it was known
        }
    }
    // Each look-up ends within its bound; the wait ends with the last of them.
    for (const auto& p : pending) {
        while (!p->done.load()) {
            if (m_wait == Wait::Pumping)
                plat::PumpMessages(kTurnMs);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(kTurnMs));
        }
    }
    const uint32_t now = plat::GetTickCount();
    for (const auto& p : pending)
        Store(p->name, p->result == kNetOk ? Dotted(p->address) : std::string(), now);
}

void HostAddressCache::Store(const std::string& name, const std::string& address, uint32_t now) {
    std::lock_guard guard(m_lock);
    const std::string key = Key(name);
    if (!m_names.count(key) && m_names.size() >= kMaxNames) {
        const auto oldest =
            std::min_element(m_names.begin(), m_names.end(), [now](const auto& a, const auto& b) {
                return now - a.second.lookedUp > now - b.second.lookedUp;
            });
        m_names.erase(oldest);
    }
    m_names[key] = Entry{address, now};
}

std::string HostAddressCache::Cached(const std::string& name) const {
    std::lock_guard guard(m_lock);
    const auto it = m_names.find(Key(name));
    return it == m_names.end() ? std::string() : it->second.address;
}

size_t HostAddressCache::Size() const {
    std::lock_guard guard(m_lock);
    return m_names.size();
}

void HostAddressCache::Clear() {
    std::lock_guard guard(m_lock);
    m_names.clear();
}

} // namespace plat::net
