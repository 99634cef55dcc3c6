/*
 * Runs the connection windows as modal dialogs over one parent and turns what the user did into
 * plain results. Each dialog lives on the stack of its call: it is given its input, run with
 * DoModal, and asked for its values before the call returns. Values are handed back through the
 * parameters only after OK, so a cancelled dialog leaves the caller's data alone. A slow task can
 * also run on a worker thread while this thread keeps the windows alive.
 */
#include "source/center/connect/windows/ConnectDialogs.h"

#include "platform/base/Event.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/MessageBox.h"
#include "source/center/connect/SiteListFile.h"
#include "source/center/connect/windows/DialProgressDlg.h"
#include "source/center/connect/windows/LanConnectDlg.h"
#include "source/center/connect/windows/SiteTreeDlg.h"
#include "source/center/look/ProductTitle.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/look/windows/SetupSheet.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// Writes a text into a record field, cut to leave its terminator.
template <size_t N> void SetField(char (&field)[N], const std::string& text) {
    // Clears the whole field first, so a short text has only NULs behind it. Of a text too long
    // for an 8-byte field, seven characters are kept.
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

} // namespace

CConnectDialogs::CConnectDialogs(CWnd* parent, CConnectMainWindow* main) : m_pParent(parent), m_pMain(main) {}

CConnectDialogs::~CConnectDialogs() = default;

CLanConnectOutcome CConnectDialogs::RunLanConnect(const CLanConnectRequest& request) {
    CLanConnectDlg dialog(m_pParent, m_pMain);
    dialog.SetRequest(request);
    CLanConnectOutcome outcome;
    // DoModal returns once the window has closed, but the dialog object is still there, so its
    // result code and its two setup flags can be read afterwards.
    outcome.modalResult = static_cast<int>(dialog.DoModal());
    outcome.resultCode = dialog.GetResultCode();
    outcome.hwLoaded = dialog.IsHwSetupLoaded();
    outcome.acLoaded = dialog.IsAcSetupLoaded();
    return outcome;
}

int CConnectDialogs::RunSiteTree(int listKind, CSiteSetupStore* store, CSiteInfo& picked) {
    CSiteTreeDlg dialog(m_pParent);
    // Only 1 opens the dial list; every other value opens the LAN list.
    dialog.SetListKind(listKind == 1 ? CSiteListFile::kDialList : CSiteListFile::kLanList);
    dialog.SetSiteStore(store);
    if (dialog.DoModal() != IDOK)
        return kConnectDialogCancel;
    picked = CSiteInfo{};
    SetField(picked.szSiteID, dialog.GetSiteId());
    SetField(picked.szSiteName, dialog.GetSiteName());
    SetField(picked.szAddress, dialog.GetIpAddress());
    // A password text that does not start with a number gives 0.
    picked.wPassword = static_cast<uint16_t>(std::atoi(dialog.GetPasswordText().c_str()));
    picked.wPort = static_cast<uint16_t>(dialog.GetPort());
    return kConnectDialogOk;
}

void CConnectDialogs::ShowMessage(const std::string& text) {
    const std::string caption = ProductTitle();
    MessageBox(m_pParent ? m_pParent->m_hWnd : nullptr, text, caption.empty() ? nullptr : caption.c_str(),
               MB_OK | MB_ICONINFORMATION);
}

void CConnectDialogs::RunWhilePumping(const std::function<void()>& fn) {
    plat::Event done(true, false);
    // The worker uses fn and done by reference, which holds because join comes before either goes
    // away. An exception must not leave fn, as on a thread of its own it would end the program.
    std::thread worker([&] {
        fn();
        done.Set();
    });
    ui::WaitPumping(done, plat::kInfinite);
    worker.join();
}

bool CConnectDialogs::RunSetupSheet(int32_t& reconnectSec, uint32_t& flags) {
    // False stands for no host, a cancelled sheet and an OK with nothing changed alike. In all
    // three cases reconnectSec and flags keep their values.
    if (!m_pOptionsHost)
        return false;
    CSetupSheet sheet("Setup", m_pParent, 1, *m_pOptionsHost, m_nOemType, m_bLite);
    sheet.SetActivePage(0);
    if (sheet.DoModal() != IDOK || !sheet.GetDisplayPage().IsChanged())
        return false;
    reconnectSec = sheet.GetDisplayPage().GetOption().GetReconnectSec();
    flags = sheet.GetDisplayPage().GetOption().GetRecord().dwFlags;
    return true;
}

int CConnectDialogs::RunDialProgress(CRasDialer* dialer, const CSiteInfo& site, bool tree) {
    INT_PTR result = IDCANCEL;
    if (tree) {
        // A record field may be full with no NUL, so each text is measured with strnlen up to the
        // field's size.
        CDialProgressTreeDlg dialog(
            m_pParent, dialer, std::string(site.szSiteID, strnlen(site.szSiteID, sizeof site.szSiteID)),
            std::string(site.szAddress, strnlen(site.szAddress, sizeof site.szAddress)),
            std::string(site.szSiteName, strnlen(site.szSiteName, sizeof site.szSiteName)));
        result = dialog.DoModal();
    } else {
        CDialProgressDlg dialog(m_pParent, dialer, site);
        result = dialog.DoModal();
    }
    return result == IDOK ? kConnectDialogOk : kConnectDialogCancel;
}
