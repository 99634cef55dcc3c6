#include "source/center/tools/QtxLaunch.h"

#include "platform/base/FileLookup.h"
#include "source/center/common/AppUtil.h"
#include "source/center/tools/QtxTextData.h"

#include <system_error>

namespace {

// The system commands the manager's window takes from us.
constexpr unsigned kScClose = 0xF060;
constexpr unsigned kScMinimize = 0xF020;
constexpr unsigned kScRestore = 0xF120;

bool IsPlainId(const std::string& id) {
    return !id.empty() && id != "." && id != ".." && id.find_first_of("\\/:") == std::string::npos;
}

} // namespace

std::string CQtxLauncher::ResultTitle() const {
    return m_host.IsEnterprise() ? "QTX Data Manager Enterprise :: Search results"
                                 : "QTX Data Manager :: Search results";
}

int CQtxLauncher::LaunchTextDataSearch(int kind) {
    std::string folder = m_host.DataFolder();
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder.push_back('\\');
    if (!qtx::IsManagerInstalled(folder)) {
        m_host.Report(IDS_INSTALL_QTX);
        return 0;
    }
    const std::string title = m_host.ManagerTitle(kind);
    const bool found = m_host.FindWindow(title);
    // The id becomes a folder name: one that is not a plain name is no usable id.
    const std::string id = m_host.RequestQtxId();
    if (!IsPlainId(id)) {
        m_host.Report(IDS_QTX_ID_MISSING);
        return 0;
    }
    if (kind == qtx::kKindPos) {
        std::error_code ec;
        if (!std::filesystem::exists(LocalFilePath(folder + id + "\\reportingdb.mdb"), ec)) {
            m_host.Report(IDS_DOWNLOAD_DATABASES);
            return 0;
        }
    }
    const std::string results = ResultTitle();
    for (int i = 0; i < kResultWindowCloses; ++i)
        if (m_host.FindWindow(results))
            m_host.PostSysCommand(results, kScClose);
    const int slot = kind >= 1 && kind <= 4 ? kind : qtx::kKindPos;
    if (found) {
        // Another program's window: its place is not ours to read, so the launcher alternates,
        // putting away a window it last showed and bringing back one it put away.
        m_host.PostSysCommand(title, m_minimised[slot] ? kScRestore : kScMinimize);
        m_minimised[slot] = !m_minimised[slot];
        return 1;
    }
    m_minimised[slot] = false;
    const std::string program = LocalFilePath(folder + qtx::kManagerProgram).string();
    if (!m_host.Launch(program, {qtx::KindFolder(kind)})) {
        m_host.Report(IDS_QTX_START_FAILED);
        return 0;
    }
    return 1;
}
