// The new-group dialog (template 151): asks for the name of a new group of the address book,
// refusing a blank name and the name of a group the list already has.
#pragma once

#include "platform/ui/Dialog.h"
#include "source/center/connect/windows/NewSiteDlg.h"

#include <string>

class CNewGroupDlg : public CDialog {
public:
    enum { IDD = 151 };
    static constexpr int IDC_GROUP_NAME = 1011;
    static constexpr int IDC_PROMPT = 1261;
    // The width of an entry's name field, less its terminator.
    static constexpr int kNameChars = 49;

    explicit CNewGroupDlg(CWnd* parent = nullptr);

    void SetSiteList(const CSiteItemList* entries) { m_pEntries = entries; }
    // The name as typed.
    std::string GetGroupName() const { return m_strName; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    const CSiteItemList* m_pEntries = nullptr;
    std::string m_strName;
};
