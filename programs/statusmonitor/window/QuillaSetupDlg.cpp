/*
 * Builds the setup dialog from a template in code, shows the two setup records in its controls
 * and, at OK, passes what was typed to CheckQuillaSetup. The caller sets m_pSetup, m_pComm and
 * m_dataFolder before DoModal; if either record is missing, the dialog says so and ends as
 * cancelled. The controls are bound first, then captioned, then filled, and the three Enable
 * methods grey out fields that the current choices make idle. While a field is refused the dialog
 * stays open and the records stay as they were.
 */
#include "programs/statusmonitor/window/QuillaSetupDlg.h"

#include "libs/statuslink/Util.h"
#include "platform/strings/CodePage.h"
#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/MessageBox.h"
#include "programs/statusmonitor/CorvinaStrings.h"
#include "programs/statusmonitor/FrameFiles.h"
#include "programs/statusmonitor/window/CheckListSetupDlg.h"

#include <utility>

namespace {

// The template's controls that only this file names.
constexpr int IDC_CHECK_GROUP = 1109;
constexpr int IDC_MAIL_GROUP = 1110;
constexpr int IDC_ISP_GROUP = 1111;
constexpr int IDC_MORE_GROUP = 1112;
constexpr int IDC_CHECK_LIST_LABEL = 1113;
constexpr int IDC_CHECK_DURATION_LABEL = 1114;
constexpr int IDC_MAIL_SERVER_LABEL = 1116;
constexpr int IDC_MAIL_ID_LABEL = 1117;
constexpr int IDC_MAIL_PASSWORD_LABEL = 1118;
constexpr int IDC_ADMIN_MAIL_LABEL = 1119;
constexpr int IDC_REPORT_MAIL_LABEL = 1120;
constexpr int IDC_ISP_TEL_LABEL = 1121;
constexpr int IDC_ISP_ID_LABEL = 1122;
constexpr int IDC_ISP_PASSWORD_LABEL = 1123;
constexpr int IDC_KEEP_DAYS_LABEL = 1124;
constexpr int IDC_STANDARD_TIME_LABEL = 1125;
constexpr int IDC_HOUR_LABEL = 1126;

using D = CQuillaSetupDlg;
// Without ES_AUTOHSCROLL an edit accepts only as much text as fits its width, which would cut long
// mail addresses short.
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
// Nothing can be typed into a drop-down list, so Form() can report the choice as an index alone.
constexpr DWORD kList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
constexpr DWORD kGroup = WS_VISIBLE | BS_GROUPBOX;
// The English texts are only defaults: OnInitDialog replaces them by control id. That is why
// labels and group boxes have ids of their own, and why a new text control also needs a row in the
// caption table there.
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Button, IDC_CHECK_GROUP, 7, 4, 325, 50, "Setup Check", kGroup},
    {ui::Ctl::Static, IDC_CHECK_LIST_LABEL, 15, 18, 80, 8, "Setup Check-List", kLabel},
    {ui::Ctl::Button, D::IDC_CHECK_LIST, 100, 15, 50, 14, "SETUP", WS_VISIBLE | WS_TABSTOP},
    {ui::Ctl::Static, IDC_CHECK_DURATION_LABEL, 15, 36, 80, 8, "Setup Check-Duration", kLabel},
    {ui::Ctl::Edit, D::IDC_PERIOD, 100, 34, 40, 12, "", kEdit | ES_NUMBER},
    {ui::Ctl::ComboBox, D::IDC_PERIOD_UNIT, 145, 34, 50, 60, "", kList},
    {ui::Ctl::Button, IDC_MAIL_GROUP, 7, 57, 325, 86, "Setup E-mail Report", kGroup},
    {ui::Ctl::Static, IDC_MAIL_SERVER_LABEL, 15, 70, 80, 8, "Address Mail-server", kLabel},
    {ui::Ctl::Edit, D::IDC_MAIL_SERVER, 100, 68, 150, 12, "", kEdit},
    {ui::Ctl::Button, D::IDC_AUTH, 15, 84, 300, 10, "Use authentication for sending mail.(Ask ISP inquiry.)",
     kCheck},
    {ui::Ctl::Static, IDC_MAIL_ID_LABEL, 15, 99, 80, 8, "Mail Server ID :", kLabel},
    {ui::Ctl::Edit, D::IDC_MAIL_ID, 100, 97, 70, 12, "", kEdit},
    {ui::Ctl::Static, IDC_MAIL_PASSWORD_LABEL, 180, 99, 45, 8, "Password :", kLabel},
    {ui::Ctl::Edit, D::IDC_MAIL_PASSWORD, 230, 97, 70, 12, "", kEdit | ES_PASSWORD},
    {ui::Ctl::Static, IDC_ADMIN_MAIL_LABEL, 15, 114, 80, 8, "Administrator E-Mail :", kLabel},
    {ui::Ctl::Edit, D::IDC_ADMIN_MAIL, 100, 112, 150, 12, "", kEdit},
    {ui::Ctl::Static, IDC_REPORT_MAIL_LABEL, 15, 128, 80, 8, "Report E-Mail :", kLabel},
    {ui::Ctl::Edit, D::IDC_REPORT_MAIL, 100, 126, 150, 12, "", kEdit},
    {ui::Ctl::Button, IDC_ISP_GROUP, 7, 146, 165, 62, "ISP Setup", kGroup},
    {ui::Ctl::Button, D::IDC_MODEM, 15, 157, 150, 10, "Send mail by a modem", kCheck},
    {ui::Ctl::Static, IDC_ISP_TEL_LABEL, 15, 171, 40, 8, "ISP Tel :", kLabel},
    {ui::Ctl::Edit, D::IDC_ISP_PHONE, 60, 169, 100, 11, "", kEdit},
    {ui::Ctl::Static, IDC_ISP_ID_LABEL, 15, 183, 40, 8, "ISP ID :", kLabel},
    {ui::Ctl::Edit, D::IDC_ISP_ID, 60, 181, 100, 11, "", kEdit},
    {ui::Ctl::Static, IDC_ISP_PASSWORD_LABEL, 15, 195, 40, 8, "Password :", kLabel},
    {ui::Ctl::Edit, D::IDC_ISP_PASSWORD, 60, 193, 100, 11, "", kEdit | ES_PASSWORD},
    {ui::Ctl::Button, IDC_MORE_GROUP, 177, 146, 155, 42, "Additional setup", kGroup},
    {ui::Ctl::Static, IDC_KEEP_DAYS_LABEL, 183, 158, 84, 8, "Error log saving days :", kLabel},
    {ui::Ctl::Edit, D::IDC_KEEP, 268, 156, 22, 12, "", kEdit | ES_NUMBER},
    {ui::Ctl::ComboBox, D::IDC_KEEP_UNIT, 293, 156, 35, 60, "", kList},
    {ui::Ctl::Static, IDC_STANDARD_TIME_LABEL, 183, 173, 84, 8, "Due money standard time :", kLabel},
    {ui::Ctl::ComboBox, D::IDC_STANDARD, 268, 171, 30, 120, "", kList},
    {ui::Ctl::Static, IDC_HOUR_LABEL, 302, 173, 25, 8, "Hour", kLabel},
    {ui::Ctl::Button, IDOK, 228, 192, 50, 14, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ui::Ctl::Button, IDCANCEL, 282, 192, 50, 14, "Cancel", WS_VISIBLE | WS_TABSTOP},
};
constexpr ui::DlgTemplate kTemplate{CQuillaSetupDlg::IDD,
                                    0,
                                    0,
                                    339,
                                    212,
                                    "Setup",
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    nullptr,
                                    0,
                                    kItems};

