// CAlarmSetupDlg, the alarm monitor's settings ("Emergency Setup"): start with the session, Exit
// only hides, always on top, and the number of alarms kept (1 to 1024). OK refuses a log size out
// of range and keeps the dialog open; else it copies the three choices into the main window's record
// (whose log size stays the one the listener runs with) and writes the settings file whole.
#pragma once

#include "platform/ui/Dialog.h"
#include "programs/alarmmonitor/AlarmSetup.h"

#include <filesystem>

class CAlarmSetupDlg : public CDialog {
public:
    static constexpr UINT IDD = 136;
    static constexpr int IDC_AUTO_RUN = 1002;
    static constexpr int IDC_EXIT_HIDES = 1003;
    static constexpr int IDC_LOG_SIZE = 1004;
    static constexpr int IDC_LOG_SIZE_LABEL = 1005;
    static constexpr int IDC_ALWAYS_TOP = 1006;
    static constexpr int IDC_LOG_SIZE_LIMIT = 1007;

    CAlarmSetupDlg(sirenta::tagEmergencySetup* setup, std::filesystem::path settingsFile,
                   CWnd* parent = nullptr);

    // Set by OK when the log size differs from the record's: it applies from the next start.
    bool LogSizeChanged() const { return m_logSizeChanged != 0; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    sirenta::tagEmergencySetup* m_pSetup;
    std::filesystem::path m_settingsFile;
    int m_logSizeChanged = 0;
};
