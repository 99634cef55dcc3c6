/*
 * Lets the operator pick one of the AUX commands a site has reported, give it a parameter and send
 * it. SetCommandList has to come first: it fills the combo box, and both the selection handler and
 * Execute find their command through Selected. The sending itself is left to the owner, which is
 * also told when the operator closes the window. Closing only hides the window, so the same one is
 * filled again by the next list.
 */
#include "source/center/tools/ptz/windows/PtzAuxCommandDlg.h"

#include "platform/strings/ResString.h"
#include "source/center/tools/ptz/PtzAuxCommands.h"

namespace {

constexpr uint32_t IDS_TITLE = 65392;
constexpr uint32_t IDS_COMMAND = 65393;
constexpr uint32_t IDS_PARAMETER = 65394;
constexpr uint32_t IDS_DESCRIPTION = 65395;
constexpr uint32_t IDS_EXECUTE = 65396;
constexpr uint32_t IDS_EXIT = 65397;
constexpr uint32_t IDS_PARAMETER_1 = 27244;
constexpr uint32_t IDS_PARAMETER_2 = 27245;

// Tops (client pixels) of the description group and its text, with and without the second
// parameter's row above them.
constexpr int kGroupTopWithSecond = 98;
constexpr int kTextTopWithSecond = 118;
constexpr int kGroupTop = 70;
constexpr int kTextTop = 90;

using D = CPtzAuxCommandDlg;
// The second parameter's label and edit start without WS_VISIBLE; OnSelChangeCommand shows them
// for commands that have one.
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Static, D::IDC_COMMAND_LABEL, 7, 9, 44, 8, "&Command", WS_VISIBLE},
    {ui::Ctl::ComboBox, D::IDC_COMMAND, 56, 7, 130, 120, "",
     WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
    {ui::Ctl::Static, D::IDC_PARAM1_LABEL, 7, 27, 44, 8, "&Parameter 1:", WS_VISIBLE},
    {ui::Ctl::Edit, D::IDC_PARAM1, 56, 25, 70, 12, "", WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP},
    {ui::Ctl::Static, D::IDC_PARAM2_LABEL, 7, 45, 44, 8, "Parameter 2:", 0},
    {ui::Ctl::Edit, D::IDC_PARAM2, 56, 43, 70, 12, "", WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP},
    {ui::Ctl::Button, D::IDC_DESCRIPTION_GROUP, 7, 43, 179, 60, "Description:", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Static, D::IDC_DESCRIPTION, 13, 55, 167, 44, "", WS_VISIBLE},
    {ui::Ctl::Button, IDOK, 136, 24, 50, 14, "Execute", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP},
    {ui::Ctl::Button, IDCANCEL, 136, 108, 50, 14, "Exit", WS_VISIBLE | WS_TABSTOP},
};
constexpr ui::DlgTemplate kTemplate{
    CPtzAuxCommandDlg::IDD, 0, 0,     193, 128, "AUX", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    "MS Sans Serif",        8, kItems};

} // namespace

CPtzAuxCommandDlg::CPtzAuxCommandDlg(IPtzAuxOwner& owner, CWnd* parent)
    : CDialog(kTemplate, parent), m_owner(owner) {
    MapControl(CBN_SELCHANGE, IDC_COMMAND, &CPtzAuxCommandDlg::OnSelChangeCommand);
}

BOOL CPtzAuxCommandDlg::Create(CWnd* parent) {
    return CDialog::Create(kTemplate, parent ? parent : m_pParentWnd);
}

BOOL CPtzAuxCommandDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The members work on the template's controls only from here on, which is why SetCommandList
    // leaves the list alone until the window exists.
    m_comboCommand.SubclassDlgItem(IDC_COMMAND, this);
    m_editParam.SubclassDlgItem(IDC_PARAM1, this);
    SetWindowText(LoadResString(IDS_TITLE));
    SetDlgItemText(IDC_COMMAND_LABEL, LoadResString(IDS_COMMAND));
    SetDlgItemText(IDC_PARAM1_LABEL, LoadResString(IDS_PARAMETER));
    SetDlgItemText(IDC_PARAM2_LABEL, LoadResString(IDS_PARAMETER_2));
    SetDlgItemText(IDC_DESCRIPTION_GROUP, LoadResString(IDS_DESCRIPTION));
    SetDlgItemText(IDOK, LoadResString(IDS_EXECUTE));
    SetDlgItemText(IDCANCEL, LoadResString(IDS_EXIT));
    PlaceOnScreen();
    return TRUE;
}

