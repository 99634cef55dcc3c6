// CHeightSetup: the Virtual Ruler page. For each camera of the site the operator draws one ruler
// over a still picture, gives it a scale (start, end, step between ticks, a unit), a colour and a
// switch that has the site draw it over live video. The sixteen rulers are the site's ruler.dat,
// fetched once when the page opens, written locally whenever a ruler is applied, uploaded on Setup.
#pragma once

#include "source/center/analytics/RulerData.h"
#include "source/center/common/windows/SkinButton.h"
#include "source/center/setup/StillPreview.h"
#include "source/center/setup/windows/RulerLineTracker.h"
#include "source/center/setup/windows/SetupPage.h"

#include <memory>
#include <string>

class CHeightSetup : public CSetupPage {
public:
    enum { IDD = 5844 };
    enum : int {
        IDC_CAMERA_FIRST = 1052, // cameras 1..16: 1052..1067
        IDC_SETUP = 1003,
        IDC_CURRENT_SCREEN = 1012,
        IDC_CLEAR = 1632,
        IDC_DRAW_LIVE = 5391,
        IDC_BLACK = 5364,
        IDC_WHITE = 5369,
        IDC_FEET = 4411,
        IDC_INCH = 5385,
        IDC_METER = 6227,
        IDC_CENTIMETER = 5527,
        IDC_MILLIMETER = 5530,
        IDC_START = 5568,
        IDC_END = 5581,
        IDC_DIVISION = 5590,
        IDC_DEGREE_GROUP = 5380,
        IDC_CAMERA_GROUP = 5388,
        IDC_SETUP_OWNERDRAW = 5850,
    };
    static constexpr const char* kRulerFile = "ruler.dat";

    explicit CHeightSetup(const SiteHandle& site);
    ~CHeightSetup() override;

    // Applies the current camera's ruler, then shows camera (index 0..15, in use) and takes its
    // still picture.
    void SelectCamera(int camera);
    // Moves a ruler between the page and the record of camera (index): apply stores the page's
    // values (and writes the local file), show puts the record on the page.
    void ExchangeRuler(int camera, bool apply);

    int GetCamera() const { return m_nCamera; }
    const CRulerData& GetRulers() const { return m_rulers; }
    const CRulerLineTracker& GetTool() const { return *m_pTool; }
    CSize GetBox() const { return m_box; }
    // Where the page shows its still picture, beside its controls: 320 x 240 (340 wide on the
    // 360 unit).
    CSize PictureArea() const;
    // The local ruler.dat is one this page fetched or wrote, so Setup may upload it.
    bool IsFileOwned() const { return m_bFileOwned; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnPaint() override;
    void OnTimer(UINT_PTR id) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;

private:
    void FetchRulerFile();
    void SetControlTexts();
    void ShowCameraButtons();
    void LatchCamera(int camera);
    void SetPictureGeometry();
    void TakeStill(int camera);
    void ClampRuler(CPoint origin, CSize size);
    void InvalidateBox(int grow);
    // Setup: the page's Send, which uploads the rulers.
    void OnSend() override;
    void OnClear();
    void OnCurrentScreen();
    void OnNumberChange(int id);
    void ReadMembers();
    void ShowMembers();
    // The unit radio checked (0..4), -1 for none.
    int CheckedUnit();
    // Notes what the page now shows of the ruler (m_shown).
    void ShowRecorded();
    bool IsCameraInUse(int camera) const;
    bool IsUnit360() const;
    void SaveRulers();

    CRulerData m_rulers;
    std::unique_ptr<CRulerLineTracker> m_pTool;
    CStillPreview m_preview;
    CSkinButton m_btnCamera[16];
    CPoint m_ptOrigin{10, 10};
    CSize m_box{0, 0};
    bool m_bGrab = false;
    bool m_bDrawing = false;
    CPoint m_ptDown;
    int m_nCamera = -1;
    std::string m_strStart, m_strEnd, m_strDivision;
    int m_nDrawLive = 0;
    // What showing the ruler put on the page: applying takes back only what changed since, so a
    // value no control can show (a colour of 2, a unit of 7) and the exact numbers stay.
    struct Shown {
        int colour = -1, unit = -1, drawLive = -1;
        std::string start, end;
        CPoint first, second;
    } m_shown;
    std::string m_strFilePath; // site folder + ruler.dat; empty until the page fetches
    bool m_bFileOwned = false;
    bool m_bValidating = false;
};
