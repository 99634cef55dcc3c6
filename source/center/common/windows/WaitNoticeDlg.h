// A small topmost notice with one line of text and a running row of ">" marks, shown while logs
// and lists download.
#pragma once

#include "platform/ui/Dialog.h"

#include <string>

class CWaitNoticeDlg : public CDialog {
public:
    static constexpr UINT IDD = 160;
    static constexpr int kTextId = 1251;
    static constexpr UINT_PTR kMarkTimer = 123456;
    static constexpr UINT kMarkPeriodMs = 100;
    static constexpr int kMaxMarks = 10;

    explicit CWaitNoticeDlg(CWnd* parent = nullptr);
    BOOL Create(CWnd* parent = nullptr) override;
    void SetText(const std::string& text);
    const std::string& GetDisplayedText() const { return m_strDisplayed; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;

private:
    std::string m_strNotice;
    std::string m_strDisplayed;
    int m_nMarks = 0;
};
