// CDizudeTerminal: the Terminal page of a site reached over a dial-up line. It offers a command
// line and an output area; the terminal is not installed in this client, so every command ends in
// a notice and nothing is sent to the site. Text that the modem link hands it (message 0x234A)
// is appended to the output area.
#pragma once

#include "platform/ui/PropertyPage.h"
#include "source/center/look/windows/HistoryComboBox.h"

#include <functional>
#include <string>

class CDizudeTerminal : public CPropertyPage {
public:
    enum { IDD = 905 };
    enum : int {
        IDC_COMMAND = 1037,
        IDC_OUTPUT = 1036,
    };
    static constexpr UINT WM_TERMINAL_TEXT = 0x234A;
    // The most of the link's text taken at one message.
    static constexpr size_t kReceivedTextMax = 1024;
    // The notice every command ends in.
    static constexpr const char* kNotInstalled = "Terminal is not installed on LAN version !!!";

    CDizudeTerminal();
    ~CDizudeTerminal() override;

    // Where OnTerminalText takes the link's received text from; none is set by the client, so the
    // output area stays empty.
    void SetReceivedTextSource(std::function<std::string()> source) { m_source = std::move(source); }
    const std::string& GetCommandText() const { return m_strCommand; }
    CHistoryComboBox& GetCommandList() { return m_cmbCommand; }

protected:
    BOOL OnInitDialog() override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;

private:
    LRESULT OnTerminalText(WPARAM, LPARAM);
    void ShowNotice();

    std::string m_strCommand;
    CHistoryComboBox m_cmbCommand;
    std::function<std::string()> m_source;
};
