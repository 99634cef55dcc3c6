// One warning text with an OK button; its caption is the "Warning" text of the user's language.
// Ctrl+C copies its words as it does from every message box.
#pragma once

#include "platform/ui/Dialog.h"

#include <string>

class CWarningDlg : public CDialog {
public:
    static constexpr UINT IDD = 179;
    static constexpr int kTextId = 3169;
    static constexpr uint32_t IDS_WARNING = 9591;

    explicit CWarningDlg(CWnd* parent = nullptr);
    BOOL Create(CWnd* parent = nullptr) override;
    void SetMessage(const std::string& text);
    BOOL PreTranslateMessage(MSG* msg) override;
};