// The position in the table is the number kept in the record: nCheckPeriodUnit 1 selects the
// second entry, hours. Reordering the entries would make saved settings show another unit.
constexpr const char* kPeriodUnits[] = {"분", "시간", "일"};
// Indexed by nKeepUnit in the same way.
constexpr const char* kKeepUnits[] = {"시간", "일", "보관"};
// Index of the last entry of kKeepUnits, the one without a count; it must move along if that table
// changes.
constexpr int kKeepForEver = 2;

} // namespace

CQuillaSetupDlg::CQuillaSetupDlg(CWnd* parent) : CDialog(kTemplate, parent) {
    // The edited check list is written by that dialog and is checked from the next start on.
    MapCommand(IDC_CHECK_LIST, [this] {
        // The result of DoModal is not used: Cancel in this dialog does not take back what was
        // saved in that one.
        CCheckListSetupDlg checkList(this);
        checkList.DoModal();
    });
    // These handlers run on the operator's actions only. Setting a selection or a check mark from
    // code sends no such notification, so OnInitDialog calls the same three methods itself.
    MapControl(CBN_SELCHANGE, IDC_KEEP_UNIT, [this] { EnableKeep(); });
    MapCommand(IDC_AUTH, [this] { EnableMailAccount(); });
    MapCommand(IDC_MODEM, [this] { EnableIsp(); });
}

