#include "source/center/shell/windows/AgreementDlg.h"

#include "platform/base/FileWrite.h"
#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogKit.h"
#include "source/center/common/AppUtil.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace {

constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Static, CAgreementDlg::IDC_TITLE, 14, 6, 314, 10, "License Agreement", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Static, CAgreementDlg::IDC_NOTE, 14, 20, 314, 10,
     "To use, you must accept all the items of the License Agreement.", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Button, CAgreementDlg::IDC_ACCEPT_CHECK, 14, 190, 200, 10, "I accept this License Agreement..",
     WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
    {ui::Ctl::Button, IDOK, 170, 203, 76, 14, "I Accept.", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ui::Ctl::Button, IDCANCEL, 252, 203, 76, 14, "I Don't Accept.", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
};
constexpr ui::DlgTemplate kTemplate{CAgreementDlg::IDD,
                                    0,
                                    0,
                                    342,
                                    220,
                                    "Pentrix Dizude",
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    nullptr,
                                    0,
                                    kItems};

// The terms: these strings in this order.
constexpr UINT kTermStrings[] = {65242, 65244, 65245, 65246, 65247, 65248, 65249, 65251, 65250};

// The control captions set from the string table.
constexpr ui::Caption kCaptions[] = {
    {IDOK, CAgreementDlg::IDS_ACCEPT},
    {IDCANCEL, CAgreementDlg::IDS_DECLINE},
    {CAgreementDlg::IDC_TITLE, CAgreementDlg::IDS_TITLE},
    {CAgreementDlg::IDC_NOTE, CAgreementDlg::IDS_NOTE},
    {CAgreementDlg::IDC_ACCEPT_CHECK, CAgreementDlg::IDS_ACCEPT_CHECK},
};

// The terms box: the client area less these margins (pixels).
constexpr int kTermsSide = 20, kTermsTop = 60, kTermsBottom = 50;

// The count file holds one short line; anything longer than this is not a count file and is read
// no further.
constexpr std::streamsize kMaxCountFileBytes = 64 * 1024;

std::filesystem::path CountPath() {
    return LocalFilePath(GetAppDirectory() + CAgreementDlg::kCountFile);
}

// The file's bytes when it can be read whole within the bound.
bool ReadCountFile(std::string& bytes) {
    std::error_code ec;
    const std::filesystem::path path = CountPath();
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(static_cast<size_t>(kMaxCountFileBytes) + 1, '\0');
    in.read(bytes.data(), kMaxCountFileBytes + 1);
    if (in.bad())
        return false;
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes.size() <= static_cast<size_t>(kMaxCountFileBytes);
}

// The count on the first line: leading blanks, then the digits (an optional sign), then only a line
// end or blanks. Outside 0 to 3, or no number at all, counts as a station that never accepted.
int ParseCount(const std::string& bytes) {
    const std::string line = bytes.substr(0, bytes.find('\n'));
    size_t begin = line.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return CAgreementDlg::kStartsToAccept;
    int value = 0;
    const char* first = line.data() + begin;
    const char* last = line.data() + line.size();
    if (*first == '+')
        ++first;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() ||
        std::string_view(end, static_cast<size_t>(last - end)).find_first_not_of(" \t\r") !=
            std::string_view::npos)
        return CAgreementDlg::kStartsToAccept;
    if (value < 0 || value > CAgreementDlg::kStartsToAccept)
        return CAgreementDlg::kStartsToAccept;
    return value;
}

} // namespace

CAgreementDlg::CAgreementDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

int CAgreementDlg::ReadCount() {
    std::string bytes;
    if (!ReadCountFile(bytes))
        return kStartsToAccept;
    return ParseCount(bytes);
}

bool CAgreementDlg::CountAcceptance() {
    std::string bytes;
    const bool read = ReadCountFile(bytes);
    const int held = read ? ParseCount(bytes) : kStartsToAccept;
    // Accepted stays accepted: a count below 0 would read as a station that never accepted.
    const int count = held > 0 ? held - 1 : 0;
    std::string rest;
    if (read) {
        const size_t lineEnd = bytes.find('\n');
        if (lineEnd != std::string::npos)
            rest = bytes.substr(lineEnd + 1);
    }
    const std::filesystem::path path = CountPath();
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    return plat::ReplaceFileContents(path, std::to_string(count) + "\r\n" + rest, 0644);
}

BOOL CAgreementDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CRect client;
    GetClientRect(&client);
    const CRect box(client.left + kTermsSide, client.top + kTermsTop, client.right - kTermsSide,
                    client.bottom - kTermsBottom);
    m_terms.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_WANTRETURN | ES_READONLY |
                       ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_MULTILINE,
                   box, this, IDC_TERMS);
    std::string terms;
    for (UINT id : kTermStrings)
        terms += LoadResString(id);
    m_terms.SetWindowText(terms.c_str());
    ui::ApplyCaptions(*this, kCaptions);
    CheckDlgButton(IDC_ACCEPT_CHECK, BST_UNCHECKED);
    m_bAccept = 0;
    if (CWnd* accept = GetDlgItem(IDOK))
        accept->EnableWindow(FALSE);
    return TRUE;
}

void CAgreementDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_ACCEPT_CHECK, m_bAccept);
}

BOOL CAgreementDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_ACCEPT_CHECK && HIWORD(wParam) == BN_CLICKED) {
        OnAcceptCheck();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CAgreementDlg::OnAcceptCheck() {
    UpdateData(TRUE);
    if (CWnd* accept = GetDlgItem(IDOK))
        accept->EnableWindow(m_bAccept ? TRUE : FALSE);
}

void CAgreementDlg::OnOK() {
    UpdateData(TRUE);
    // Return reaches here whatever the button's state: without the tick nothing is accepted.
    if (!m_bAccept)
        return;
    if (!CountAcceptance()) {
        MessageBox("Couldn't create File");
        return;
    }
    EndDialog(IDOK);
}
