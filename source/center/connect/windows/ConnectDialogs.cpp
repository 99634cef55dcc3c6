#include "source/center/connect/windows/ConnectDialogs.h"

#include "platform/base/Event.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/MessageBox.h"
#include "source/center/connect/windows/LanConnectDlg.h"
#include "source/center/look/SkinInfo.h"

#include <thread>

CConnectDialogs::CConnectDialogs(CWnd* parent, CConnectMainWindow* main) : m_pParent(parent), m_pMain(main) {}

CConnectDialogs::~CConnectDialogs() = default;

CLanConnectOutcome CConnectDialogs::RunLanConnect(const CLanConnectRequest& request) {
    CLanConnectDlg dialog(m_pParent, m_pMain);
    dialog.SetRequest(request);
    CLanConnectOutcome outcome;
    outcome.modalResult = static_cast<int>(dialog.DoModal());
    outcome.resultCode = dialog.GetResultCode();
    outcome.hwLoaded = dialog.IsHwSetupLoaded();
    outcome.acLoaded = dialog.IsAcSetupLoaded();
    return outcome;
}

int CConnectDialogs::RunSiteTree(int, CSiteSetupStore*, CSiteInfo&) {
    // The site tree dialog joins with the address book; until then no site can be picked.
    return kConnectDialogCancel;
}

void CConnectDialogs::ShowMessage(const std::string& text) {
    const std::string caption = g_pSkinInfo ? g_pSkinInfo->GetProductTitle() : std::string();
    MessageBox(m_pParent ? m_pParent->m_hWnd : nullptr, text, caption.empty() ? nullptr : caption.c_str(),
               MB_OK | MB_ICONINFORMATION);
}

void CConnectDialogs::RunWhilePumping(const std::function<void()>& fn) {
    plat::Event done(true, false);
    std::thread worker([&] {
        fn();
        done.Set();
    });
    ui::WaitPumping(done, plat::kInfinite);
    worker.join();
}
