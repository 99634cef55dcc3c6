// Messages between the programs of this station, in place of posting a window message to a window
// found by its title. A program that must be found opens a listener under its window title: a
// Unix-domain datagram socket in <station root>/run/ (a folder only its user can enter), named from
// the title, the socket itself readable and writable by the user only. Posting sends the message
// number and its two parameters and does not wait for them to be handled.
#pragma once

#include "platform/base/NamedMutex.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace plat {

// One message as it travels between programs: fixed width, little-endian.
struct LocalMessageRecord {
    uint32_t message;
    uint32_t reserved; // 0
    uint64_t wParam;
    int64_t lParam;
};
static_assert(sizeof(LocalMessageRecord) == 24);
static_assert(offsetof(LocalMessageRecord, wParam) == 8);
static_assert(offsetof(LocalMessageRecord, lParam) == 16);

struct LocalMessage {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

class LocalMessageListener {
public:
    explicit LocalMessageListener(std::string_view title);
    ~LocalMessageListener();
    LocalMessageListener(const LocalMessageListener&) = delete;
    LocalMessageListener& operator=(const LocalMessageListener&) = delete;

    // Starts listening under the title. false when a live listener of another program (or another
    // object) holds the title already (HeldElsewhere then), or when the run folder or the socket
    // cannot be made. A socket left behind by a program that ended is replaced.
    bool Open();
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    bool HeldElsewhere() const { return m_heldElsewhere; }
    const std::string& Title() const { return m_title; }
    // Readable while a message waits, for a program's event loop.
    int Fd() const { return m_fd; }
    // Takes the next message, waiting up to ms (0: only looks). false when none came.
    bool Receive(LocalMessage& out, uint32_t ms);

private:
    std::string m_title;
    NamedMutex m_mutex;
    int m_fd = -1;
    bool m_heldElsewhere = false;
};

// Posts to the listener of the title: false when nobody listens under it or its queue is full.
bool PostLocalMessage(std::string_view title, uint32_t message, uintptr_t wParam, intptr_t lParam);
// True when a listener is open under the title (what finding a window by its title answers).
bool LocalListenerExists(std::string_view title);
// Where the socket of a title lies.
std::filesystem::path LocalMessagePath(std::string_view title);

} // namespace plat
