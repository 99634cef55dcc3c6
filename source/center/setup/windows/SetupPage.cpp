/*
 * Gives the setup pages their common ways of reaching the site, the operator and the button row.
 * Site calls that can take long, such as FetchFile, UploadFile and LoadStill, go through
 * CallPumping, which holds up the caller but not the window loop. A session may close during such
 * a wait, so the session pointer and the folder are read from the handle beforehand. Record texts
 * keep the site's code page and become UTF-8 at the controls. The main window and the sheet are
 * reached through g_pSetupHost and g_pDizudeSetupSheet, which may be null and are tested before
 * use.
 */
#include "source/center/setup/windows/SetupPage.h"
#include "source/center/setup/StillPreview.h"

#include "platform/base/Clock.h"
#include "platform/strings/CodePage.h"
#include "platform/strings/ResString.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/EventLoop.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/setup/RecordFile.h"
#include "source/center/setup/SetupRecords.h"
#include "source/center/setup/SiteInfoRules.h"
#include "source/center/setup/windows/DizudeSetupSheet.h"
#include "source/center/setup/windows/SetupHost.h"

#include <thread>

// OnSend is pure virtual, so the command mapped here ends in the page's own version. Help gets no
// command, as the button stays hidden.
CSetupPage::CSetupPage(const ui::DlgTemplate& tpl, const SiteHandle& site)
    : CPropertyPage(tpl), m_site(site) {
    MapCommand(IDC_SETUP_SEND, &CSetupPage::OnSend);
    MapCommand(IDC_SETUP_CLOSE, &CSetupPage::OnClose);
}

CSetupPage::~CSetupPage() = default;

std::string CSetupPage::SiteFolder(const SiteHandle& site) {
    return site.session ? site.session->GetSiteFolder() : std::string();
}

std::string CSetupPage::SiteFile(const SiteHandle& site, const std::string& name) {
    return JoinSiteFile(SiteFolder(site), name);
}

// Returns after fn has finished, so fn may capture the caller's locals by reference and the caller
// may read its results at once.
void CSetupPage::CallPumping(const std::function<void()>& fn) {
    plat::Event done(true, false);
    std::thread worker([&] {
        fn();
        done.Set();
    });
    // The page waits as if the call blocked: a click or a key meanwhile would start a second
    // call on the same page state and session inside this one, so input waits for the answer.
    ui::UserInputHeld held;
    // A bare join would stop the loop as well. The wait on done keeps it turning, and the join
    // then lasts just until the thread has ended.
    ui::WaitPumping(done, plat::kInfinite);
    worker.join();
}

void CSetupPage::EndSettingsWait(CStillPreview& preview) {
    if (!preview.WaitsForSettings())
        return;
    preview.SetWaitingForSettings(false);
    Invalidate(FALSE);
}

// The first Invalidate lets the loading state be painted while CallPumping turns the loop; the
// second repaints the area with the outcome. Index -1 means that no camera is loading.
bool CSetupPage::LoadStill(CStillPreview& preview, CServiceManager* session, int camera) {
    preview.SetWaitingForSettings(false);
    preview.SetLoading(camera);
    Invalidate(FALSE);
    bool came = false;
    CallPumping([&] { came = preview.Take(session, camera); });
    preview.SetLoading(-1);
    Invalidate(FALSE);
    return came;
}

bool CSetupPage::FetchFile(const SiteHandle& site, const std::string& name, int32_t kind) {
    CServiceManager* session = site.session;
    if (!session)
        return false;
    // A failed fetch must never leave a stale copy to be read.
    DeleteRecordFile(SiteFile(site, name));
    bool fetched = false;
    CallPumping([&] { fetched = session->DownloadSetupFile(name, kind); });
    return fetched;
}

bool CSetupPage::UploadFile(const SiteHandle& site, const std::string& name, int32_t kind) {
    CServiceManager* session = site.session;
    if (!session)
        return false;
    // Read before the wait, since a close notice served meanwhile may empty the handle.
    const std::string folder = SiteFolder(site);
    bool sent = false;
    CallPumping([&] { sent = session->UploadSetupFile(folder, name, kind); });
    return sent;
}

bool CSetupPage::RefuseEmergencySend() {
    if (!g_pSetupHost || !g_pSetupHost->IsEmergencySite())
        return false;
    const uint32_t id = EmergencyRefusalStringId(g_pSetupHost->GetOemType());
    if (id == 0)
        return false; // variant 202 lets an emergency user send
    MessageBox(LoadResString(id), g_pSetupHost->GetProductTitle().c_str(), MB_OK);
    return true;
}

// Stamp 0 means that no Send was accepted yet, which is why a tick count of 0 is stored as 1. A
// refused Send leaves the stamp alone: after one at 1000, a click at 1500 is refused and one at
// 1800 passes. The unsigned difference also holds when the count wraps, as from 0xFFFFFF00 to
// 0x100, which gives 512.
bool CSetupPage::PassSendGuard(uint32_t& stamp) {
    const uint32_t now = plat::GetTickCount();
    if (stamp != 0 && now - stamp < kSendGuardMs)
        return false;
    stamp = now ? now : 1;
    return true;
}

