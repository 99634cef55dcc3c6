// The main window's title, the PID file that carries it and the listener under it.
#include "source/center/shell/windows/MainTitle.h"

#include "platform/base/FileWrite.h"
#include "platform/ui/LocalMessageLink.h"
#include "source/center/common/AppUtil.h"
#include "source/center/look/ProductTitle.h"

#include <utility>

namespace {

// Each new title takes one path: it is built from the product title, shown on the window, given to
// the listener and last written to the PID file, so a start from a CD skips only the file.
constexpr const char* kPidFile = "\\data\\PID.dat";

} // namespace

CMainTitle::CMainTitle(Window& window) : m_window(window) {}

CMainTitle::~CMainTitle() = default;

void CMainTitle::Set(const std::string& text) {
    std::string title = ProductTitle();
    if (!text.empty())
        title += " - " + text;
    m_window.ShowTitle(title);
    ListenUnderTitle(title);
    if (m_window.IsRunFromCd())
        return;
    std::string bytes = title;
    bytes.push_back('\0');
    plat::ReplaceFileContents(LocalFilePath(GetAppDirectory() + kPidFile), bytes, 0644);
}

void CMainTitle::ListenUnderTitle(const std::string& title) {
    const HWND handle = m_window.Handle();
    // An unchanged title keeps its open link. After a failed Open there is no link, so the next
    // Set tries again even under the same title.
    if (!handle || (m_pLink && m_pLink->Title() == title))
        return;
    // The old link goes first; if Open then fails, none is held and ListeningTitle answers empty.
    m_pLink.reset();
    std::unique_ptr<ui::LocalMessageLink> link = m_window.MakeListener(title);
    if (link->Open(handle))
        m_pLink = std::move(link);
}

std::string CMainTitle::ListeningTitle() const {
    return m_pLink ? m_pLink->Title() : std::string();
}

void CMainTitle::StopListening() {
    m_pLink.reset();
}
