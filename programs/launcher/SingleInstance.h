// Keeps pexil to one running copy per station: the first copy holds a lock on a guard file under
// <station root>/run/ for its whole life; a later copy finds the lock taken and leaves the work
// to the first. The lock goes with the process, so a copy that died leaves nothing behind.
#pragma once

#include <filesystem>
#include <string_view>

namespace pexil {

class SingleInstance {
public:
    static constexpr std::string_view kGuardName = "Application-Unique-Check-Is-Present-PENTRIXPexil";

    enum class State {
        First,           // this copy holds the guard
        AnotherCopyRuns, // a first copy holds it
        Failed           // the guard file cannot be made
    };

    // Takes the guard at once, without waiting.
    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    State GetState() const { return m_state; }
    static std::filesystem::path GuardPath();

private:
    int m_fd = -1;
    State m_state = State::Failed;
};

} // namespace pexil
