// The AUX command window (template 180): the extended commands a site lists for a camera. The
// operator picks one, types its parameter and presses Execute, which sends request 1602 and then
// rests for half a second. Created once, on the first press of the panel's C4 "AUX" button, then
// shown and hidden.
#pragma once

#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "source/center/session/PtzAuxCommandItem.h"
#include "source/center/tools/ptz/windows/PtzAuxOwner.h"

#include <cstdint>
#include <vector>

class CPtzAuxCommandDlg : public CDialog {
public:
    static constexpr UINT IDD = 180;
    static constexpr int IDC_DESCRIPTION = 3174;
    static constexpr int IDC_DESCRIPTION_GROUP = 3175;
    static constexpr int IDC_COMMAND_LABEL = 3176;
    static constexpr int IDC_PARAM1_LABEL = 3177;
    static constexpr int IDC_PARAM2_LABEL = 3178;
    static constexpr int IDC_PARAM1 = 1011;
    static constexpr int IDC_PARAM2 = 1012;
    static constexpr int IDC_COMMAND = 31731;
    static constexpr UINT_PTR kExecuteTimer = 1;
    static constexpr UINT kExecuteRestMs = 500;
    // Where the window stands on the screen.
    static constexpr POINT kScreenPlace{885, 87};

    CPtzAuxCommandDlg(IPtzAuxOwner& owner, CWnd* parent = nullptr);
    BOOL Create(CWnd* parent = nullptr) override;

    // A site's list for camera: kept as copies, the first entry selected. An empty list changes
    // nothing.
    void SetCommandList(int32_t camera, const std::vector<CPtzAuxCommandItem>& items);
    int32_t GetCamera() const { return m_nCamera; }
    const std::vector<CPtzAuxCommandItem>& GetItems() const { return m_items; }

    void OnSelChangeCommand();
    void OnOK() override;     // Execute
    void OnCancel() override; // Exit: hides the window

protected:
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id) override;
    void OnShowWindow(BOOL show, UINT status) override;

private:
    const CPtzAuxCommandItem* Selected() const;
    void PlaceOnScreen();

    IPtzAuxOwner& m_owner;
    CComboBox m_comboCommand;
    CEdit m_editParam;
    int32_t m_nCamera = 0;
    // The combo's entries, by index (the combo's item data is the index).
    std::vector<CPtzAuxCommandItem> m_items;
};
