// Data exchange between a dialog's controls and its members (UpdateData): DDX_ moves a value one
// way or the other, DDV_ checks it. A value that is refused tells the user (through the
// prompter), gives its control the focus and stops the exchange.
#pragma once

#include "platform/ui/WinDefs.h"

#include <string>

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    bool m_bFail = false;
    int m_idLastControl = 0;
    // The control of that id (remembered for a failure); null when the dialog has none.
    HWND PrepareCtrl(int id);
    // Tells the user nothing by itself: marks the exchange failed and focuses the last control.
    void Fail();
};

// Binds a member object to the dialog's control of that id (once).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, std::string& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
// value is the index of the checked radio button of the group that starts at id (-1: none).
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_CBString(CDataExchange* dx, int id, std::string& value);
void DDX_LBIndex(CDataExchange* dx, int id, int& index);
void DDX_Slider(CDataExchange* dx, int id, int& value);
void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue);
void DDV_MaxChars(CDataExchange* dx, const std::string& value, int maxChars);
