// The "Network Port Setting" dialog: the nine ports of the station's port table in edits 2125 +
// index, OK enabled only while a text differs from what the dialog opened with. A valid OK writes
// all nine as plain decimal texts and tells the operator that the programs take them when they
// next start; nothing is restarted from here.
#pragma once

#include "platform/base/PortTable.h"
#include "platform/ui/Dialog.h"

#include <array>
#include <string>

class CNetworkPortDlg : public CDialog {
public:
    static constexpr UINT IDD = 292;
    static constexpr int IDC_PORT_FIRST = 2125; // edit of index i: 2125 + i
    static constexpr UINT IDS_CAPTION = 65074;
    static constexpr UINT IDS_CANCEL = 64772;
    static constexpr UINT IDS_RESTART_NOTICE = 65031;
    static constexpr UINT IDS_BAD_PORTS = 65032;

    explicit CNetworkPortDlg(CWnd* parent = nullptr);

    // The label id of the value of an index (1814-1819, 1821, 1822, 1823).
    static int LabelIdOf(int index);
    // Checks the nine texts as ports: each a number 1-65535 and no two naming the same number.
    // On success out holds them as plain decimal texts.
    static bool CheckPorts(const std::array<std::string, plat::kPortCount>& texts,
                           std::array<std::string, plat::kPortCount>& out);

    const std::array<std::string, plat::kPortCount>& GetLoadedTexts() const { return m_loaded; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    void OnPortChanged();
    std::string Caption() const;

    std::array<std::string, plat::kPortCount> m_loaded;
    std::array<std::string, plat::kPortCount> m_edits;
    bool m_valid = false;
    bool m_initialised = false;
};
