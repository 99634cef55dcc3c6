// Keeps pexil to one running copy per station: the first copy holds the station's named mutex
// for its whole life; a later copy finds it taken and leaves the work to the first. The mutex
// goes with the process, so a copy that died leaves nothing behind.
#pragma once

#include "platform/base/NamedMutex.h"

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
    plat::NamedMutex m_guard{kGuardName};
    State m_state = State::Failed;
};

} // namespace pexil
