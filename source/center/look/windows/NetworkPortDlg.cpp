/*
 * Edits the texts of the port table, one field for each port. OnInitDialog reads the stored texts
 * into m_loaded, fills gaps with defaults and copies the result to m_edits; after that a change in
 * a field reads the fields back into m_edits, and OK is enabled while the two arrays differ. OnOK
 * has CheckPorts test the whole set and writes the table only if every port passes. Labels, fields
 * and arrays are indexed by the PortId value; the screen order matters only for the layout and the
 * order of loading.
 */
#include "source/center/look/windows/NetworkPortDlg.h"

#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBox.h"
#include "source/center/look/ProductTitle.h"
#include "source/center/look/SkinInfo.h"

#include <set>

namespace {

constexpr int kEditX = 101;
constexpr int kEditWidth = 42;
constexpr int kLabelX = 7;
constexpr int kLabelWidth = 93;
constexpr int kRowTop = 7;
constexpr int kRowStep = 13;
constexpr int kRowHeight = 12;
constexpr DWORD kEditStyle = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL;
constexpr DWORD kLabelStyle = WS_VISIBLE | SS_LEFT;

// The rows as the dialog shows them: the two last indices change places on screen.
constexpr int kScreenOrder[plat::kPortCount] = {0, 1, 2, 3, 4, 5, 6, 8, 7};
// Indexed by port and not by screen row: index 7 has label 1822 although it stands in the last
// row.
constexpr int kLabelIds[plat::kPortCount] = {1814, 1815, 1816, 1817, 1818, 1819, 1821, 1822, 1823};

// Searches kScreenOrder for the port: index 8 gives row 7 and index 7 gives row 8. The final 0
// means that an index missing from the order would be laid over the first row.
constexpr int Row(int index) {
    for (int row = 0; row < plat::kPortCount; ++row)
        if (kScreenOrder[row] == index)
            return row;
    return 0;
}

// Index 8 lands at 7 + 7 * 13 = 98 and index 7 at 7 + 8 * 13 = 111. That last row ends at 123,
// just above the buttons at 128, so another row would need the buttons and the dialog moved.
constexpr int Y(int index) {
    return kRowTop + Row(index) * kRowStep;
}

#define PORT_ROW(i)                                                                                          \
    {ui::Ctl::Static, kLabelIds[i], kLabelX, Y(i) + 2, kLabelWidth, 8, "Port", kLabelStyle}, {               \
        ui::Ctl::Edit, CNetworkPortDlg::IDC_PORT_FIRST + (i), kEditX, Y(i), kEditWidth, kRowHeight, "",      \
            kEditStyle                                                                                       \
    }

// Port 8 is listed before port 7 because the Tab key follows the order of the template; this keeps
// it running down the screen.
constexpr ui::DlgItem kItems[] = {
    PORT_ROW(0),
    PORT_ROW(1),
    PORT_ROW(2),
    PORT_ROW(3),
    PORT_ROW(4),
    PORT_ROW(5),
    PORT_ROW(6),
    PORT_ROW(8),
    PORT_ROW(7),
    {ui::Ctl::Button, IDOK, 7, 128, 81, 14, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ui::Ctl::Button, IDCANCEL, 90, 128, 53, 14, "Cancel", WS_VISIBLE | WS_TABSTOP},
};
#undef PORT_ROW

constexpr ui::DlgTemplate kTemplate{CNetworkPortDlg::IDD,
                                    0,
                                    0,
                                    150,
                                    149,
                                    "Network Port Setting",
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    nullptr,
                                    0,
                                    kItems};

// The order in which a valid OK writes the table.
constexpr plat::PortId kWriteOrder[] = {
    plat::PortId::MainControl, plat::PortId::MainVideo, plat::PortId::AstraUpgrade,
    plat::PortId::Corvina,     plat::PortId::Sirenta,   plat::PortId::CenterBackupServer,
    plat::PortId::P2PCmd,      plat::PortId::P2PAudio,  plat::PortId::EmergencyConnect,
};

constexpr long kPortMax = 65535;

} // namespace

