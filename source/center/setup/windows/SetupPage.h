// CSetupPage: what every page of the remote setup sheet shares. The button row (Send 1013, Help
// 1005 hidden, Close 3000), the refusal of a Send on a session an emergency alarm connected, the
// fetches and uploads of site files, which run on a worker while the UI thread keeps its loop
// turning (the busy dialog paints, timers and the session-closed notice are served), the taking
// back of controls into records that leaves alone what the operator did not change, and the one
// message after a Send that names the files that did not reach the site or were never given.
#pragma once

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/PropertyPage.h"
#include "source/center/common/windows/SkinButton.h"
#include "source/center/look/LayoutTable.h"
#include "source/center/session/SiteUse.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CServiceManager;
class CStillPreview;

inline constexpr int IDC_SETUP_SEND = 1013;
inline constexpr int IDC_SETUP_HELP = 1005;
inline constexpr int IDC_SETUP_CLOSE = 3000;
inline constexpr int IDC_SETUP_SEPARATOR = 1602;
// The button row's template rows, in the order the pages write them (Send, Help, Close): each cx by
// cy on the line y, Help's left at x and Send, then Close, to its right with 10 units between;
// Help hidden, Close shown.
struct SetupButtonRow {
    int x = 230;
    int y = 370;
    int cx = 60;
    int cy = 20;
    const char* sendText = "Senddata";
    DWORD sendStyle = WS_VISIBLE | WS_TABSTOP;
    const char* closeText = "Close";
};
constexpr std::array<ui::DlgItem, 3> SetupButtonRows(const SetupButtonRow& row = {}) {
    const int step = row.cx + 10;
    return {{
        {ui::Ctl::Button, IDC_SETUP_SEND, row.x + step, row.y, row.cx, row.cy, row.sendText, row.sendStyle},
        {ui::Ctl::Button, IDC_SETUP_HELP, row.x, row.y, row.cx, row.cy, "Help", WS_TABSTOP},
        {ui::Ctl::Button, IDC_SETUP_CLOSE, row.x + 2 * step, row.y, row.cx, row.cy, row.closeText,
         WS_VISIBLE | WS_TABSTOP},
    }};
}
inline constexpr int32_t kSetupFileKind = 4096;
inline constexpr int32_t kWholeFileKind = 8192;
// The size of the pages' templates in dialog units: the button row that the layout table places
// lies near the bottom of a page of this size, and the camera and keypad buttons it places at the
// right lie inside it; the Astra-Zone page's width, so a sheet is as wide whatever pages it holds.
inline constexpr int kSetupPageCx = 535;
inline constexpr int kSetupPageCy = 430;
// The Send guard of the hardware pages.
inline constexpr uint32_t kSendGuardMs = 800;

// String ids the pages share.
inline constexpr uint32_t IDS_SETUP_BUSY = 63012;
inline constexpr uint32_t IDS_SETUP_NOT_SENT = 27301;     // "These files did not reach the site: ..."
inline constexpr uint32_t IDS_SETUP_NOT_RECEIVED = 27304; // "The site never gave these files, ..."

class CSetupPage : public CPropertyPage {
public:
    // The page works on site, which its sheet hands it.
    CSetupPage(const ui::DlgTemplate& tpl, const SiteHandle& site);
    ~CSetupPage() override;

