// CDizudeCurrentScreen: the current-screen page. It edits the station's csCap.dat: the quality of
// the current-screen pictures and, per camera in use on the site, whether its picture is mono.
// The sheet builds and deletes it but never shows it as a tab.
#pragma once

#include "platform/ui/PropertyPage.h"
#include "source/center/session/SiteUse.h"
#include "source/center/setup/CurrentScreenCap.h"

class CDizudeCurrentScreen : public CPropertyPage {
public:
    enum { IDD = 131 };
    enum : int {
        IDC_CAMERA = 1004,
        IDC_NEXT = 1005,
        IDC_PREV = 1006,
        IDC_MONO = 1010,
        IDC_QUALITY = 2049,
        IDC_DEFAULT = 3,
    };

    explicit CDizudeCurrentScreen(const SiteHandle& site);
    ~CDizudeCurrentScreen() override;

    int GetCamera() const { return m_nCamera; }
    const CURRENT_SCREEN_CAP& GetCap() const { return m_cap; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void LoadSettings();
    bool LoadCameraList();
    void SetDefaults();
    void OnCameraChange();
    void OnNextCamera();
    void OnPrevCamera();
    void MoveCamera(int step);
    void OnQualityChange();
    void OnDefault();
    void ShowQuality();

    CSiteUse m_site;
    CURRENT_SCREEN_CAP m_cap{kCurrentScreenInitialQuality, 0, 0};
    int m_nCamera = 0;
};