void CPtzAuxCommandDlg::PlaceOnScreen() {
    CRect rc;
    GetWindowRect(&rc);
    SetWindowPos(nullptr, kScreenPlace.x, kScreenPlace.y, rc.Width(), rc.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPtzAuxCommandDlg::OnShowWindow(BOOL show, UINT status) {
    CDialog::OnShowWindow(show, status);
    if (!show)
        return;
    // Each showing puts the window back at its fixed place, even if it was dragged away, and then
    // above the other windows without taking the activation.
    PlaceOnScreen();
    SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CPtzAuxCommandDlg::SetCommandList(int32_t camera, const std::vector<CPtzAuxCommandItem>& items) {
    m_nCamera = camera;
    if (items.empty() || !m_hWnd)
        return;
    m_items = items;
    m_comboCommand.ResetContent();
    SetDlgItemText(IDC_PARAM1, "");
    SetDlgItemText(IDC_DESCRIPTION, "");
    for (size_t i = 0; i < m_items.size(); ++i) {
        // Each entry carries its index in m_items, so Selected does not depend on the order in
        // which the combo box keeps the captions.
        const int at = m_comboCommand.AddString(m_items[i].GetCaption().c_str());
        if (at >= 0)
            m_comboCommand.SetItemData(at, i);
    }
    // Setting the selection from code raises no CBN_SELCHANGE, so the handler is called by hand to
    // bring the description and parameter rows in line with the first entry.
    m_comboCommand.SetCurSel(0);
    OnSelChangeCommand();
    m_comboCommand.SetFocus();
}

const CPtzAuxCommandItem* CPtzAuxCommandDlg::Selected() const {
    const int at = m_comboCommand.GetCurSel();
    if (at < 0)
        return nullptr;
    const uintptr_t index = m_comboCommand.GetItemData(at);
    // The index is unsigned, so a failed lookup, -1, turns into a huge number and is rejected by
    // the same comparison.
    return index < m_items.size() ? &m_items[index] : nullptr;
}

void CPtzAuxCommandDlg::OnSelChangeCommand() {
    const CPtzAuxCommandItem* item = Selected();
    if (!item)
        return;
    const bool second = item->GetSecondParamFlag() > 0;
    SetDlgItemText(IDC_PARAM1_LABEL, LoadResString(second ? IDS_PARAMETER_1 : IDS_PARAMETER));
    if (CWnd* w = GetDlgItem(IDC_PARAM2_LABEL))
        w->ShowWindow(second ? SW_SHOW : SW_HIDE);
    if (CWnd* w = GetDlgItem(IDC_PARAM2))
        w->ShowWindow(second ? SW_SHOW : SW_HIDE);
    // The description moves down to make room for the second parameter's row.
    for (const auto& [id, top] : {std::pair{IDC_DESCRIPTION_GROUP, second ? kGroupTopWithSecond : kGroupTop},
                                  std::pair{IDC_DESCRIPTION, second ? kTextTopWithSecond : kTextTop}})
        if (CWnd* w = GetDlgItem(id)) {
            CRect rc;
            w->GetWindowRect(&rc);
            // GetWindowRect answers in screen coordinates while MoveWindow places a child in its
            // parent's client area, so the rectangle is converted first; only the top then
            // changes.
            ScreenToClient(&rc);
            w->MoveWindow(rc.left, top, rc.Width(), rc.Height());
        }
    if (CWnd* edit = GetDlgItem(IDC_PARAM1)) {
        // A negative maximum means there is nothing to type, and the edit is greyed; a maximum of
        // 0 leaves it enabled.
        edit->EnableWindow(item->GetParamMax() >= 0);
        SetDlgItemText(IDC_DESCRIPTION, item->GetDescription());
        SetDlgItemText(IDC_PARAM1, "");
        edit->SetFocus();
    }
}

void CPtzAuxCommandDlg::OnOK() {
    const CPtzAuxCommandItem* item = Selected();
    if (!item)
        return;
    // The typed text is reduced against the command's maximum and written back, so the edit shows
    // the number that is really sent. The text is then selected, and typing replaces it.
    const int32_t parameter = ReduceAuxParameter(GetDlgItemText(IDC_PARAM1), item->GetParamMax());
    SetDlgItemText(IDC_PARAM1, std::to_string(parameter));
    m_editParam.SetFocus();
    m_editParam.SetSel(0, -1);
    m_owner.SendPtzAuxCommand(m_nCamera, item->GetCommand(), parameter);
    // Execute rests for half a second after each send.
    if (CWnd* execute = GetDlgItem(IDOK))
        execute->EnableWindow(FALSE);
    SetTimer(kExecuteTimer, kExecuteRestMs);
}

void CPtzAuxCommandDlg::OnTimer(UINT_PTR id) {
    if (id != kExecuteTimer) {
        CDialog::OnTimer(id);
        return;
    }
    // A window timer repeats until it is killed, so it is stopped on its first tick.
    KillTimer(kExecuteTimer);
    if (CWnd* execute = GetDlgItem(IDOK)) {
        // Execute is enabled before it gets the focus, since a disabled window cannot take it.
        execute->EnableWindow(TRUE);
        execute->SetFocus();
    }
}

void CPtzAuxCommandDlg::OnCancel() {
    // With the list gone Selected finds nothing, so neither Execute nor a selection change can act
    // until SetCommandList brings new commands. The window is hidden rather than ended, and the
    // owner is told last so that it can release the AUX button.
    m_items.clear();
    if (m_comboCommand.m_hWnd)
        m_comboCommand.ResetContent();
    ShowWindow(SW_HIDE);
    m_owner.OnAuxCommandWindowClosed();
}
