// CDizudeDivideSetup: the Screen Division page. It chooses the cameras of each of the site's six
// screen divisions and the large cells of the 6, 10 and 13 divisions (DCSetup.Dat). The record is
// fetched again at every activation; Send uploads it whole, but only a record that the last
// activation fetched, so a failed fetch never sends zeros over the site's divisions and the
// rotate time the Motion page owns.
#pragma once

#include "source/center/setup/SetupRecords.h"
#include "source/center/setup/windows/SetupPage.h"

class CDizudeDivideSetup : public CSetupPage {
public:
    enum { IDD = 1020 };
    enum : int {
        IDC_DIV4 = 1014,
        IDC_DIV6 = 1008,
        IDC_DIV9 = 1015,
        IDC_DIV10 = 1009,
        IDC_DIV13 = 1010,
        IDC_DIV16 = 1011,
        IDC_CAMERA_FIRST = 2008, // cameras 1..16: 2008..2023
        IDC_LARGE = 1140,
        IDC_LARGE2 = 1141,
        IDC_DEFAULT = 1506,
    };
    explicit CDizudeDivideSetup(const SiteHandle& site);
    ~CDizudeDivideSetup() override;

    BOOL OnSetActive() override;
    int GetDivision() const { return m_nDivision; }
    const tagDC_SETUP& GetRecord() const { return m_record; }
    bool IsRecordFetched() const { return m_bFetched; }
    bool IsCameraLatched(int camera) const;

protected:
    BOOL OnInitDialog() override;
    void OnSend() override;

private:
    void SetControlTexts();
    void PlaceButtons();
    void OnDivision(int cells);
    void SetDivision(int cells);
    void ShowLargeCells(bool first, bool second);
    void ShowLatchState(uint16_t latched, uint16_t shown, uint16_t enabled);
    void LatchCameras(uint16_t mask, int cells);
    void UpdateCameraMask();
    void OnCameraButton(UINT id);
    void OnLargeCellCloseUp();
    void OnSecondLargeCellCloseUp();
    void OnDefault();
    int GetLatchedDivision() const;
    uint16_t* CurrentMask();
    void FillLargeCellLists();

    CSkinButton m_btnDivision[6];
    CSkinButton m_btnCamera[16];
    int m_nDivision = 4;
    tagDC_SETUP m_record{};
    bool m_bFetched = false;
};
