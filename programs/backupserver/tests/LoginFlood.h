// Strangers that keep logging in with a wrong password from several addresses of this computer
// (127.0.0.x), a few connections each, as fast as the server answers: each connection sends its
// next login as soon as the last is answered (or has waited a moment), and connects again when
// the server closes it. Counts the refusals that came back.
#pragma once

#include "programs/backupserver/tests/ServerFixture.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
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
    // Waits until at least count refusals came back; false when none came for a long while.
    bool WaitForRefusals(uint64_t count, uint32_t quietMs = kWaitMs) const {
        uint64_t seen = Refusals();
        auto lastChange = std::chrono::steady_clock::now();
        while (seen < count) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const uint64_t now = Refusals();
            if (now != seen) {
                seen = now;
                lastChange = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - lastChange > std::chrono::milliseconds(quietMs)) {
                return false;
            }
        }
        return true;
    }

private:
    // How long a connection waits for an answer before it sends its next login anyway.
    static constexpr uint32_t kAnswerWaitMs = 200;

    void Body(const std::string& address) {
        char id[16] = {};
        char title[64] = "Flood";
        char password[8] = {};
        std::strncpy(id, m_options.clientId, sizeof id - 1);
        std::strncpy(password, m_options.password, sizeof password);
        const ft::Bytes login = ft::EncodeLogin(id, title, password);
        while (!m_stop.load()) {
            RawClient client;
            if (!client.ConnectFrom(address.c_str(), m_options.port)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            while (!m_stop.load() && client.Send(login)) {
                const auto answer = client.Receive(kAnswerWaitMs);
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
    std::vector<std::thread> m_threads;
};

} // namespace tandrel_test
