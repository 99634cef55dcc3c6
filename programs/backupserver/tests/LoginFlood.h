// Strangers that keep logging in with a wrong password from several addresses of this computer
// (127.0.0.x), a few connections each, as fast as the server answers: each connection sends its
// next login as soon as the last is answered (or has waited a moment), and connects again when
// the server closes it. Counts the refusals that came back, and the connections it made.
#pragma once

#include "programs/backupserver/tests/RawClient.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tandrel_test {

class LoginFlood {
public:
    struct Options {
        uint16_t port = 0;
        std::vector<std::string> addresses;
        int connectionsPerAddress = 4;
        const char* password = "wrong";
        const char* clientId = "stranger";
        // How long a connection waits for an answer before it sends its next login anyway: a
        // short wait piles logins up behind one that waits for the pause of wrong passwords.
        uint32_t answerWaitMs = 200;
    };

    explicit LoginFlood(Options options) : m_options(std::move(options)) {
        for (const std::string& address : m_options.addresses)
            for (int i = 0; i < m_options.connectionsPerAddress; ++i)
                m_threads.emplace_back([this, address] { Body(address); });
    }
    ~LoginFlood() { Stop(); }
    LoginFlood(const LoginFlood&) = delete;
    LoginFlood& operator=(const LoginFlood&) = delete;

    void Stop() {
        m_stop.store(true);
        for (auto& thread : m_threads)
            if (thread.joinable())
                thread.join();
    }
    uint64_t Refusals() const { return m_refusals.load(); }
    uint64_t Connections() const { return m_connections.load(); }
    // Waits until at least count refusals came back, or count connections were made; false when
    // the count did not move for a long while. each, when given, is called at every look, so a
    // caller can watch the server meanwhile.
    bool WaitForRefusals(uint64_t count, uint32_t quietMs = kWaitMs,
                         const std::function<void()>& each = {}) const {
        return WaitForCount(m_refusals, count, quietMs, each);
    }
    bool WaitForConnections(uint64_t count, uint32_t quietMs = kWaitMs,
                            const std::function<void()>& each = {}) const {
        return WaitForCount(m_connections, count, quietMs, each);
    }

private:
    static bool WaitForCount(const std::atomic<uint64_t>& counter, uint64_t count, uint32_t quietMs,
                             const std::function<void()>& each) {
        uint64_t seen = counter.load();
        auto lastChange = std::chrono::steady_clock::now();
        while (seen < count) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (each)
                each();
            const uint64_t now = counter.load();
            if (now != seen) {
                seen = now;
                lastChange = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - lastChange > std::chrono::milliseconds(quietMs)) {
                return false;
            }
        }
        return true;
    }

    void Body(const std::string& address) {
        char id[16] = {};
        char title[64] = "Flood";
        char password[8] = {};
        std::strncpy(id, m_options.clientId, sizeof id - 1);
        CopyField(password, m_options.password);
        const ft::Bytes login = ft::EncodeLogin(id, title, password);
        while (!m_stop.load()) {
            RawClient client;
            if (!client.ConnectFrom(address.c_str(), m_options.port)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            m_connections.fetch_add(1);
            while (!m_stop.load() && client.Send(login)) {
                const auto answer = client.Receive(m_options.answerWaitMs);
                if (answer && ft::PayloadCode(*answer) == ft::kRepLoginRefused)
                    m_refusals.fetch_add(1);
                else if (!answer && client.Closed())
                    break;
            }
        }
    }

    const Options m_options;
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_refusals{0};
    std::atomic<uint64_t> m_connections{0};
    std::vector<std::thread> m_threads;
};

// Connections that never log in, held open from the addresses given in turn; a slow one sends a
// byte of a frame's length now and then, as if its login came a byte at a time.
class IdleCrowd {
public:
    IdleCrowd(uint16_t port, size_t count, int addresses, bool slow) {
        for (size_t i = 0; i < count; ++i) {
            auto client = std::make_unique<RawClient>();
            const std::string from = "127.0.0." + std::to_string(2 + i % addresses);
            if (client->ConnectFrom(from.c_str(), port))
                m_clients.push_back(std::move(client));
        }
        if (slow)
            m_dripper = std::thread([this] { Drip(); });
    }
    ~IdleCrowd() {
        {
            std::lock_guard guard(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_dripper.joinable())
            m_dripper.join();
    }
    size_t Size() const { return m_clients.size(); }

private:
    void Drip() {
        std::unique_lock lock(m_lock);
        do {
            for (auto& client : m_clients)
                client->SendRaw({0});
        } while (!m_wake.wait_for(lock, std::chrono::seconds(2), [this] { return m_stop; }));
    }

    std::vector<std::unique_ptr<RawClient>> m_clients;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_dripper;
};

} // namespace tandrel_test
