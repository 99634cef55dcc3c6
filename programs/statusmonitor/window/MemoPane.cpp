/*
 * Shows the memos held by the frame's link as list rows and lets the operator write, delete and
 * view them. Activating the tab decides where the rows come from: they are rebuilt from the link's
 * list, or that list is emptied and asked for again behind a progress window. The link's list is
 * the real store; a row carries just the memo's id, through which Delete and View find the record
 * again. m_bLoaded says whether a request was accepted since the link last closed, and losing the
 * link clears both it and the rows.
 */
#include "programs/statusmonitor/window/MemoPane.h"

#include "libs/statuslink/ClientDizudeController.h"
#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/LinkMessages.h"
#include "platform/strings/CodePage.h"
#include "platform/strings/ResString.h"
#include "programs/statusmonitor/CorvinaIds.h"
#include "programs/statusmonitor/CorvinaStrings.h"
#include "programs/statusmonitor/window/CorvinaPictures.h"
#include "programs/statusmonitor/window/MainFrame.h"
#include "programs/statusmonitor/window/MemoInputDlg.h"
#include "programs/statusmonitor/window/MemoViewDlg.h"

IMPLEMENT_DYNCREATE(CMemoPane, CLinkListPane)

namespace {

// Shared by the template's list item and the layout so that the two agree. LVS_SINGLESEL fits the
// single m_nSelected that Delete and View work from, and LVS_SHOWSELALWAYS keeps that row marked
// while a button has the focus.
constexpr DWORD kListStyle = LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER;
constexpr DWORD kPictureButton = WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
// The list and the three buttons beside it, in dialog units.
constexpr std::array<ui::DlgItem, 4> kItems{{
    {ui::Ctl::ListView, CMemoPane::IDC_LIST, 7, 7, 285, 270, "",
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | kListStyle},
    {ui::Ctl::Button, CMemoPane::IDC_WRITE, 297, 7, 60, 28, "&Write", kPictureButton},
    {ui::Ctl::Button, CMemoPane::IDC_DELETE, 297, 37, 60, 28, "&Delete", kPictureButton},
    {ui::Ctl::Button, CMemoPane::IDC_VIEW, 297, 67, 60, 28, "&View", kPictureButton},
}};
// In the current-state tab's font, so that the form (364 x 277 units) stays whole in the pane the
// fixed-size frame gives its tabs, as that tab's does.
constexpr int kFontPoints = 9;
constexpr ui::DlgTemplate kTemplate{CMemoPane::IDD, 0,        0,       364,         284,
                                    nullptr,        WS_CHILD, "Arial", kFontPoints, kItems};

// The button order here is the index order of Button(i), so kPictures must keep the same order:
// write, delete, view.
constexpr CLinkListPane::Layout kLayout{
    CMemoPane::IDC_LIST,
    kListStyle,
    {{{CMemoPane::IDC_WRITE, "&Write", corvina::IDS_WRITE},
      {CMemoPane::IDC_DELETE, "&Delete", corvina::IDS_DELETE},
      {CMemoPane::IDC_VIEW, "&View", corvina::IDS_VIEW}}},
    56,
    &kTemplate,
};

// The buttons' pictures, top to bottom, and their grounds.
constexpr std::array<uint32_t, 3> kPictures{corvina::kMemoWriteBitmap, corvina::kMemoDeleteBitmap,
                                            corvina::kMemoViewBitmap};
// White in a bitmap is left unpainted, so the button's ground shows through there.
constexpr COLORREF kPictureTransparent = RGB(255, 255, 255);
constexpr COLORREF kPointerOver = RGB(30, 62, 96);
constexpr COLORREF kButtonText = RGB(255, 255, 255);

} // namespace

const ui::DlgTemplate& CMemoPane::Template() {
    return kTemplate;
}

CMemoPane::CMemoPane() : CLinkListPane(kLayout) {
    MapCommand(IDC_WRITE, &CMemoPane::OnWrite);
    MapCommand(IDC_DELETE, &CMemoPane::OnDelete);
    MapCommand(IDC_VIEW, &CMemoPane::OnView);
    MapMessage(osprane::WM_SOCKET_CLOSE, &CMemoPane::OnLinkClosed);
}

CMemoPane::~CMemoPane() = default;

// The FALSE arguments put off repainting while the six colours of a button are set; the one
// Invalidate at the end draws them together.
void CMemoPane::OnInitialUpdate() {
    CLinkListPane::OnInitialUpdate();
    for (size_t i = 0; i < kPictures.size(); ++i) {
        CButtonST& button = Button(i);
        button.SetBitmaps(corvina::MemoButtonImage(kPictures[i]), kPictureTransparent);
        button.SetColor(CButtonST::BTNST_COLOR_BK_IN, kPointerOver, FALSE);
        button.SetColor(CButtonST::BTNST_COLOR_BK_OUT, kBackground, FALSE);
        button.SetColor(CButtonST::BTNST_COLOR_BK_FOCUS, kBackground, FALSE);
        for (int text :
             {CButtonST::BTNST_COLOR_FG_IN, CButtonST::BTNST_COLOR_FG_OUT, CButtonST::BTNST_COLOR_FG_FOCUS})
            button.SetColor(text, kButtonText, FALSE);
        button.Invalidate();
    }
}

void CMemoPane::Register(CMainFrame& frame) {
    frame.SetMemoPane(this);
}

// Column 0 holds the time and column 1 the subject; InsertMemoRow fills them by these numbers.
void CMemoPane::InsertColumns() {
    m_list.InsertColumn(0, LoadResString(corvina::IDS_COLUMN_DATE_TIME).c_str(), LVCFMT_LEFT, 196);
    m_list.InsertColumn(1, LoadResString(corvina::IDS_COLUMN_SUBJECT).c_str(), LVCFMT_LEFT, 298);
}

