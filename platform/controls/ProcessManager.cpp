#include "platform/controls/ProcessManager.h"

#include "platform/ui/StartShow.h"

#include "platform/base/Process.h"

#include <algorithm>
#include <csignal>

namespace {

// Whether our child has ended (its exit is taken in, so it leaves no zombie).
bool HasEnded(int pid) {
    return plat::WaitProcess(pid, 0).has_value() || !plat::IsProcessAlive(pid);
}

} // namespace

CProcessManager::~CProcessManager() {
    ReapEnded();
}

bool CProcessManager::CreateProcess(const std::filesystem::path& program, const std::filesystem::path& folder,
                                    const std::vector<std::string>& args, int showCommand) {
    ReapEnded();
    // A bare name would be looked for on PATH: only a program named by its place starts here.
    if (!program.is_absolute())
        return false;
    std::vector<std::string> environment;
    if (showCommand >= 0)
        environment.push_back(ui::StartShowEntry(showCommand));
    const int pid = plat::LaunchProcess(
        program.string(), args, folder.empty() ? std::nullopt : std::optional(folder), -1, environment);
    if (pid <= 0)
        return false;
    // The process started before is no longer the one this launcher ends; its exit is still
    // taken in when it comes.
    if (m_pid > 0)
        m_ending.push_back(m_pid);
    m_pid = pid;
    return true;
}

bool CProcessManager::KillProcess() {
    ReapEnded();
    const int pid = m_pid;
    m_pid = 0;
    if (pid <= 0 || HasEnded(pid))
        return false;
    ::kill(pid, SIGTERM);
    m_ending.push_back(pid);
    return true;
}

int CProcessManager::GetRunningProcess() {
    ReapEnded();
    if (m_pid > 0 && HasEnded(m_pid))
        m_pid = 0;
    return m_pid;
}

void CProcessManager::ReapEnded() {
    m_ending.erase(std::remove_if(m_ending.begin(), m_ending.end(), HasEnded), m_ending.end());
}
