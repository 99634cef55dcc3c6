// CAstraPreset: the PTZ keypad. Its keys and preset buttons send the site PTZ commands for the
// current camera; one movement runs at a time and is stopped when the page is left, changes camera
// or goes. What the keypad shows follows the camera's capabilities in `PtzSpec.dat` and the
// user's PTZ right.
#include "source/center/setup/windows/AstraPreset.h"

#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

namespace {

using A = CAstraPreset;

struct KeypadPlace {
    int id;
    int x, y, cx, cy;
    A::PtzCap cap;
};
constexpr KeypadPlace kKeypadPlaces[] = {
    {A::IDC_UP, 661, 121, 22, 22, A::kPanTilt},           {A::IDC_DOWN, 661, 171, 22, 22, A::kPanTilt},
    {A::IDC_LEFT, 634, 146, 22, 22, A::kPanTilt},         {A::IDC_RIGHT, 687, 146, 22, 22, A::kPanTilt},
    {A::IDC_ZOOM_IN, 542, 131, 44, 23, A::kZoom},         {A::IDC_ZOOM_OUT, 496, 126, 44, 23, A::kZoom},
    {A::IDC_FOCUS_IN, 542, 171, 44, 23, A::kFocus},       {A::IDC_FOCUS_OUT, 496, 166, 44, 23, A::kFocus},
    {A::IDC_PRESET_SETUP, 568, 208, 94, 26, A::kPresets},
};

} // namespace

bool CAstraPreset::QueryPtzCap(int camera, int which) {
    if (!HasCamera() || camera < 1 || camera > kCameras || !Site().store)
        return false;
    const uint8_t hw = Site().store->m_abHwSetup[camera - 1];
    if ((hw & 0xF0) == 0 || (hw & 0x0F) == 0)
        return false;
    const std::string folder = SiteFolder();
    LoadCameraPtzSpec(*Site().store, folder, camera - 1, m_ptzTable);
    const CPtzPanelState* panel = m_ptzTable.GetPanelState(camera - 1);
    if (!panel)
        return false;
    int32_t count = 0;
    switch (which) {
    case kPanTilt:
        return panel->HasPanTilt() != 0;
    case kZoom:
        return panel->HasZoom() != 0;
    case kFocus:
        return panel->HasFocus() != 0;
    default:
        return panel->HasPresets(count) != 0;
    }
}

void CAstraPreset::UpdatePtzCaps() {
    for (int k = 0; k < 4; ++k)
        m_anCaps[k] = QueryPtzCap(m_nCamera, k) ? 1 : 0;
}

void CAstraPreset::PlaceKeypad(bool right) {
    UpdatePtzCaps();
    for (const KeypadPlace& place : kKeypadPlaces) {
        CWnd* button = GetDlgItem(place.id);
        if (!button)
            continue;
        button->MoveWindow(place.x, place.y, place.cx, place.cy);
        button->ShowWindow(right && m_anCaps[place.cap] ? SW_SHOW : SW_HIDE);
    }
    for (int n = 0; n < 10; ++n) {
        m_btnPreset[n].MoveWindow(479 + 26 * n, 237, 22, 22);
        m_btnPreset[n].ShowWindow(right && m_anCaps[kPresets] ? SW_SHOW : SW_HIDE);
    }
    const CRect panel(447, 60, 775, 229);
    InvalidateRect(&panel);
}

void CAstraPreset::SendPtz(int code, int value) {
    if (HasCamera())
        SendInOrder(code, value, m_nCamera);
}

void CAstraPreset::SendInOrder(int code, int value, int camera) {
    CServiceManager* session = Site().session;
    if (!session)
        return;
    // The page waits for each command pumping, so a stop can be asked for while a start is still
    // on its way (the sheet closed meanwhile): each command is written only after the one asked
    // for before it, and the site never gets a stop before its start.
    auto done = std::make_shared<plat::Event>(true, false);
    const std::shared_ptr<plat::Event> before = std::exchange(m_lastPtzSend, done);
    CallPumping([&] {
        if (before)
            before->Wait(plat::kInfinite);
        session->SendPtzCommand(static_cast<uint16_t>(value), static_cast<uint32_t>(code),
                                static_cast<uint16_t>(camera));
        done->Set();
    });
}

void CAstraPreset::OnKeypad(int id) {
    const int index =
        static_cast<int>(std::find(std::begin(kKeypadIds), std::end(kKeypadIds), id) - kKeypadIds);
    if (index >= 8 || !HasCamera())
        return;
    if (const auto sent = m_hold.OnButton(index, m_btnKeypad[index].IsLatched(), m_nCamera))
        SendInOrder(sent->code, 0, sent->camera);
}

void CAstraPreset::StopMoving() {
    // The keys let go first: a held key's repeat that fell due while the stop is on its way would
    // start the camera again behind the stop.
    for (CSkinButton& button : m_btnKeypad)
        button.ResetPress();
    for (const CPtzMotionHold::Send& stop : m_hold.ReleaseAll())
        SendInOrder(stop.code, 0, stop.camera);
}

void CAstraPreset::OnPresetButton(int n) {
    SendPtz(m_btnPresetSetup.IsLatched() ? kPresetStore : kPresetGoto, n);
}
