// CDizudeMotionSetup, the site-wide recording values: the capture size and qualities, the frame
// sliders and their coordinators, and the Advanced Setup dialog.
#include "source/center/setup/windows/DizudeMotionSetup.h"

#include "platform/strings/ResString.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/SliderCtrl.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/setup/MotionRules.h"
#include "source/center/setup/windows/AdvancedSetupDlg.h"
#include "source/center/setup/windows/SetupHost.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The strings and their fallback texts run in the same order, and that position is the value the
// quality lists hand on, so the two arrays must be reordered together.
constexpr uint32_t kQualityStrings[5] = {64617, 64618, 64619, 64620, 64621};
constexpr const char* kQualityTexts[5] = {"100%", "90%", "70%", "50%", "30%"};

} // namespace

// Reads a 32-bit number from byte 4 of the site's capabilities. It is copied out with memcpy
// because a byte buffer gives no alignment for an int32_t. Without a session the answer is 0.
int CDizudeMotionSetup::UnitCount() const {
    if (!Site().session)
        return 0;
    uint8_t caps[CServiceManager::kCapabilitiesSize] = {};
    Site().session->GetSiteCapabilities(caps);
    int32_t units = 0;
    std::memcpy(&units, caps + 4, 4);
    return units;
}

// The sizes must stay in the order small, large: ShowSizeAndQuality selects by index 0 or 1, and
// OnSizeChange turns the index into a size number by adding 1. ResetContent also drops the
// selection, so the values have to be shown again after a refill.
void CDizudeMotionSetup::FillCombos() {
    auto* size = static_cast<CComboBox*>(GetDlgItem(IDC_SIZE));
    size->ResetContent();
    if (m_data.capture.bStandard) {
        size->AddString("384x288");
        size->AddString("768x576");
    } else if (m_geometry.unit360) {
        size->AddString("360x240");
        size->AddString("720x480");
    } else {
        size->AddString("320x240");
        size->AddString("640x480");
    }
    for (int id : {IDC_REC_QUALITY, IDC_TRS_QUALITY}) {
        auto* combo = static_cast<CComboBox*>(GetDlgItem(id));
        combo->ResetContent();
        for (int k = 0; k < 5; ++k) {
            const std::string text = LoadResString(kQualityStrings[k]);
            combo->AddString(text.empty() ? kQualityTexts[k] : text.c_str());
        }
    }
}

// An extended site keeps size and qualities per camera, so the lists are selected from the values
// of the cameras in use; any other site has one set in the capture record. The selection is
// remembered so that OnSizeChange can go back to it.
void CDizudeMotionSetup::ShowSizeAndQuality() {
    auto* size = static_cast<CComboBox*>(GetDlgItem(IDC_SIZE));
    auto* rec = static_cast<CComboBox*>(GetDlgItem(IDC_REC_QUALITY));
    auto* trs = static_cast<CComboBox*>(GetDlgItem(IDC_TRS_QUALITY));
    const uint16_t inUse = CamerasInUse();
    if (m_data.IsExtended()) {
        size->SetCurSel(ExtendedSizeSelection(m_data.capture, m_data.adjust, inUse));
        rec->SetCurSel(CommonValue(m_data.adjust.abRecQuality, inUse));
        trs->SetCurSel(CommonValue(m_data.adjust.abTrsQuality, inUse));
    } else {
        // A size of 2 is the second entry; any other value shows the first.
        size->SetCurSel(m_data.capture.bSize == 2 ? 1 : 0);
        rec->SetCurSel(m_data.capture.bRecQuality);
        trs->SetCurSel(m_data.capture.bTrsQuality);
    }
    m_nLastSize = size->GetCurSel();
}

int CDizudeMotionSetup::GetFrameRate(int camera) const {
    auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(IDC_FRAME_FIRST + camera));
    return slider ? slider->GetPos() : 0;
}

