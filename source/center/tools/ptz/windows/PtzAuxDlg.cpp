/*
 * Runs the window of the four fixed auxiliary command lists and turns the operator's choice into
 * one record for the owner. The ticked radio button selects the list and so the record's type. The
 * value comes either from the combo's item data or from the typed code, and the Dropdown tick
 * decides which one. Execute reads the controls afresh and hands the filled record to the owner,
 * which does the sending.
 */
#include "source/center/tools/ptz/windows/PtzAuxDlg.h"

#include "source/center/tools/ptz/PtzAuxCommands.h"

#include <cstdlib>

namespace {

using D = CPtzAuxDlg;
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Button, IDC_STATIC, 7, 4, 110, 36, "command", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Button, D::IDC_AUX_ON, 13, 14, 48, 10, "Aux On", WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP},
    {ui::Ctl::Button, D::IDC_AUX_OFF, 63, 14, 48, 10, "Aux Off", WS_VISIBLE | BS_AUTORADIOBUTTON},
    {ui::Ctl::Button, D::IDC_SET, 13, 26, 48, 10, "Set", WS_VISIBLE | BS_AUTORADIOBUTTON},
    {ui::Ctl::Button, D::IDC_SHOT, 63, 26, 48, 10, "Shot", WS_VISIBLE | BS_AUTORADIOBUTTON},
    {ui::Ctl::ComboBox, D::IDC_COMMANDS, 7, 46, 110, 120, "",
     WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
    {ui::Ctl::Button, D::IDC_DROPDOWN, 7, 63, 60, 10, "Dropdown", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP},
    {ui::Ctl::Static, IDC_STATIC, 7, 79, 40, 8, "Enter Code", WS_VISIBLE},
    {ui::Ctl::Edit, D::IDC_CODE, 50, 77, 67, 12, "", WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP},
    {ui::Ctl::Button, D::IDC_EXECUTE, 7, 95, 50, 14, "Execute", WS_VISIBLE | WS_TABSTOP},
    {ui::Ctl::Button, D::IDC_EXIT, 67, 95, 50, 14, "Exit", WS_VISIBLE | WS_TABSTOP},
};
constexpr ui::DlgTemplate kTemplate{
    CPtzAuxDlg::IDD, 0, 0,     124, 116, "Unlocked cmds", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    "System",        9, kItems};

// Gives null for an id that belongs to no list. FillList then leaves the combo empty.
const PTZ_AUX_LIST* ListOfRadio(int radioId) {
    for (const PTZ_AUX_LIST& list : PtzAuxCommandLists())
        if (list.radioId == radioId)
            return &list;
    return nullptr;
}

} // namespace

CPtzAuxDlg::CPtzAuxDlg(IPtzAuxOwner& owner, CWnd* parent) : CDialog(kTemplate, parent), m_owner(owner) {
    // One handler serves all four radio buttons, so their ids must stay consecutive (1093 to 1096)
    // with Aux On first and Shot last.
    MapCommandRange(IDC_AUX_ON, IDC_SHOT, [this](UINT id) { OnRadio(id); });
    MapCommand(IDC_EXECUTE, &CPtzAuxDlg::OnExecute);
    MapCommand(IDC_EXIT, &CPtzAuxDlg::OnExit);
    MapCommand(IDC_DROPDOWN, &CPtzAuxDlg::OnDropdown);
}

BOOL CPtzAuxDlg::Create(CWnd* parent) {
    return CDialog::Create(kTemplate, parent ? parent : m_pParentWnd);
}

BOOL CPtzAuxDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The combo must be attached before FillList and OnDropdown below use it.
    m_comboCommands.SubclassDlgItem(IDC_COMMANDS, this);
    CRect rc;
    GetWindowRect(&rc);
    SetWindowPos(nullptr, kScreenPlace.x, kScreenPlace.y, rc.Width(), rc.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    CheckRadioButton(IDC_AUX_ON, IDC_SHOT, IDC_AUX_ON);
    FillList(IDC_AUX_ON);
    // OnDropdown reads this tick, so it has to be set first. The window then starts with the combo
    // enabled and the code field disabled.
    CheckDlgButton(IDC_DROPDOWN, BST_CHECKED);
    OnDropdown();
    m_nCode = 0;
    SetDlgItemText(IDC_CODE, "0");
    return TRUE;
}

void CPtzAuxDlg::FillList(int radioId) {
    m_comboCommands.ResetContent();
    const PTZ_AUX_LIST* list = ListOfRadio(radioId);
    if (!list)
        return;
    for (const PTZ_AUX_ENTRY& entry : list->entries) {
        const int at = m_comboCommands.AddString(entry.name);
        // The code travels as item data at the index AddString returned, so it stays with its name
        // wherever the combo places the entry.
        if (at >= 0)
            m_comboCommands.SetItemData(at, static_cast<uintptr_t>(entry.code));
    }
    m_comboCommands.SetCurSel(0);
}

void CPtzAuxDlg::OnRadio(UINT id) {
    FillList(static_cast<int>(id));
}

void CPtzAuxDlg::OnDropdown() {
    const bool dropdown = IsDlgButtonChecked(IDC_DROPDOWN) == BST_CHECKED;
    m_comboCommands.EnableWindow(dropdown);
    if (CWnd* code = GetDlgItem(IDC_CODE))
        code->EnableWindow(!dropdown);
}

// Example: Shot ticked with its first entry gives type 5 and value 100. With Dropdown unticked and
// 321 typed, the type stays 5 and the value is 321.
void CPtzAuxDlg::OnExecute() {
    PTZ_AUX_RECORD record{};
    for (const PTZ_AUX_LIST& list : PtzAuxCommandLists())
        if (IsDlgButtonChecked(list.radioId) == BST_CHECKED)
            record.nType = list.type;
    if (IsDlgButtonChecked(IDC_DROPDOWN) == BST_CHECKED) {
        const int at = m_comboCommands.GetCurSel();
        // GetCurSel is negative without a selection, and the value sent is then 0.
        record.nValue = at >= 0 ? static_cast<int32_t>(m_comboCommands.GetItemData(at)) : 0;
    } else {
        // atoi gives 0 for an empty text or one that does not start with a number, so such a code
        // is sent as 0.
        m_nCode = std::atoi(GetDlgItemText(IDC_CODE).c_str());
        record.nValue = m_nCode;
    }
    record.nCamera = m_owner.GetSelectedPtzCamera();
    m_owner.SendPtzAuxRecord(&record, sizeof record);
}

void CPtzAuxDlg::OnExit() {
    ShowWindow(SW_HIDE);
}
