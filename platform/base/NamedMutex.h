// A mutex between processes, named as a Windows named mutex is: the lock file
// <station root>/run/<name>.lock held with flock for the object's life. It stands in for the
// named mutex that makes a second copy of a program end at once. The system frees the lock when
// the holder ends, however it ends, so a crashed copy never blocks the next start.
#pragma once

#include <string>
#include <string_view>

namespace plat {

class NamedMutex {
public:
    // The name becomes a file name: it must pass SafeJoin (no separators, not "." or "..").
    explicit NamedMutex(std::string_view name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Takes the mutex without waiting: false when another holder (another process, or another
    // NamedMutex object of this name) has it, or when the name or the run folder is unusable.
    // True at once when this object holds it already.
    bool TryAcquire();
    void Release();
    bool IsHeld() const { return m_fd >= 0; }
    // After a refused TryAcquire: true when another holder has the mutex, false when the name or
    // the run folder was unusable.
    bool HeldElsewhere() const { return m_heldElsewhere; }
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
    int m_fd = -1;
    bool m_heldElsewhere = false;
};

} // namespace plat