// Reads the units afresh, sets up the 16 sliders and then feeds the coordinators. With balance the
// rates are spread anew; without it the schedule's own rates are put back in. The image widths go
// into the coordinators, so a new capture size must be applied before this is called.
void CDizudeMotionSetup::SetupFrameSliders(bool balance) {
    uint8_t caps[CServiceManager::kCapabilitiesSize] = {};
    if (Site().session)
        Site().session->GetSiteCapabilities(caps);
    m_units = ReadCaptureUnits(caps, sizeof caps);
    // This is both the top of the slider range and the limit given to the coordinators.
    const int frameMax = m_data.capture.bStandard ? 25 : 30;
    const uint16_t inUse = CamerasInUse();
    // A site whose rates are not set by hand (budget 1) shows no frame sliders and no Default;
    // otherwise a camera's slider works when the camera is in use and the user may see it.
    const int byHand = m_units.budget == 1 ? SW_HIDE : SW_SHOW;
    GetDlgItem(IDC_FRAME_DEFAULT)->ShowWindow(byHand);
    GetDlgItem(IDC_FRAME_DEFAULT)->EnableWindow(m_units.budget != 1);
    for (int n = 0; n < 16; ++n) {
        auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(IDC_FRAME_FIRST + n));
        slider->SetRange(1, frameMax);
        // Without a setup host there is no user restriction to ask about, and being in use is
        // enough.
        const bool works = CameraInUse(inUse, n) && (!g_pSetupHost || g_pSetupHost->IsCameraAllowed(n));
        slider->EnableWindow(works);
        GetDlgItem(IDC_FRAME_VALUE_FIRST + n)->EnableWindow(works);
        slider->ShowWindow(byHand);
        GetDlgItem(IDC_FRAME_VALUE_FIRST + n)->ShowWindow(byHand);
    }
    if (CreateCoordinators(m_coords, m_units)) {
        SetupCoordinators(m_coords, m_units, inUse, frameMax, m_data.adjust.anImageSizeX);
        if (balance)
            BalanceCoordinators(m_coords);
        // Balancing does not look at the tracked cameras, so each rate is capped afterwards and
        // handed in again. A wish taken from the balance is at least 1, the lowest position of a
        // slider.
        const uint16_t tracked = m_data.GetTrackedMask();
        for (int n = 0; n < 16; ++n)
            if (CameraInUse(inUse, n)) {
                const int wish =
                    balance ? std::max(CoordinatedRate(m_coords, n), 1) : m_data.wtime.anFrameRate[n];
                CoordinateCamera(m_coords, n, CapTracked(wish, tracked, n));
            }
    }
    ShowFrameRates();
}

// Each slider of a camera in use shows its rate (what the units give, when they coordinate);
// the others sit at 1 with 0 shown.
void CDizudeMotionSetup::ShowFrameRates() {
    const uint16_t inUse = CamerasInUse();
    for (int n = 0; n < 16; ++n) {
        auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(IDC_FRAME_FIRST + n));
        int rate = 0;
        if (CameraInUse(inUse, n))
            rate = m_coords.empty() ? CapTracked(m_data.wtime.anFrameRate[n], m_data.GetTrackedMask(), n)
                                    : std::max(CoordinatedRate(m_coords, n), 0);
        // The range starts at 1, so a rate of 0 puts the slider at 1 while the text beside it
        // still says 0.
        slider->SetPos(std::max(rate, 1));
        SetDlgItemText(IDC_FRAME_VALUE_FIRST + n, std::to_string(rate));
    }
}

// Without coordinators the capped wish goes straight into the schedule. With them it goes to the
// coordinators, and the schedule learns the result only in ReadFrameRates. All sliders are shown
// again, so the one just moved jumps to the rate it really got.
void CDizudeMotionSetup::OnFrameSlider(int camera) {
    const int wish = CapTracked(GetFrameRate(camera), m_data.GetTrackedMask(), camera);
    if (m_coords.empty())
        m_data.wtime.anFrameRate[camera] = wish;
    else
        CoordinateCamera(m_coords, camera, wish);
    ShowFrameRates();
}

