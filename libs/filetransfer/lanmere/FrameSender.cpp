/*
 * Builds the whole frame in one buffer, then sends it in pieces under a lock held until the last
 * piece is out or one fails. Every piece gets only the time left to a shared deadline.
 */
#include "libs/filetransfer/lanmere/FrameSender.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace ft {
namespace {

// Pieces short enough that the limit is looked at often while a large frame goes out.
constexpr size_t kPiece = 64 * 1024;

} // namespace

int FrameSender::Send(std::span<const uint8_t> payload, uint32_t limitMs) {
    // The length counts its own 4 bytes and must fit 32 bits.
    if (payload.size() > 0xFFFFFFFFu - 4)
        return plat::net::kNetError;
    const uint32_t length = static_cast<uint32_t>(payload.size() + 4);
    std::vector<uint8_t> frame(length);
    frame[0] = static_cast<uint8_t>(length);
    frame[1] = static_cast<uint8_t>(length >> 8);
    frame[2] = static_cast<uint8_t>(length >> 16);
    frame[3] = static_cast<uint8_t>(length >> 24);
    if (!payload.empty())
        std::memcpy(frame.data() + 4, payload.data(), payload.size());

    std::lock_guard guard(m_lock);
    // The clock starts once the lock is held, so waiting behind another thread's frame costs no
    // time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    size_t sent = 0;
    while (sent < frame.size()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        int result = plat::net::kNetTimeout;
        if (left.count() > 0) {
            const size_t piece = std::min(kPiece, frame.size() - sent);
            result = m_socket.SendAll(frame.data() + sent, piece, static_cast<uint32_t>(left.count()));
            if (result == plat::net::kNetOk) {
                sent += piece;
                continue;
            }
        }
        // Part of the frame may be out, so the peer could not find the start of a next one.
        m_socket.Shutdown();
        return result;
    }
    return plat::net::kNetOk;
}

} // namespace ft