CNetworkPortDlg::CNetworkPortDlg(CWnd* parent) : CDialog(kTemplate, parent) {
    for (int i = 0; i < plat::kPortCount; ++i)
        MapControl(EN_CHANGE, static_cast<UINT>(IDC_PORT_FIRST + i), [this] { OnPortChanged(); });
}

// An index outside the table gives 0, which is none of the label ids.
int CNetworkPortDlg::LabelIdOf(int index) {
    return index >= 0 && index < plat::kPortCount ? kLabelIds[index] : 0;
}

void CNetworkPortDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    for (int i = 0; i < plat::kPortCount; ++i)
        DDX_Text(dx, IDC_PORT_FIRST + i, m_edits[static_cast<size_t>(i)]);
}

std::string CNetworkPortDlg::Caption() const {
    return ProductTitle();
}

BOOL CNetworkPortDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(LoadResString(IDS_CAPTION));
    for (const plat::PortRow& row : plat::PortTable())
        SetDlgItemText(LabelIdOf(static_cast<int>(row.id)), LoadResString(row.labelStringId));
    SetDlgItemText(IDCANCEL, LoadResString(IDS_CANCEL));
    for (int index : kScreenOrder) {
        const auto id = static_cast<plat::PortId>(index);
        std::string text = plat::ReadPortText(id);
        // Only an empty text counts as missing here: a stored 0 is shown as it stands.
        if (text.empty()) {
            // The default is stored at once, so it stays in the table even if the dialog is then
            // cancelled. Reading it back makes the field show what the table really holds.
            plat::WritePortText(id, plat::PortRowOf(id).defaultText);
            text = plat::ReadPortText(id);
        }
        m_loaded[static_cast<size_t>(index)] = text;
    }
    m_edits = m_loaded;
    UpdateData(FALSE);
    // Filling the edit fields raises EN_CHANGE for them. OnPortChanged ignores those messages
    // until this flag is set; otherwise it would read half-filled fields back into m_edits.
    m_initialised = true;
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(FALSE);
    return TRUE;
}

void CNetworkPortDlg::OnPortChanged() {
    if (!m_initialised)
        return;
    UpdateData(TRUE);
    // Texts are compared, not numbers: typing the old digits again disables OK, while an added
    // leading zero counts as a change.
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(m_edits != m_loaded ? TRUE : FALSE);
}

// Passes a set only as a whole: one empty text, non-digit, number outside 1 to 65535 or repeated
// port fails it. The caller's array is filled after the last test, so a failure leaves it
// untouched.
bool CNetworkPortDlg::CheckPorts(const std::array<std::string, plat::kPortCount>& texts,
                                 std::array<std::string, plat::kPortCount>& out) {
    std::set<long> seen;
    std::array<std::string, plat::kPortCount> plain;
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string& text = texts[i];
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const long port = plat::ParsePortText(text);
        // The insertion fails for a number already in the set, which is how the same port in two
        // fields is found.
        if (port < 1 || port > kPortMax || !seen.insert(port).second)
            return false;
        // Writing the number out again drops any leading zeros that were typed.
        plain[i] = std::to_string(port);
    }
    out = plain;
    return true;
}

void CNetworkPortDlg::OnOK() {
    UpdateData(TRUE);
    m_loaded = m_edits;
    std::array<std::string, plat::kPortCount> plain;
    m_valid = CheckPorts(m_loaded, plain);
    const std::string caption = Caption();
    // This points into the local string, which therefore has to outlive both message boxes; an
    // empty title is passed as null.
    const char* boxCaption = caption.empty() ? nullptr : caption.c_str();
    if (!m_valid) {
        ::MessageBox(m_hWnd, LoadResString(IDS_BAD_PORTS), boxCaption, MB_OK);
    } else {
        for (plat::PortId id : kWriteOrder)
            plat::WritePortText(id, plain[static_cast<size_t>(id)]);
        // The station is not restarted from here: each program takes its ports from the table
        // when it next starts or connects.
        ::MessageBox(m_hWnd, LoadResString(IDS_RESTART_NOTICE), boxCaption, MB_OK);
    }
    CDialog::OnOK();
}
