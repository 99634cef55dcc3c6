/*
 * Makes one attempt on the guard at construction and keeps the result as a state: acquired, held
 * by another copy, or failed.
 */
#include "programs/launcher/SingleInstance.h"

#include "platform/base/StationRoot.h"

#include <string>

namespace pexil {

std::filesystem::path SingleInstance::GuardPath() {
    return plat::StationRoot() / "run" / (std::string(kGuardName) + ".lock");
}

SingleInstance::SingleInstance() {
    // HeldElsewhere is asked only after a failed attempt.
    if (m_guard.TryAcquire())
        m_state = State::First;
    else
        m_state = m_guard.HeldElsewhere() ? State::AnotherCopyRuns : State::Failed;
}

SingleInstance::~SingleInstance() = default;

} // namespace pexil