// Inserting at row 0 pushes the older rows down, so of several memos handed over in turn the last
// ends on top: A, B, C gives C, B, A.
void CMemoPane::InsertMemoRow(const MEMO& memo) {
    if (!m_hWnd)
        return;
    m_list.InsertItem(0, TimeText(memo.tTime).c_str());
    // A subject may fill its field and leave no terminator, so the field's size goes along as the
    // bound.
    m_list.SetItemText(0, 1, plat::FixedFieldToUtf8(memo.szSubject, sizeof memo.szSubject).c_str());
    // The cast to unsigned keeps a negative id from being sign-extended if the item data is wider:
    // -1 is stored as 0xFFFFFFFF.
    m_list.SetItemData(0, static_cast<uint32_t>(memo.nID));
}

void CMemoPane::RebuildMemoRows() {
    if (CMainFrame* frame = Frame())
        RebuildRows(frame->Link().GetMemoList(), [this](const MEMO& memo) { InsertMemoRow(memo); });
    else
        ClearRows();
}

// Gives null without a frame, so callers test the result. They also take what they need from the
// record before the list can change.
const MEMO* CMemoPane::MemoOfRow(int row) const {
    CMainFrame* frame = Frame();
    return frame ? RecordOfRow(frame->Link().GetMemoList(), row) : nullptr;
}

// Works through the cases in order: not becoming active, no link, the same view activated again,
// rows that can be rebuilt, and last a new request. With nRefreshMemo 0 and m_bLoaded true the
// rows are rebuilt locally; with nRefreshMemo 1, or nothing loaded yet, the site is asked.
void CMemoPane::OnActivateView(BOOL activate, CView* activated, CView* deactivated) {
    CView::OnActivateView(activate, activated, deactivated);
    CMainFrame* frame = Frame();
    if (!activate || activated != this || !frame)
        return;
    CClientDizudeController& link = frame->Link();
    if (!link.IsConnected()) {
        EnableButtons(FALSE);
        ClearRows();
        m_bLoaded = false;
        return;
    }
    // Both views are this one when the frame window itself regains activation without a tab
    // change; asking the site again then would be needless traffic.
    if (deactivated == this)
        return;
    if (!frame->Setup().nRefreshMemo && m_bLoaded) {
        // Memos that came while another tab was shown are in the link's list only.
        RebuildMemoRows();
        return;
    }
    ClearRows();
    link.RemoveMemoData();
    m_bLoaded = false;
    EnableButtons(TRUE);
    BeginProgress("Receiving memo data..");
    // Zero means the request was accepted, not that the memos have arrived. On failure m_bLoaded
    // stays false, so the next activation asks again even with nRefreshMemo off.
    if (link.RequestMemoList() == 0) {
        m_bLoaded = true;
    } else {
        m_pProgress->SetTitle("Memo Data Request fail");
        m_pProgress->Close(corvina::kProgressCloseMs);
    }
}

void CMemoPane::OnWrite() {
    CMemoInputDlg dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    // The link is looked at after the dialog, since it may have closed while the operator was
    // typing.
    CMainFrame* frame = Frame();
    if (!frame || !frame->Link().IsConnected())
        return;
    // Each text in the station's code page, as much of it as its field holds: both may fill their
    // fields, which are read with their bounds.
    MEMO memo{};
    osprane::WriteField(memo.szComment, plat::Utf8ToAnsiWithin(dialog.Comment(), sizeof memo.szComment),
                        false);
    osprane::WriteField(memo.szSubject, plat::Utf8ToAnsiWithin(dialog.Subject(), sizeof memo.szSubject),
                        false);
    // Just the two texts are filled in; the rest of the record, id and time included, goes out as
    // zero.
    frame->Link().SendWriteMemo(memo);
}

void CMemoPane::OnDelete() {
    CMainFrame* frame = Frame();
    const MEMO* memo = MemoOfRow(m_nSelected);
    if (!frame || !memo || !frame->Link().IsConnected())
        return;
    // The id is copied because the record it comes from is erased below, and the lambda needs the
    // value throughout that erasure.
    const int32_t id = memo->nID;
    if (frame->Link().RequestMemoDel(id) != 0)
        return;
    // Row and record go together, and just after the request was accepted; a refused request
    // leaves both in place.
    m_list.DeleteItem(m_nSelected);
    frame->Link().GetMemoList().remove_if([id](const MEMO& m) { return m.nID == id; });
}

void CMemoPane::OnView() {
    const MEMO* memo = MemoOfRow(m_nSelected);
    if (!memo)
        return;
    // The dialog gets its own copies of the texts, so it does not lean on the record while its
    // modal loop runs and messages may change the list.
    CMemoViewDlg dialog(this);
    dialog.m_subject = plat::FixedFieldToUtf8(memo->szSubject, sizeof memo->szSubject);
    dialog.m_date = TimeText(memo->tTime);
    dialog.m_comment = plat::FixedFieldToUtf8(memo->szComment, sizeof memo->szComment);
    dialog.DoModal();
}

// With m_bLoaded false, the next activation on a live link requests the memos instead of
// rebuilding from what the link still holds.
LRESULT CMemoPane::OnLinkClosed(WPARAM, LPARAM) {
    ClearRows();
    m_bLoaded = false;
    return 0;
}

void CMemoPane::OnProgressCancelled(CMainFrame& frame) {
    frame.Link().RequestMemoCancel();
}
