// A dialog on an empty template: the main window's filler strip.
#pragma once

#include "platform/ui/Dialog.h"

class CEmptyDlg : public CDialog {
public:
    static constexpr UINT IDD = 165;
    explicit CEmptyDlg(CWnd* parent = nullptr);
    BOOL Create(CWnd* parent = nullptr) override;
};
