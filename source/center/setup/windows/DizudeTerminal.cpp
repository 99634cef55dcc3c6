/*
 * Shows a command combo box, a read-only output edit and two buttons, and handles two independent
 * flows. Typed characters come to OnChar, which answers Return and '+' with a notice. Received
 * text comes through OnTerminalText, which the window message only triggers: the text itself is
 * pulled from the source callback.
 */
#include "source/center/setup/windows/DizudeTerminal.h"

#include "platform/strings/ResString.h"
#include "platform/ui/Edit.h"
#include "source/center/setup/windows/SetupHost.h"

namespace {

constexpr uint32_t IDS_OK = 64517;
constexpr uint32_t IDS_CLOSE = 64518;
constexpr UINT kReturnChar = 13;

constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::ComboBox, CDizudeTerminal::IDC_COMMAND, 10, 10, 430, 120, "",
     WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL},
    {ui::Ctl::Edit, CDizudeTerminal::IDC_OUTPUT, 10, 30, 430, 330, "",
     WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL},
    {ui::Ctl::Button, IDOK, 300, 370, 60, 20, "OK", WS_TABSTOP},
    {ui::Ctl::Button, IDCANCEL, 370, 370, 60, 20, "Close", WS_TABSTOP},
};
constexpr ui::DlgTemplate kTemplate{CDizudeTerminal::IDD,  0,       0, 450,   400, "Dizude Control",
                                    WS_CHILD | DS_CONTROL, nullptr, 0, kItems};

constexpr const char* kCommands[] = {"DIR", "SET", "DIR/W"};

} // namespace

CDizudeTerminal::CDizudeTerminal() : CPropertyPage(kTemplate) {
    MapMessage(WM_TERMINAL_TEXT, &CDizudeTerminal::OnTerminalText);
}

CDizudeTerminal::~CDizudeTerminal() = default;

BOOL CDizudeTerminal::OnInitDialog() {
    const BOOL result = CPropertyPage::OnInitDialog();
    m_cmbCommand.SubclassDlgItem(IDC_COMMAND, this);
    for (const char* command : kCommands)
        m_cmbCommand.AddString(command);
    m_cmbCommand.SetTargetWnd(GetSafeHwnd());
    // A resource string that is missing or empty leaves the button with its template text, "OK" or
    // "Close".
    for (const auto& [id, stringId] : {std::pair{IDOK, IDS_OK}, std::pair{IDCANCEL, IDS_CLOSE}}) {
        const std::string text = LoadResString(stringId);
        if (!text.empty())
            SetDlgItemText(id, text);
    }
    return result;
}

void CDizudeTerminal::ShowNotice() {
    const std::string title = g_pSetupHost ? g_pSetupHost->GetProductTitle() : std::string();
    MessageBox(kNotInstalled, title.c_str(), MB_OK);
}

// Return copies the typed line into m_strCommand only while the notice is open, so GetCommandText
// is empty again afterwards. '+' shows the same notice without reading the line. In both cases the
// key still goes on to the base class.
void CDizudeTerminal::OnChar(UINT ch, UINT repeat, UINT flags) {
    if (ch == kReturnChar) {
        m_strCommand = m_cmbCommand.m_hWnd ? m_cmbCommand.GetWindowText() : std::string();
        ShowNotice();
        m_strCommand.clear();
        if (m_cmbCommand.m_hWnd)
            m_cmbCommand.SetFocus();
    } else if (ch == '+') {
        ShowNotice();
    }
    CPropertyPage::OnChar(ch, repeat, flags);
}

LRESULT CDizudeTerminal::OnTerminalText(WPARAM, LPARAM) {
    auto* output = static_cast<CEdit*>(GetDlgItem(IDC_OUTPUT));
    if (!output)
        return 0;
    std::string text = m_source ? m_source() : std::string();
    if (text.size() > kReceivedTextMax)
        text.resize(kReceivedTextMax);
    // ReplaceSel overwrites whatever is selected, so the caret is first put behind the last
    // character; otherwise text the user had marked in the output would be replaced.
    const auto atEnd = [output] {
        const int end = output->GetWindowTextLength();
        output->SetSel(end, end);
    };
    atEnd();
    output->ReplaceSel(text.c_str());
    atEnd();
    output->ReplaceSel("\r\n\r\n");
    return 0;
}
