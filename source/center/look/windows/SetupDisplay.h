// The display and sound page of the local options (template 908): status bars, watermark,
// start with password, saving of live and searched video and their drive, the site-list order,
// the sound for alarms from unknown sites and the live view's display mode. Its OK, which runs on
// every OK of the sheet, writes the option file, lines 2 and 3 of the account file and
// Unknown_soundfile.dat, each replaced whole, and sets the main window's fields.
#pragma once

#include "platform/ui/ComboBoxEx.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/PropertyPage.h"
#include "platform/ui/SliderCtrl.h"
#include "source/center/common/ClientConfig.h"

#include <cstdint>
#include <string>

class CLocalOptionsHost;

class CSetupDisplay : public CPropertyPage {
public:
    static constexpr UINT IDD = 908;
    static constexpr int IDC_SENSOR_BAR = 1020;
    static constexpr int IDC_CONTROL_BAR = 1019;
    static constexpr int IDC_WATERMARK = 1577;
    static constexpr int IDC_START_PASSWORD = 3153;
    static constexpr int IDC_SAVE_CURRENT = 1175;
    static constexpr int IDC_SAVE_SEARCH = 1176;
    static constexpr int IDC_DRIVE = 1195;
    static constexpr int IDC_DIRECTX = 3154;
    static constexpr int IDC_RGB = 3155;
    static constexpr int IDC_ASCENDING = 3149;
    static constexpr int IDC_DESCENDING = 3150;
    static constexpr int IDC_NONE = 3151;
    static constexpr int IDC_PLAY_SOUND = 3165;
    static constexpr int IDC_SOUND_PATH = 3166;
    static constexpr int IDC_BROWSE = 3167;
    static constexpr int IDC_DURATION_TEXT = 3168;
    static constexpr int IDC_DURATION = 5835;
    static constexpr int IDC_INTERVAL = 1184;
    static constexpr UINT IDS_COULD_NOT_OPEN = 65363;
    static constexpr int kMinInterval = 60;

    explicit CSetupDisplay(CLocalOptionsHost& host);

    // Raised by the page's own start and by the edits and clicks that change an option.
    BOOL IsChanged() const { return m_bChanged != 0; }
    const CClientConfig& GetOption() const { return m_option; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* scrollBar) override;

private:
    void FillDrives();
    void OnPlaySound();
    void OnBrowse();
    void Caption(std::string& out) const;

    CLocalOptionsHost& m_host;
    uint8_t m_bChanged = 0;
    CImageList m_images;
    CComboBoxEx m_drives;
    CSliderCtrl m_duration;
    CClientConfig m_option;
    int m_saveCurrentScreen = 0;
    int m_saveDizudeSearch = 0;
    int m_showWatermark = 0;
    int m_sortOrder = 2;
    int m_startWithPassword = 1;
};
