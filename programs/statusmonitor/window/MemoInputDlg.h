// CMemoInputDlg: takes the subject and comment of a new memo for the memo pane's Write button, each
// no longer than its field in the memo record holds.
#pragma once

#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"

#include <string>

class CMemoInputDlg : public CDialog {
public:
    static constexpr UINT IDD = 140;
    static constexpr int IDC_SUBJECT = 1008;
    static constexpr int IDC_COMMENT = 1011;
    // The bytes of the memo record's fields, which the edits take in the station's code page: a
    // full field needs no terminating zero.
    static constexpr int kSubjectBytes = 55;
    static constexpr int kCommentBytes = 255;

    explicit CMemoInputDlg(CWnd* parent = nullptr);

    const std::string& Subject() const { return m_subject; }
    const std::string& Comment() const { return m_comment; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    CEdit m_subjectEdit;
    CEdit m_commentEdit;
    std::string m_subject;
    std::string m_comment;
};
