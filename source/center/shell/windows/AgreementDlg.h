// The terms-acceptance dialog that start-up shows until the licence terms have been accepted at
// three starts. The count of starts still to go is the first line of Data\LAgreement.ini in the
// program folder: 0 means accepted; each acceptance counts it down by one.
#pragma once

#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"

class CAgreementDlg : public CDialog {
public:
    static constexpr UINT IDD = 177;
    static constexpr int IDC_TERMS = 1125;
    static constexpr int IDC_TITLE = 3147;
    static constexpr int IDC_NOTE = 2314;
    static constexpr int IDC_ACCEPT_CHECK = 3148;

    static constexpr UINT IDS_ACCEPT = 65327;
    static constexpr UINT IDS_DECLINE = 65328;
    static constexpr UINT IDS_TITLE = 65329;
    static constexpr UINT IDS_NOTE = 65330;
    static constexpr UINT IDS_ACCEPT_CHECK = 65342;

    // The count file below the program folder.
    static constexpr const char* kCountFile = "\\Data\\LAgreement.ini";
    // The count of a station whose terms were never accepted.
    static constexpr int kStartsToAccept = 3;

    explicit CAgreementDlg(CWnd* parent = nullptr);

    // The starts still to go, 0 to 3: the number on the file's first line, or 3 when the file is
    // missing or unreadable, or that line holds no number from 0 to 3.
    static int ReadCount();
    // True when the terms have been accepted (the count is 0).
    static bool IsAccepted() { return ReadCount() == 0; }
    // Writes the count one less than held (never below 0) as the file's first line, keeping any
    // lines after it; the file is replaced whole. False when it cannot be written.
    static bool CountAcceptance();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Counts the acceptance and closes with IDOK; when the file cannot be written, says so and
    // stays open, so that a further accept tries again.
    void OnOK() override;

private:
    void OnAcceptCheck();

    CEdit m_terms;
    int m_bAccept = 0; // the check box 3148
};