    // The page's site; empty once its session has closed.
    const SiteHandle& Site() const { return m_site.Site(); }
    // The site folder of a site's session (with its trailing '\'), and a file in it.
    static std::string SiteFolder(const SiteHandle& site);
    static std::string SiteFile(const SiteHandle& site, const std::string& name);
    std::string SiteFolder() const { return SiteFolder(Site()); }
    std::string SiteFile(const std::string& name) const { return SiteFile(Site(), name); }
    // Runs fn on a worker while the UI thread turns its loop; the user's input waits until fn
    // has returned.
    static void CallPumping(const std::function<void()>& fn);
    // Asks the session for camera's still picture (index 0..15) while the UI thread turns its
    // loop, the picture area saying meanwhile what it waits for; true when the site sent one.
    bool LoadStill(CStillPreview& preview, CServiceManager* session, int camera);
    // The page has opened: its picture area no longer says that it loads the site's settings.
    void EndSettingsWait(CStillPreview& preview);
    // Deletes the local copy, then fetches the file; true when it now lies in the site folder.
    static bool FetchFile(const SiteHandle& site, const std::string& name, int32_t kind = kSetupFileKind);
    bool FetchFile(const std::string& name, int32_t kind = kSetupFileKind) const {
        return FetchFile(Site(), name, kind);
    }
    // Uploads the file of the site folder; true when the site acknowledged it.
    static bool UploadFile(const SiteHandle& site, const std::string& name, int32_t kind = kSetupFileKind);
    bool UploadFile(const std::string& name, int32_t kind = kSetupFileKind) const {
        return UploadFile(Site(), name, kind);
    }
    // True (and the variant's message shown) when Send must be refused: the site was connected by
    // an emergency alarm and the variant is not 202.
    bool RefuseEmergencySend();
    // The hardware pages' guard: false when less than 800 ms of the tick count have passed since
    // the last accepted Send of the page class whose stamp this is.
    static bool PassSendGuard(uint32_t& stamp);
    // After a Send: one message naming the files that did not reach the site and those that were
    // not sent because the site never gave them; none when every file went.
    void ReportNotSent(const std::vector<std::string>& failed,
                       const std::vector<std::string>& neverReceived = {});
    // The sheet's skin picture; null without a sheet or a picture.
    static const CDib* SheetSkin();
    // Gives a skinned button its faces at the cell of a layout group (none without a skin
    // picture), and moves it to the group's place when place is set.
    static void SkinFromLayout(CSkinButton& button, const LAYOUT_GROUP& group, bool place);
    // The button row: Send, Close and Help skinned from the layout table's cells; the separator
    // 55 pixels below the top of the Send rectangle, as wide as the page less 10; Send 75 pixels
    // down, Close 15 right and 75 down; Help hidden. Without a layout table the template places
    // stay.
    void PlaceButtonRow() { PlaceButtonRow(*this, m_btnSend, m_btnClose, m_btnHelp); }
    // The same for a page of the sheet that is no CSetupPage, with its own three buttons.
    static void PlaceButtonRow(CWnd& page, CSkinButton& send, CSkinButton& close, CSkinButton& help);
    // A message box under the product title.
    int ShowMessage(uint32_t stringId, UINT type = MB_OK | MB_ICONEXCLAMATION);
    // The texts of records are the site's code page; controls show UTF-8.
    void SetDlgItemBytes(int id, const std::string& bytes);
    std::string GetDlgItemBytes(int id);
    // Whether the control still shows bytes as SetDlgItemBytes put them there.
    bool ShowsBytes(int id, const std::string& bytes);
    // The control's text in the code page: bytes themselves while the control still shows them
    // (bytes the code page does not know show as '?'), else what the control holds.
    std::string TextShowing(int id, const std::string& bytes);
    // Takes a control's text back into a fixed field of a record (UpdateFixedText): a field whose
    // text the control still shows stays as the site wrote it, the bytes after its NUL included;
    // another text goes in cut at limit bytes, NUL-terminated, the rest of the field zero.
    void TakeFixedText(int id, char* field, size_t fieldSize, size_t limit);
    // Takes a check box back into a flag that it showed ticked when ticked was true: a flag whose
    // state the box still shows stays as it is; otherwise 1 when the box is ticked, 0 when not.
    template <class Flag> void TakeCheck(int id, Flag& flag, bool ticked) {
        const bool now = IsDlgButtonChecked(id) == BST_CHECKED;
        if (now != ticked)
            flag = now ? 1 : 0;
    }
    // Takes a list back into a value that it showed at entry shown (-1: none): a value whose entry
    // is still selected stays as it is; otherwise step times the selected entry (0 for none).
    template <class Value> void TakeListEntry(int id, int shown, Value& value, int step = 1) {
        const int entry = SelectedEntry(id);
        if (entry != shown)
            value = static_cast<Value>(step * (entry < 0 ? 0 : entry));
    }
    // The selected entry of a list; -1 for none or no list.
    int SelectedEntry(int id);

protected:
    BOOL OnInitDialog() override;
    // Send: the page's records go to the site. Every page answers it, also one whose Send stays
    // hidden.
    virtual void OnSend() = 0;
    void OnClose() override;
    // Opens the busy dialog; remembers whether this page opened it.
    void OpenBusy(uint32_t captionId = IDS_SETUP_BUSY);
    void CloseBusy();

    CSkinButton m_btnSend;
    CSkinButton m_btnHelp;
    CSkinButton m_btnClose;
    bool m_bBusyOpened = false;

private:
    CSiteUse m_site;
};