// Binds the members to their controls and moves no values; OnInitDialog and Form() do that.
// CDialog::OnInitDialog triggers it, so the members cannot be used before that call.
void CQuillaSetupDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    const std::pair<int, CWnd*> controls[] = {
        {IDC_PERIOD, &m_period},
        {IDC_KEEP, &m_keep},
        {IDC_MAIL_SERVER, &m_mailServer},
        {IDC_MAIL_ID, &m_mailId},
        {IDC_MAIL_PASSWORD, &m_mailPassword},
        {IDC_ADMIN_MAIL, &m_adminMail},
        {IDC_REPORT_MAIL, &m_reportMail},
        {IDC_ISP_PHONE, &m_ispPhone},
        {IDC_ISP_ID, &m_ispId},
        {IDC_ISP_PASSWORD, &m_ispPassword},
        {IDC_PERIOD_UNIT, &m_periodUnit},
        {IDC_KEEP_UNIT, &m_keepUnit},
        {IDC_STANDARD, &m_standard},
        {IDC_AUTH, &m_auth},
        {IDC_MODEM, &m_modem},
    };
    // CWnd is the common base of the edits, combo boxes and buttons, so one loop binds them all. A
    // new control member needs a row in the table above.
    for (const auto& [id, control] : controls)
        DDX_Control(dx, id, *control);
}