// There is nothing to balance when no coordinators were created.
void CDizudeMotionSetup::OnFrameDefault() {
    if (m_coords.empty())
        return;
    BalanceCoordinators(m_coords);
    ShowFrameRates();
}

// The schedule's frame rates take the sliders of the cameras in use; the others keep theirs.
void CDizudeMotionSetup::ReadFrameRates() {
    const uint16_t inUse = CamerasInUse();
    for (int n = 0; n < 16; ++n)
        if (CameraInUse(inUse, n))
            m_data.wtime.anFrameRate[n] = GetFrameRate(n);
}

// The question comes before anything is written, so any answer but Yes only has to put the list
// back to m_nLastSize. The first entry, index 0, asks for size 1 and the second for size 2.
void CDizudeMotionSetup::OnSizeChange() {
    auto* size = static_cast<CComboBox*>(GetDlgItem(IDC_SIZE));
    const int s = size->GetCurSel();
    if (s < 0)
        return;
    const SIZE wanted = CaptureSizeFor(s + 1, m_geometry.unit360);
    if (AsksFrameRateQuestion(wanted.cx, m_data.capture.nWidth, UnitCount()) &&
        ShowMessage(IDS_MOTION_RATE_QUESTION, MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) != IDYES) {
        size->SetCurSel(m_nLastSize);
        return;
    }
    // The new sizes have to be in the records before the sliders are set up, because the
    // coordinators are built from the image widths there. The rates are balanced anew, as the old
    // ones were set for the former size.
    ApplyCaptureSizeSelection(m_data.capture, m_data.adjust, s, CamerasInUse(), m_geometry.unit360);
    m_nLastSize = s;
    if (m_data.IsExtended())
        SetupFrameSliders(true);
    Invalidate();
}

// The true passed on selects the recording quality; OnTrsQuality passes false for the other list.
// An empty selection changes nothing.
void CDizudeMotionSetup::OnRecQuality() {
    const int s = static_cast<CComboBox*>(GetDlgItem(IDC_REC_QUALITY))->GetCurSel();
    if (s >= 0)
        ApplyQualitySelection(m_data.capture, m_data.adjust, true, s, CamerasInUse());
}

void CDizudeMotionSetup::OnTrsQuality() {
    const int s = static_cast<CComboBox*>(GetDlgItem(IDC_TRS_QUALITY))->GetCurSel();
    if (s >= 0)
        ApplyQualitySelection(m_data.capture, m_data.adjust, false, s, CamerasInUse());
}

// Available on extended sites only. The sliders are read into the schedule first, so that the
// dialog starts from the rates now on the page; that step stays even when the dialog is cancelled.
void CDizudeMotionSetup::OnAdvanced() {
    if (!m_data.IsExtended())
        return;
    uint8_t caps[CServiceManager::kCapabilitiesSize] = {};
    if (Site().session)
        Site().session->GetSiteCapabilities(caps);
    // The dialog works on copies; only OK hands them back.
    ReadFrameRates();
    tagWTIME_SETUP schedule = m_data.wtime;
    tagCAPTURE_SETUP capture = m_data.capture;
    tagADJUST_EXT adjust = m_data.adjust;
    CAdvancedSetupDlg dialog(this);
    // The dialog is given the addresses of these locals, which therefore have to live until
    // DoModal returns.
    dialog.Init(&schedule, &capture, &adjust);
    dialog.SetSite(CamerasInUse(), ReadCaptureUnits(caps, sizeof caps), m_geometry.unit360);
    dialog.SetTrackedMask(m_data.GetTrackedMask());
    if (dialog.DoModal() != IDOK)
        return;
    m_data.wtime = schedule;
    m_data.capture = capture;
    m_data.adjust = adjust;
    ShowSizeAndQuality();
    // Without balancing, so the rates chosen in the dialog are kept.
    SetupFrameSliders(false);
}
