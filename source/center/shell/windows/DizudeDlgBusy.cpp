// Small services of the main window that other parts call: the progress bar the dial-up transfer
// drives, the receipt of pictures a site pushes over the modem link, and help. (The one busy dialog
// is MainBusy.h.)
#include "source/center/shell/windows/DizudeDlg.h"
#include "source/center/shell/windows/ModemImageLink.h"

#include "platform/base/Clock.h"
#include "platform/base/Event.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Keys.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/LanguageName.h"
#include "source/center/shell/Companions.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <thread>

CModemImageLink* g_pModemImageLink = nullptr;

namespace {

constexpr uint32_t kProgressUnit = 1024;
constexpr const char* kKoreanHelp = "\\RodaziRazeveKor.chm>main";

} // namespace

void CDizudeDlg::CallPumping(const std::function<void()>& fn) {
    plat::Event done(true, false);
    std::thread worker([&] {
        fn();
        done.Set();
    });
    ui::WaitPumping(done, plat::kInfinite);
    worker.join();
}

void CDizudeDlg::SetProgress(uint32_t total, uint32_t done) {
    if (!m_Progress.m_hWnd)
        return;
    if (total != 0 && done == 0) {
        m_Progress.SetRange32(0, total < kProgressUnit ? 1 : static_cast<int>(total / kProgressUnit));
    } else if (total != 0) {
        m_Progress.SetPos(total < kProgressUnit ? 1 : static_cast<int>(done / kProgressUnit));
    } else if (done == 0) {
        m_Progress.SetPos(0);
    }
}

void CDizudeDlg::ReceiveModemImages() {
    // 1. The live view shows the received pictures for the time of the receipt.
    const bool popup = m_ClientConfig.GetRenderMode() != 0;
    const int previous = LiveCalls().SwitchPictureSource(popup, 1);
    CModemImageLink* link = g_pModemImageLink;
    if (!IsLanMode() && link) {
        link->SetBusy(true);
        // <site data folder>\<station date>\Image; an existing folder is no error.
        const std::time_t now = std::chrono::system_clock::to_time_t(plat::Now());
        struct tm local {};
        localtime_r(&now, &local);
        char day[16] = {};
        std::strftime(day, sizeof day, "%Y%m%d", &local);
        std::string folder = link->PrepareDataFolder() + "\\" + day;
        std::error_code error;
        std::filesystem::create_directory(LocalFilePath(folder), error);
        folder += "\\Image";
        std::filesystem::create_directory(LocalFilePath(folder), error);
        if (link->ReceiveFile(folder + "\\*.*", true)) {
            const std::string name = link->GetTransferFileName();
            if (const size_t dot = name.find('.'); dot != std::string::npos) {
                std::string extension = name.substr(dot);
                std::transform(extension.begin(), extension.end(), extension.begin(),
                               [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
                if (extension == ".JPG")
                    link->ClearTransferFileName();
            }
        }
        link->SetBusy(false);
    }
    if (previous != 0)
        LiveCalls().SwitchPictureSource(popup, previous);
}

void CDizudeDlg::WinHelp(uintptr_t, UINT) {
    // The Korean help file for the Korean language when the station has it; for every other
    // language, and for Korean without its file, the user guide, which the HELP button opens too:
    // a key pressed for help never does nothing (a missing guide is said by name).
    if (g_strLanguage == "Korean") {
        std::string folder = GetAppDirectory();
        if (folder.size() > 256)
            folder.resize(256);
        const std::string korean = folder + kKoreanHelp;
        std::error_code error;
        if (std::filesystem::is_regular_file(LocalFilePath(korean.substr(0, korean.rfind('>'))), error)) {
            OpenHelpFile(korean);
            return;
        }
    }
    OpenHelpFile(shell::HelpGuidePath().string());
}

void CDizudeDlg::OpenHelpFile(const std::string& path) {
    // A compiled help file's name may end with the viewer window to open it in ("file.chm>main");
    // the desktop's viewer takes the file alone, in the file's own folder.
    std::string file = path;
    const size_t separator = file.find_last_of("\\/");
    if (const size_t window = file.rfind('>');
        window != std::string::npos && (separator == std::string::npos || window > separator))
        file.resize(window);
    const std::filesystem::path local = LocalFilePath(file);
    shell::OpenHelpDocument(local, local.parent_path(), this);
}

BOOL CDizudeDlg::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_F1 && GetKeyState(VK_SHIFT) >= 0 &&
        GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0) {
        WinHelp();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}