BOOL CQuillaSetupDlg::OnInitDialog() {
    // Must come first, as it binds the control members used below.
    CDialog::OnInitDialog();
    using namespace corvina;
    SetWindowText(LoadResString(IDS_SETUP_TITLE));
    // Some strings serve twice: IDS_SETUP_TITLE names the window and the check-list button, and
    // IDS_QUILLA_PASSWORD both password labels. Rewording one changes both places.
    constexpr ui::Caption captions[] = {
        {IDC_CHECK_LIST, IDS_SETUP_TITLE},
        {IDC_CHECK_GROUP, IDS_QUILLA_SETUP_CHECK},
        {IDC_CHECK_LIST_LABEL, IDS_QUILLA_CHECK_LIST},
        {IDC_CHECK_DURATION_LABEL, IDS_QUILLA_CHECK_DURATION},
        {IDC_MAIL_GROUP, IDS_QUILLA_MAIL_REPORT},
        {IDC_MAIL_SERVER_LABEL, IDS_QUILLA_MAIL_SERVER},
        {IDC_AUTH, IDS_QUILLA_AUTH},
        {IDC_MAIL_ID_LABEL, IDS_QUILLA_MAIL_ID},
        {IDC_MAIL_PASSWORD_LABEL, IDS_QUILLA_PASSWORD},
        {IDC_ADMIN_MAIL_LABEL, IDS_QUILLA_ADMIN_MAIL},
        {IDC_REPORT_MAIL_LABEL, IDS_QUILLA_REPORT_MAIL},
        {IDC_ISP_GROUP, IDS_QUILLA_ISP_SETUP},
        {IDC_MODEM, IDS_QUILLA_MODEM},
        {IDC_ISP_TEL_LABEL, IDS_QUILLA_ISP_TEL},
        {IDC_ISP_ID_LABEL, IDS_QUILLA_ISP_ID},
        {IDC_ISP_PASSWORD_LABEL, IDS_QUILLA_PASSWORD},
        {IDC_MORE_GROUP, IDS_QUILLA_ADDITIONAL},
        {IDC_KEEP_DAYS_LABEL, IDS_QUILLA_KEEP_DAYS},
        {IDC_STANDARD_TIME_LABEL, IDS_QUILLA_STANDARD_TIME},
        {IDC_HOUR_LABEL, IDS_QUILLA_HOUR},
        {IDOK, IDS_OK},
        {IDCANCEL, IDS_CANCEL},
    };
    ui::ApplyCaptions(*this, captions);
    // EndDialog does not leave this function, so the return is needed: the code below reads
    // through both pointers.
    if (!m_pSetup || !m_pComm) {
        AfxMessageBox(kReadFailed);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // The lists are filled before SetCurSel, which can select only an entry that exists.
    for (const char* unit : kPeriodUnits)
        m_periodUnit.AddString(unit);
    for (const char* unit : kKeepUnits)
        m_keepUnit.AddString(unit);
    for (int hour = 1; hour <= 23; ++hour)
        m_standard.AddString(std::to_string(hour).c_str());

    m_period.SetWindowText(std::to_string(m_pSetup->nCheckPeriod).c_str());
    m_periodUnit.SetCurSel(m_pSetup->nCheckPeriodUnit);
    m_keep.SetWindowText(std::to_string(m_pSetup->nKeepValue).c_str());
    m_keepUnit.SetCurSel(m_pSetup->nKeepUnit);
    // The list starts at hour 1, so the index is the hour less one: a stored 9 selects index 8,
    // which reads "9". A stored 0 gives -1, which leaves nothing selected.
    m_standard.SetCurSel(m_pSetup->nStandardHour - 1);
    EnableKeep();

    // Each text edit takes no more than its field keeps before the terminating zero, in the
    // station's code page, in which the field holds the text.
    const struct {
        // The size travels with the pointer because sizeof on field would give the size of a
        // pointer, not of the array.
        CEdit& edit;
        const char* field;
        size_t size;
    } texts[] = {
        {m_mailServer, m_pComm->szMailServer, sizeof m_pComm->szMailServer},
        {m_mailId, m_pComm->szMailUser, sizeof m_pComm->szMailUser},
        {m_mailPassword, m_pComm->szMailPassword, sizeof m_pComm->szMailPassword},
        {m_adminMail, m_pComm->szAdminMail, sizeof m_pComm->szAdminMail},
        {m_reportMail, m_pComm->szReportMail, sizeof m_pComm->szReportMail},
        {m_ispPhone, m_pComm->szProviderPhone, sizeof m_pComm->szProviderPhone},
        {m_ispId, m_pComm->szProviderUser, sizeof m_pComm->szProviderUser},
        {m_ispPassword, m_pComm->szProviderPassword, sizeof m_pComm->szProviderPassword},
    };
    for (const auto& text : texts) {
        // One byte is left for the terminating zero: a field of 32 bytes would give a limit of 31.
        text.edit.SetLimitBytes(static_cast<UINT>(text.size - 1));
        // The records hold the station's code page while the controls take UTF-8, hence the
        // conversion.
        text.edit.SetWindowText(plat::FixedFieldToUtf8(text.field, text.size).c_str());
    }
    // Any value but 0 counts as on. The box is set before EnableMailAccount, which reads the box
    // and not the record.
    m_auth.SetCheck(m_pComm->nSmtpAuth ? BST_CHECKED : BST_UNCHECKED);
    EnableMailAccount();

    m_modem.SetCheck(m_pComm->nModemMailing ? BST_CHECKED : BST_UNCHECKED);
    EnableIsp();
    return TRUE;
}

// The count means nothing when the history is kept for ever. Its text stays in the disabled edit,
// so Form() still reads it and keepUnit tells whether it applies. With no unit selected the index
// is -1 and the edit stays enabled.
void CQuillaSetupDlg::EnableKeep() {
    m_keep.EnableWindow(m_keepUnit.GetCurSel() != kKeepForEver);
}

// Disabling does not clear the texts: the id and password come back unchanged when the box is
// ticked again, and Form() reports them in either state, with auth beside them.
void CQuillaSetupDlg::EnableMailAccount() {
    const BOOL on = m_auth.GetCheck() == BST_CHECKED;
    m_mailId.EnableWindow(on);
    m_mailPassword.EnableWindow(on);
}

// Works like EnableMailAccount, for the three dial-up fields.
void CQuillaSetupDlg::EnableIsp() {
    const BOOL on = m_modem.GetCheck() == BST_CHECKED;
    m_ispPhone.EnableWindow(on);
    m_ispId.EnableWindow(on);
    m_ispPassword.EnableWindow(on);
}

// Takes the fields as they stand, unchecked and unconverted: the period and the keep count remain
// text, so an empty or too large number reaches CheckQuillaSetup as typed. A combo box with no
// selection gives -1.
corvina::QuillaSetupForm CQuillaSetupDlg::Form() const {
    corvina::QuillaSetupForm form;
    form.period = GetDlgItemText(IDC_PERIOD);
    form.periodUnit = m_periodUnit.GetCurSel();
    form.keep = GetDlgItemText(IDC_KEEP);
    form.keepUnit = m_keepUnit.GetCurSel();
    // This is the list index, not the hour: "9" gives 8, the reverse of the step in OnInitDialog.
    form.standardIndex = m_standard.GetCurSel();
    form.auth = m_auth.GetCheck() == BST_CHECKED;
    form.mailServer = GetDlgItemText(IDC_MAIL_SERVER);
    form.mailId = GetDlgItemText(IDC_MAIL_ID);
    form.mailPassword = GetDlgItemText(IDC_MAIL_PASSWORD);
    form.adminMail = GetDlgItemText(IDC_ADMIN_MAIL);
    form.reportMail = GetDlgItemText(IDC_REPORT_MAIL);
    form.modem = m_modem.GetCheck() == BST_CHECKED;
    form.ispPhone = GetDlgItemText(IDC_ISP_PHONE);
    form.ispId = GetDlgItemText(IDC_ISP_ID);
    form.ispPassword = GetDlgItemText(IDC_ISP_PASSWORD);
    return form;
}

// Translates the field that the check refused into the control that should get the focus. The
// switch has no default, so a compiler can warn when a new SetupField has no case here.
int CQuillaSetupDlg::ControlOf(corvina::SetupField field) const {
    using corvina::SetupField;
    switch (field) {
    case SetupField::Period:
        return IDC_PERIOD;
    case SetupField::Keep:
        return IDC_KEEP;
    case SetupField::MailServer:
        return IDC_MAIL_SERVER;
    case SetupField::MailId:
        return IDC_MAIL_ID;
    case SetupField::MailPassword:
        return IDC_MAIL_PASSWORD;
    case SetupField::AdminMail:
        return IDC_ADMIN_MAIL;
    case SetupField::ReportMail:
        return IDC_REPORT_MAIL;
    case SetupField::IspPhone:
        return IDC_ISP_PHONE;
    case SetupField::IspId:
        return IDC_ISP_ID;
    case SetupField::IspPassword:
        return IDC_ISP_PASSWORD;
    case SetupField::None:
        break;
    }
    // No control of the template has id 0, so OnOK finds nothing to focus.
    return 0;
}

// Closes the dialog itself instead of calling the base class, so that a refused form can return
// early and leave the dialog open for correction.
void CQuillaSetupDlg::OnOK() {
    if (!m_pSetup || !m_pComm) {
        EndDialog(IDCANCEL);
        return;
    }
    // The check puts its yes/no questions through this callback and so needs no window of its own.
    // Closing the box in any way other than Yes counts as no.
    const corvina::QuillaSetupResult result =
        corvina::CheckQuillaSetup(Form(), *m_pSetup, *m_pComm, [](const std::string& question) {
            return AfxMessageBox(question.c_str(), MB_YESNO) == IDYES;
        });
    if (result.refused != corvina::SetupField::None) {
        // A refusal may come without a message; then no box appears, but the focus still moves to
        // the field.
        if (!result.message.empty())
            AfxMessageBox(result.message.c_str());
        if (CWnd* control = GetDlgItem(ControlOf(result.refused)))
            GotoDlgCtrl(control);
        return;
    }
    // Nothing of the form reaches the records before every check has passed.
    *m_pSetup = result.setup;
    *m_pComm = result.comm;
    // Taken from the check's result, since the old period can no longer be compared once the
    // records are replaced.
    m_nCheckPeriodChanged = result.periodChanged ? 1 : 0;
    // The two writes do not depend on each other: if the first fails, the second is still tried. A
    // failure is only reported, and the dialog still ends with IDOK because the records in memory
    // already hold the new settings.
    if (!CUtil::CreateToConfigDataForQuilla(m_pSetup, corvina::FileIn(m_dataFolder, "SetupQuilla.dat")))
        AfxMessageBox(kWriteFailed);
    if (!CUtil::CreateToCommConfigDataForQuilla(m_pComm,
                                                corvina::FileIn(m_dataFolder, "CommSetupQuilla.dat")))
        AfxMessageBox(kCommWriteFailed);
    EndDialog(IDOK);
}
