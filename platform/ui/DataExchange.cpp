#include "platform/ui/DataExchange.h"

#include "platform/ui/ControlMessages.h"
#include "platform/ui/HandleTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

// The class library's own texts for refused values.
constexpr const char* kEnterInteger = "Please enter an integer.";
constexpr const char* kEnterNumber = "Please enter a number.";

std::string Trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return {};
    const size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

bool ParseLong(const std::string& text, long long& out) {
    const std::string t = Trimmed(text);
    if (t.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtoll(t.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}

void Refuse(CDataExchange* dx, const std::string& text) {
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    dx->Fail();
}

} // namespace

HWND CDataExchange::PrepareCtrl(int id) {
    m_idLastControl = id;
    return m_pDlgWnd ? m_pDlgWnd->GetDlgItemHwnd(id) : nullptr;
}

void CDataExchange::Fail() {
    m_bFail = true;
    if (m_pDlgWnd)
        if (CWnd* ctl = m_pDlgWnd->GetDlgItem(m_idLastControl))
            ctl->SetFocus();
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    if (dx->m_bFail || control.m_hWnd)
        return;
    if (HWND h = dx->PrepareCtrl(id))
        control.SubclassWindow(h);
}

void DDX_Text(CDataExchange* dx, int id, std::string& value) {
    if (dx->m_bFail || !dx->PrepareCtrl(id))
        return;
    if (dx->m_bSaveAndValidate)
        value = dx->m_pDlgWnd->GetDlgItemText(id);
    else
        dx->m_pDlgWnd->SetDlgItemText(id, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
    if (dx->m_bFail || !dx->PrepareCtrl(id))
        return;
    if (!dx->m_bSaveAndValidate) {
        dx->m_pDlgWnd->SetDlgItemText(id, std::to_string(value));
        return;
    }
    long long v = 0;
    if (!ParseLong(dx->m_pDlgWnd->GetDlgItemText(id), v) || v < INT32_MIN || v > INT32_MAX)
        return Refuse(dx, kEnterInteger);
    value = static_cast<int>(v);
}

void DDX_Text(CDataExchange* dx, int id, UINT& value) {
    if (dx->m_bFail || !dx->PrepareCtrl(id))
        return;
    if (!dx->m_bSaveAndValidate) {
        dx->m_pDlgWnd->SetDlgItemText(id, std::to_string(value));
        return;
    }
    long long v = 0;
    if (!ParseLong(dx->m_pDlgWnd->GetDlgItemText(id), v) || v < 0 || v > UINT32_MAX)
        return Refuse(dx, kEnterInteger);
    value = static_cast<UINT>(v);
}

void DDX_Text(CDataExchange* dx, int id, double& value) {
    if (dx->m_bFail || !dx->PrepareCtrl(id))
        return;
    if (!dx->m_bSaveAndValidate) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*g", 15, value);
        dx->m_pDlgWnd->SetDlgItemText(id, buf);
        return;
    }
    const std::string t = Trimmed(dx->m_pDlgWnd->GetDlgItemText(id));
    char* end = nullptr;
    errno = 0;
    const double v = t.empty() ? 0.0 : std::strtod(t.c_str(), &end);
    if (t.empty() || errno != 0 || !end || *end != '\0')
        return Refuse(dx, kEnterNumber);
    value = v;
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    if (dx->m_bFail || !dx->PrepareCtrl(id))
        return;
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(dx->m_pDlgWnd->IsDlgButtonChecked(id));
    else
        dx->m_pDlgWnd->CheckDlgButton(id, static_cast<UINT>(value));
}

// The group: the control of id and the following controls up to the next one with WS_GROUP.
void DDX_Radio(CDataExchange* dx, int id, int& value) {
    const HWND first = dx->m_bFail ? nullptr : dx->PrepareCtrl(id);
    if (!first)
        return;
    const std::vector<HWND> siblings = ui::HandleTable::Children(dx->m_pDlgWnd->m_hWnd);
    auto it = std::find(siblings.begin(), siblings.end(), first);
    if (dx->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    for (; it != siblings.end(); ++it) {
        ui::WindowData* d = ui::HandleTable::Data(*it);
        if (!d || !(d->style & WS_CHILD))
            continue;
        if (*it != first && (d->style & WS_GROUP))
            break;
        const DWORD type = d->style & BS_TYPEMASK;
        if (type != BS_RADIOBUTTON && type != BS_AUTORADIOBUTTON)
            continue;
        if (dx->m_bSaveAndValidate) {
            if (::SendMessage(*it, BM_GETCHECK, 0, 0) == BST_CHECKED && value < 0)
                value = index;
        } else {
            ::SendMessage(*it, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
    const HWND h = dx->m_bFail ? nullptr : dx->PrepareCtrl(id);
    if (!h)
        return;
    if (dx->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessage(h, CB_GETCURSEL, 0, 0));
    else
        ::SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(static_cast<intptr_t>(index)), 0);
}

void DDX_CBString(CDataExchange* dx, int id, std::string& value) {
    const HWND h = dx->m_bFail ? nullptr : dx->PrepareCtrl(id);
    if (!h)
        return;
    if (dx->m_bSaveAndValidate) {
        value = dx->m_pDlgWnd->GetDlgItemText(id);
        return;
    }
    // Selects the first item that starts with the value; an editable combo shows the value.
    if (::SendMessage(h, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.c_str())) ==
        CB_ERR)
        ::SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()));
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index) {
    const HWND h = dx->m_bFail ? nullptr : dx->PrepareCtrl(id);
    if (!h)
        return;
    if (dx->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessage(h, LB_GETCURSEL, 0, 0));
    else
        ::SendMessage(h, LB_SETCURSEL, static_cast<WPARAM>(static_cast<intptr_t>(index)), 0);
}

void DDX_Slider(CDataExchange* dx, int id, int& value) {
    const HWND h = dx->m_bFail ? nullptr : dx->PrepareCtrl(id);
    if (!h)
        return;
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessage(h, TBM_GETPOS, 0, 0));
    else
        ::SendMessage(h, TBM_SETPOS, TRUE, value);
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue) {
    if (dx->m_bFail || !dx->m_bSaveAndValidate || (value >= minValue && value <= maxValue))
        return;
    Refuse(dx, "Please enter an integer between " + std::to_string(minValue) + " and " +
                   std::to_string(maxValue) + ".");
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue) {
    if (dx->m_bFail || !dx->m_bSaveAndValidate || (value >= minValue && value <= maxValue))
        return;
    Refuse(dx, "Please enter an integer between " + std::to_string(minValue) + " and " +
                   std::to_string(maxValue) + ".");
}

void DDV_MaxChars(CDataExchange* dx, const std::string& value, int maxChars) {
    if (dx->m_bFail)
        return;
    const HWND h = dx->m_pDlgWnd->GetDlgItemHwnd(dx->m_idLastControl);
    if (!dx->m_bSaveAndValidate) {
        if (h)
            ::SendMessage(h, EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
        return;
    }
    if (static_cast<int>(value.size()) > maxChars)
        Refuse(dx, "Please enter no more than " + std::to_string(maxChars) + " characters.");
}