namespace {

// The string's text with the files named in place of its %s; empty without files.
std::string NamingFiles(uint32_t stringId, const std::vector<std::string>& files) {
    if (files.empty())
        return {};
    std::string names;
    for (const std::string& name : files)
        names += (names.empty() ? "" : ", ") + name;
    std::string text = LoadResString(stringId);
    // The first %s takes the joined names, as in "a.dat, b.dat". A text without the mark gets them
    // at its end, so they are shown in either case.
    const size_t mark = text.find("%s");
    if (mark != std::string::npos)
        text.replace(mark, 2, names);
    else
        text += " " + names;
    return text;
}

} // namespace

void CSetupPage::ReportNotSent(const std::vector<std::string>& failed,
                               const std::vector<std::string>& neverReceived) {
    const std::string failures = NamingFiles(IDS_SETUP_NOT_SENT, failed);
    const std::string missing = NamingFiles(IDS_SETUP_NOT_RECEIVED, neverReceived);
    if (failures.empty() && missing.empty())
        return;
    const std::string text = failures.empty()  ? missing
                             : missing.empty() ? failures
                                               : failures + "\n\n" + missing;
    MessageBox(text, g_pSetupHost ? g_pSetupHost->GetProductTitle().c_str() : nullptr,
               MB_OK | MB_ICONEXCLAMATION);
}

int CSetupPage::ShowMessage(uint32_t stringId, UINT type) {
    return MessageBox(LoadResString(stringId),
                      g_pSetupHost ? g_pSetupHost->GetProductTitle().c_str() : nullptr, type);
}

void CSetupPage::SetDlgItemBytes(int id, const std::string& bytes) {
    SetDlgItemText(id, plat::AnsiToUtf8(bytes));
}

std::string CSetupPage::GetDlgItemBytes(int id) {
    std::string text;
    GetDlgItemText(id, text);
    return plat::Utf8ToAnsi(text);
}

bool CSetupPage::ShowsBytes(int id, const std::string& bytes) {
    // Compared as shown: bytes the code page does not know show as '?' and would not come back.
    std::string text;
    GetDlgItemText(id, text);
    return text == plat::AnsiToUtf8(bytes);
}

std::string CSetupPage::TextShowing(int id, const std::string& bytes) {
    return ShowsBytes(id, bytes) ? bytes : GetDlgItemBytes(id);
}

// The field must still hold the text its control was filled from; otherwise an untouched control
// would count as changed.
void CSetupPage::TakeFixedText(int id, char* field, size_t fieldSize, size_t limit) {
    UpdateFixedText(field, fieldSize, TextShowing(id, GetFixedText(field, fieldSize)), limit);
}

int CSetupPage::SelectedEntry(int id) {
    auto* list = static_cast<CComboBox*>(GetDlgItem(id));
    return list ? list->GetCurSel() : -1;
}

BOOL CSetupPage::OnInitDialog() {
    const BOOL result = CPropertyPage::OnInitDialog();
    m_btnSend.SubclassDlgItem(IDC_SETUP_SEND, this);
    m_btnHelp.SubclassDlgItem(IDC_SETUP_HELP, this);
    m_btnClose.SubclassDlgItem(IDC_SETUP_CLOSE, this);
    m_btnHelp.ShowWindow(SW_HIDE);
    return result;
}

const CDib* CSetupPage::SheetSkin() {
    return g_pDizudeSetupSheet ? g_pDizudeSetupSheet->GetSkin() : nullptr;
}

void CSetupPage::SkinFromLayout(CSkinButton& button, const LAYOUT_GROUP& group, bool place) {
    // A button that is not attached to a window has nothing to skin or move.
    if (!button.m_hWnd)
        return;
    if (const CDib* skin = SheetSkin())
        button.SetSkin(skin, group.bx, group.by, group.cx, group.cy);
    if (place)
        button.MoveWindow(group.x, group.y, group.cx, group.cy);
}

void CSetupPage::PlaceButtonRow(CWnd& page, CSkinButton& sendButton, CSkinButton& closeButton,
                                CSkinButton& helpButton) {
    const CLayoutTable* layout = g_pLayoutTable;
    helpButton.ShowWindow(SW_HIDE);
    if (!layout)
        return;
    // Skinned without being placed, because the row does not stand at the cells' own positions.
    // With the Send cell at y 300, the separator goes to 355 and Send to 375.
    SkinFromLayout(sendButton, layout->m_SendButton, false);
    SkinFromLayout(closeButton, layout->m_CloseButton, false);
    SkinFromLayout(helpButton, layout->m_HelpButton, false);
    CRect client;
    page.GetClientRect(&client);
    if (CWnd* separator = page.GetDlgItem(IDC_SETUP_SEPARATOR))
        separator->MoveWindow(5, layout->m_SendButton.y + 55, client.Width() - 10, 5);
    const LAYOUT_GROUP& send = layout->m_SendButton;
    const LAYOUT_GROUP& close = layout->m_CloseButton;
    sendButton.MoveWindow(send.x, send.y + 75, send.cx, send.cy);
    closeButton.MoveWindow(close.x + 15, close.y + 75, close.cx, close.cy);
}

void CSetupPage::OnClose() {
    if (g_pDizudeSetupSheet)
        g_pDizudeSetupSheet->CloseSheet();
}

// The host answers false when the busy dialog was already open, and CloseBusy then leaves it to
// whoever opened it.
void CSetupPage::OpenBusy(uint32_t captionId) {
    m_bBusyOpened = g_pSetupHost && g_pSetupHost->ShowBusyDialog(this, LoadResString(captionId));
}

void CSetupPage::CloseBusy() {
    if (m_bBusyOpened && g_pSetupHost)
        g_pSetupHost->CloseBusyDialog();
    m_bBusyOpened = false;
}
