// The unlocked-commands window (template 172): four fixed lists of auxiliary commands (Aux On,
// Aux Off, Set, Shot) with their code values, or a typed code, sent as request 430 for the PTZ
// panel's camera. No command of the client opens it.
#pragma once

#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "source/center/tools/ptz/windows/PtzAuxOwner.h"

#include <cstdint>

class CPtzAuxDlg : public CDialog {
public:
    static constexpr UINT IDD = 172;
    static constexpr int IDC_AUX_ON = 1093;
    static constexpr int IDC_AUX_OFF = 1094;
    static constexpr int IDC_SET = 1095;
    static constexpr int IDC_SHOT = 1096;
    static constexpr int IDC_COMMANDS = 1717;
    static constexpr int IDC_DROPDOWN = 1861;
    static constexpr int IDC_CODE = 2125;
    static constexpr int IDC_EXECUTE = 1859;
    static constexpr int IDC_EXIT = 1860;
    static constexpr POINT kScreenPlace{890, 87};

    CPtzAuxDlg(IPtzAuxOwner& owner, CWnd* parent = nullptr);
    BOOL Create(CWnd* parent = nullptr) override;

    void OnRadio(UINT id);
    void OnExecute();
    void OnExit();
    void OnDropdown();

protected:
    BOOL OnInitDialog() override;

private:
    void FillList(int radioId);

    IPtzAuxOwner& m_owner;
    CComboBox m_comboCommands;
    int m_nCode = 0; // the typed code
};
