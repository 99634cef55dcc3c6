/*
 * Runs the setup page on which a ruler is drawn over a camera's still picture and given a colour,
 * unit, end values and division. ExchangeRuler is the hub: it shows one camera's record in the
 * controls and the line tracker, or takes them back into the record and saves the file. The mouse
 * handlers change only the tracker, so a drawn line reaches the record at the next apply, which a
 * camera change, the live mode check, Clear or Send brings about. The m_shown snapshot tells an
 * apply which values differ from those last shown. Send uploads the ruler file once the page has
 * fetched or written it.
 */
#include "source/center/setup/windows/HeightSetup.h"
#include "source/center/setup/SetupVersion.h"

#include "platform/strings/ResString.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/PaintDC.h"
#include "source/center/analytics/RulerText.h"
#include "source/center/common/AppUtil.h"
#include "source/center/look/LayoutTable.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/setup/windows/SetupHost.h"
#include "source/center/setup/windows/StillPreviewPaint.h"

#include <algorithm>
#include <cstdio>

namespace {

// The template's controls that only this file names.
constexpr int IDC_START_LABEL = 1822;
constexpr int IDC_END_LABEL = 1823;
constexpr int IDC_DIVISION_LABEL = 1824;
constexpr int IDC_COLOUR_GROUP = 1825;
constexpr int IDC_UNIT_GROUP = 1826;

using H = CHeightSetup;

constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kRadio = WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON;
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
// The sites that fetch and keep ruler.dat.

// The camera buttons lie right of the picture, eight to a row.
constexpr ui::ButtonGrid kCameraGrid{
    .x = 240, .y = 10, .cx = 16, .cy = 16, .perLine = 8, .stepX = 18, .lineY = 18};
// The identifiers must run on without a gap from IDC_CAMERA_FIRST, because the constructor and
// OnInitDialog work out a camera from its distance to the first one. Eight to a line with steps of
// 18 puts camera 9 at 240, 28.
constexpr auto kCameraRows = ui::CameraButtons(H::IDC_CAMERA_FIRST, kCameraGrid, kButton);

// WS_GROUP on Black and on feet starts two separate radio groups, so choosing a unit does not
// clear the colour. Keep the colour radios and the unit radios in this order when adding rows,
// since a group runs on until the next control with WS_GROUP.
constexpr ui::DlgItem kRowsAfterCameras[] = {
    {ui::Ctl::Button, H::IDC_CAMERA_GROUP, 235, 50, 150, 30, "Camera", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Button, H::IDC_DRAW_LIVE, 242, 62, 130, 12, "Draw Ruler in Live Mode",
     WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
    {ui::Ctl::Button, IDC_COLOUR_GROUP, 235, 85, 70, 40, "Color", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Button, H::IDC_BLACK, 242, 97, 55, 10, "Black", kRadio | WS_GROUP},
    {ui::Ctl::Button, H::IDC_WHITE, 242, 110, 55, 10, "White", kRadio},
    {ui::Ctl::Button, IDC_UNIT_GROUP, 310, 85, 100, 75, "Unit", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Button, H::IDC_FEET, 317, 97, 85, 10, "' (feet)", kRadio | WS_GROUP},
    {ui::Ctl::Button, H::IDC_INCH, 317, 109, 85, 10, "\" (inch)", kRadio},
    {ui::Ctl::Button, H::IDC_METER, 317, 121, 85, 10, "m (meter)", kRadio},
    {ui::Ctl::Button, H::IDC_CENTIMETER, 317, 133, 85, 10, "cm (centimeter)", kRadio},
    {ui::Ctl::Button, H::IDC_MILLIMETER, 317, 145, 85, 10, "mm (millimeter)", kRadio},
    {ui::Ctl::Button, H::IDC_DEGREE_GROUP, 235, 165, 175, 60, "Degree", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Static, IDC_START_LABEL, 242, 178, 50, 10, "Start Point:", WS_VISIBLE},
    {ui::Ctl::Edit, H::IDC_START, 300, 176, 60, 12, "", kEdit},
    {ui::Ctl::Static, IDC_END_LABEL, 242, 192, 50, 10, "End Point:", WS_VISIBLE},
    {ui::Ctl::Edit, H::IDC_END, 300, 190, 60, 12, "", kEdit},
    {ui::Ctl::Static, IDC_DIVISION_LABEL, 242, 206, 50, 10, "Division:", WS_VISIBLE},
    {ui::Ctl::Edit, H::IDC_DIVISION, 300, 204, 60, 12, "", kEdit},
    {ui::Ctl::Button, H::IDC_CURRENT_SCREEN, 10, 170, 70, 14, "Current Screen", kButton},
    {ui::Ctl::Button, H::IDC_CLEAR, 85, 170, 60, 14, "Clear", kButton},
    {ui::Ctl::Button, H::IDC_SETUP_OWNERDRAW, 150, 170, 10, 10, "Setup", BS_OWNERDRAW},
    {ui::Ctl::Static, IDC_SETUP_SEPARATOR, 5, 360, 450, 2, "", WS_VISIBLE | SS_ETCHEDHORZ},
    {ui::Ctl::Button, H::IDC_SETUP, 300, 370, 60, 20, "Setup", kButton},
    {ui::Ctl::Button, IDC_SETUP_CLOSE, 370, 370, 60, 20, "Close", kButton},
};
constexpr auto kItems = ui::JoinRows(kCameraRows, kRowsAfterCameras);
constexpr ui::DlgTemplate kTemplate{
    H::IDD, 0, 0, kSetupPageCx, kSetupPageCy, "Virtual Ruler", WS_CHILD | DS_CONTROL, nullptr, 0, kItems};

// Texts that replace the English ones of the template. The inch radio is not in this table because
// SetControlTexts puts a quote mark in front of its text.
constexpr ui::Caption kCaptions[] = {
    {H::IDC_CURRENT_SCREEN, 64155}, // "Current Screen"
    {H::IDC_CLEAR, 65266},          // "Clear"
    {H::IDC_DRAW_LIVE, 65312},      // "Draw Ruler in Live Mode"
    {IDC_COLOUR_GROUP, 65267},      // "Color"
    {H::IDC_BLACK, 65265},          // "Black"
    {H::IDC_WHITE, 65264},          // "White"
    {IDC_UNIT_GROUP, 65144},        // "Unit"
    {H::IDC_FEET, 65145},           // "' (feet)"
    {H::IDC_METER, 65147},          // "m (meter)"
    {H::IDC_CENTIMETER, 65148},     // "cm (centimeter)"
    {H::IDC_MILLIMETER, 65149},     // "mm (millimeter)"
    {IDC_START_LABEL, 65141},       // "Start Point:"
    {IDC_END_LABEL, 65142},         // "End Point:"
    {IDC_DIVISION_LABEL, 65143},    // "Division:"
    {H::IDC_DEGREE_GROUP, 65140},   // "Degree"
};
constexpr uint32_t IDS_INCH = 65146;
constexpr uint32_t IDS_CAMERA = 64190;

// The unit radios in the order of the record's unit value.
constexpr int kUnitIds[5] = {H::IDC_FEET, H::IDC_INCH, H::IDC_METER, H::IDC_CENTIMETER, H::IDC_MILLIMETER};

// Where a ruler's stored points may lie: the first x up to 330 (360 on the 360 unit), the second y
// up to 250; applied points are cut to x 329 (369) and y 249.
constexpr int kShowRight = 330;
constexpr int kShowRight360 = 360;
constexpr int kShowBottom = 250;
constexpr int kApplyRight = 329;
constexpr int kApplyRight360 = 369;
constexpr int kApplyBottom = 249;
// Serves both as the tracker's minimum size and as the size of the line with which OnMouseMove
// starts a new ruler.
constexpr int kRulerMinSize = 8;

} // namespace

// Live mode has no handler of its own: a click applies the whole page to the current camera, so it
// also saves any other pending edit. The number boxes share one handler, and each lambda keeps its
// own copy of the identifier.
CHeightSetup::CHeightSetup(const SiteHandle& site)
    : CSetupPage(kTemplate, site), m_pTool(std::make_unique<CRulerLineTracker>()) {
    m_pTool->SetMinSize(kRulerMinSize, kRulerMinSize);
    MapCommandRange(IDC_CAMERA_FIRST, IDC_CAMERA_FIRST + 15,
                    [this](UINT id) { SelectCamera(static_cast<int>(id) - IDC_CAMERA_FIRST); });
    MapCommand(IDC_SETUP, &CHeightSetup::OnSend);
    MapCommand(IDC_CURRENT_SCREEN, &CHeightSetup::OnCurrentScreen);
    MapCommand(IDC_CLEAR, &CHeightSetup::OnClear);
    MapCommand(IDC_DRAW_LIVE, [this] { ExchangeRuler(m_nCamera, true); });
    for (int id : {IDC_START, IDC_END, IDC_DIVISION})
        MapControl(EN_CHANGE, id, [this, id] { OnNumberChange(id); });
}

CHeightSetup::~CHeightSetup() = default;

// Decides the picture geometry throughout the page: 340 units wide on the 360 unit, otherwise 320,
// with a height of 240 for both.
bool CHeightSetup::IsUnit360() const {
    return SessionCaptureUnitCode(Site().session) == kUnit360;
}

// False for an index outside 0 to 15 and for a site without a store, so SelectCamera and
// ExchangeRuler can be called with a negative camera and simply do nothing.
bool CHeightSetup::IsCameraInUse(int camera) const {
    return camera >= 0 && camera < 16 && Site().store && Site().store->m_abHwSetup[camera] != 0;
}

BOOL CHeightSetup::OnInitDialog() {
    CSetupPage::OnInitDialog();
    m_btnSend.SubclassDlgItem(IDC_SETUP, this);
    OpenBusy(63010);
    FetchRulerFile();
    SetControlTexts();
    // Without a layout table the buttons still work and latch, they just get no skin from it.
    const CLayoutTable* layout = g_pLayoutTable;
    for (int n = 0; n < 16; ++n) {
        CSkinButton& button = m_btnCamera[n];
        button.SubclassDlgItem(IDC_CAMERA_FIRST + n, this);
        button.SetKind(SKIN_BUTTON_LATCH, 100);
        if (layout)
            SkinFromLayout(button, layout->m_aCameraButton[n], false);
        // The low half of the hardware byte marks a camera in use.
        const bool inUse = Site().store && (Site().store->m_abHwSetup[n] & 0x0F) != 0;
        button.ShowWindow(inUse ? SW_SHOW : SW_HIDE);
        // Permission is separate from use: a camera in use that the user may not set up stays
        // visible but disabled. With no setup host every button is disabled.
        button.EnableWindow(g_pSetupHost && g_pSetupHost->IsCameraAllowed(n) ? TRUE : FALSE);
    }
    // The same widths as PictureArea returns, so the two must change together.
    m_pTool->SetPictureRight(IsUnit360() ? 340 : 320);
    CloseBusy();
    PlaceButtonRow();
    return TRUE;
}

// Leaves m_strFilePath empty when there is no connected session or the site is too old for rulers.
// SaveRulers then writes nothing, so m_bFileOwned stays false and Send uploads nothing, while the
// controls still edit the records in memory.
void CHeightSetup::FetchRulerFile() {
    CServiceManager* session = Site().session;
    if (!session || !session->IsConnected() ||
        !IsSiteVersionAtLeast(session->GetSiteVersion(), kVersionAnalytics))
        return;
    // Set before the fetch, so SaveRulers has a place to write to even when the fetch fails.
    m_strFilePath = SiteFile(kRulerFile);
    if (FetchFile(kRulerFile)) {
        // A file that cannot be read is replaced by reset records, written here: ours either way.
        m_rulers.Load(LocalFilePath(m_strFilePath));
        m_bFileOwned = true;
    }
}

void CHeightSetup::SetControlTexts() {
    ui::ApplyCaptions(*this, kCaptions, ui::MissingText::KeepTemplate);
    const std::string inch = LoadResString(IDS_INCH);
    if (!inch.empty())
        SetDlgItemText(IDC_INCH, "\"" + inch);
}

// Repeated at each activation, because the cameras in use and the user's permissions are read anew
// from the store and the host.
void CHeightSetup::ShowCameraButtons() {
    for (int n = 0; n < 16; ++n) {
        m_btnCamera[n].ShowWindow(IsCameraInUse(n) ? SW_SHOW : SW_HIDE);
        m_btnCamera[n].EnableWindow(g_pSetupHost && g_pSetupHost->IsCameraAllowed(n) ? TRUE : FALSE);
    }
}

void CHeightSetup::LatchCamera(int camera) {
    for (int n = 0; n < 16; ++n)
        m_btnCamera[n].SetLatched(n == camera);
}

// Opens the page on the lowest camera that is both in use and allowed. If there is none, the
// current camera and the controls stay as they were.
BOOL CHeightSetup::OnSetActive() {
    ShowCameraButtons();
    int first = -1;
    for (int n = 0; n < 16 && first < 0; ++n)
        if (IsCameraInUse(n) && g_pSetupHost && g_pSetupHost->IsCameraAllowed(n))
            first = n;
    if (first >= 0) {
        m_nCamera = first;
        LatchCamera(first);
        SetPictureGeometry();
        // Must come before SelectCamera, which first applies the controls to m_nCamera. As
        // m_nCamera is already the new camera, controls still holding another camera's values
        // would otherwise be written into its record.
        ExchangeRuler(first, false);
        SelectCamera(first);
    }
    EndSettingsWait(m_preview);
    return CSetupPage::OnSetActive();
}

CSize CHeightSetup::PictureArea() const {
    return CSize(IsUnit360() ? 340 : 320, 240);
}

void CHeightSetup::SetPictureGeometry() {
    m_box.cy = 240;
    if (IsUnit360())
        m_box.cx = 340;
}

// The order matters: the controls are applied while m_nCamera still names the old camera, and only
// then is the new record shown. Changing m_nCamera first would store the old camera's edits under
// the new one.
void CHeightSetup::SelectCamera(int camera) {
    if (!IsCameraInUse(camera))
        return;
    ExchangeRuler(m_nCamera, true);
    m_nCamera = camera;
    LatchCamera(camera);
    ExchangeRuler(camera, false);
    TakeStill(camera);
}

void CHeightSetup::TakeStill(int camera) {
    m_preview.SelectCamera(camera);
    if (CServiceManager* session = Site().session)
        LoadStill(m_preview, session, camera);
    // Without a picture m_box keeps its former size, so the ruler can still be drawn and clamped.
    if (m_preview.GetCurrent()) {
        // A picture larger than the page's picture area (a CIF still is 352 x 288) is shown cut to
        // the area, and the ruler stays where the picture shows.
        const SIZE preview = m_preview.GetPreviewSize();
        const CSize area = PictureArea();
        // On the 360 unit 20 is taken off the width first: a still of 360 x 240 gives 340 x 240.
        // On other units a still of 352 x 288 gives 320 x 240.
        m_box = CSize(std::min<LONG>(preview.cx - (IsUnit360() ? 20 : 0), area.cx),
                      std::min<LONG>(preview.cy, area.cy));
    }
    Invalidate();
}

void CHeightSetup::OnCurrentScreen() {
    if (m_nCamera >= 0)
        TakeStill(m_nCamera);
    Invalidate();
}

// Takes the three texts and the live mode check only. The colour and unit radios have no member
// here, so ExchangeRuler reads them straight from the controls.
void CHeightSetup::ReadMembers() {
    GetDlgItemText(IDC_START, m_strStart);
    GetDlgItemText(IDC_END, m_strEnd);
    GetDlgItemText(IDC_DIVISION, m_strDivision);
    m_nDrawLive = IsDlgButtonChecked(IDC_DRAW_LIVE) == BST_CHECKED ? 1 : 0;
}

void CHeightSetup::ShowMembers() {
    // Setting a text raises EN_CHANGE. Without the flag, setting the start box would make
    // OnNumberChange read all three boxes back, and the old texts still in the end and division
    // boxes would overwrite the members about to be shown.
    m_bValidating = true;
    SetDlgItemText(IDC_START, m_strStart);
    SetDlgItemText(IDC_END, m_strEnd);
    SetDlgItemText(IDC_DIVISION, m_strDivision);
    m_bValidating = false;
    CheckDlgButton(IDC_DRAW_LIVE, m_nDrawLive ? BST_CHECKED : BST_UNCHECKED);
}

// A successful write makes the file this page's own, which is what allows OnSend to upload it.
void CHeightSetup::SaveRulers() {
    if (m_strFilePath.empty())
        return;
    if (m_rulers.Save(LocalFilePath(m_strFilePath)))
        m_bFileOwned = true;
}

// With apply true, values go from the controls and the tracker to the record and to the file; with
// false, from the record to the controls and the tracker. Both ways end in ShowRecorded, so the
// next apply compares against what is on the page now.
void CHeightSetup::ExchangeRuler(int camera, bool apply) {
    if (!IsCameraInUse(camera))
        return;
    tagRULER_SETUP& record = m_rulers[camera];
    const bool unit360 = IsUnit360();
    if (apply) {
        ReadMembers();
        // Each value is stored only if it differs from the one last shown. A record can hold
        // something the page shows differently, and this keeps it: a unit of 7 is shown as feet,
        // so both sides compare as 0 and the record keeps its 7 until the user picks another unit.
        if (const int colour = IsDlgButtonChecked(IDC_WHITE) == BST_CHECKED; colour != m_shown.colour)
            record.colour = colour;
        if (const int unit = CheckedUnit(); unit != m_shown.unit && unit >= 0)
            record.unit = unit;
        if (m_nDrawLive != m_shown.drawLive)
            record.drawLive = m_nDrawLive;
        if (m_strStart != m_shown.start)
            record.start = analytics::ReadNumber(m_strStart);
        if (m_strEnd != m_shown.end)
            record.end = analytics::ReadNumber(m_strEnd);
        // The division always becomes a whole share of the ruler's length.
        const int count =
            analytics::RulerDivisions(record.start, record.end, analytics::ReadNumber(m_strDivision));
        // Start and end must be in the record by now, because the count, the text and the stored
        // division are all worked out from them. The text in the box may therefore change to fit,
        // and ShowMembers below puts the new one on the page.
        m_pTool->SetDivisions(count);
        m_strDivision = analytics::DivisionText(record.start, record.end, count);
        record.division = analytics::ReadNumber(m_strDivision);
        CPoint first, second;
        m_pTool->GetPoints(first, second);
        // Points that were not moved are left alone, including stored ones that lay outside the
        // range and were never given to the tracker. Moved points are cut in window coordinates
        // first and then made relative to the picture's corner: an x of 335 on an ordinary unit is
        // cut to 329 before the origin is taken off.
        if (first != m_shown.first || second != m_shown.second) {
            const int right = unit360 ? kApplyRight360 : kApplyRight;
            record.x1 = std::min<int>(first.x, right) - m_ptOrigin.x;
            record.y1 = std::min<int>(first.y, kApplyBottom) - m_ptOrigin.y;
            record.x2 = std::min<int>(second.x, right) - m_ptOrigin.x;
            record.y2 = std::min<int>(second.y, kApplyBottom) - m_ptOrigin.y;
        }
        // Runs on each apply, even when nothing changed, so the local file is up to date before
        // OnSend uploads it.
        SaveRulers();
        ShowMembers();
        ShowRecorded();
        return;
    }
    CheckDlgButton(IDC_WHITE, record.colour == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_BLACK, record.colour == 1 ? BST_UNCHECKED : BST_CHECKED);
    for (int id : kUnitIds)
        CheckDlgButton(id, BST_UNCHECKED);
    // Drops the previous camera's line first. If the stored points fail the range test below, the
    // tracker stays without points instead of showing another camera's ruler.
    m_pTool->ClearPoints();
    // A unit outside 1 to 4 is shown as feet, index 0, which also keeps the index inside kUnitIds.
    const int unit = record.unit >= 1 && record.unit <= 4 ? record.unit : 0;
    CheckDlgButton(kUnitIds[unit], BST_CHECKED);
    m_nDrawLive = record.drawLive;
    m_strStart = analytics::ValueText(record.start);
    m_strEnd = analytics::ValueText(record.end);
    m_strDivision = analytics::ValueText(record.division);
    std::string caption = LoadResString(IDS_CAMERA);
    if (caption.empty())
        caption = "Camera";
    SetDlgItemText(IDC_CAMERA_GROUP, caption + " " + std::to_string(camera + 1));
    const CPoint first(record.x1 + m_ptOrigin.x, record.y1 + m_ptOrigin.y);
    const CPoint second(record.x2 + m_ptOrigin.x, record.y2 + m_ptOrigin.y);
    const int right = unit360 ? kShowRight360 : kShowRight;
    if (first.x >= m_ptOrigin.x && first.x <= right && second.y >= m_ptOrigin.y && second.y <= kShowBottom)
        m_pTool->SetPoints(first, second);
    m_pTool->SetDivisions(analytics::RulerDivisions(record.start, record.end, record.division));
    ShowMembers();
    ShowRecorded();
    Invalidate();
}

// The index is the record's unit value, so centimeters give 3. When no radio is checked the result
// is -1, which ExchangeRuler does not store.
int CHeightSetup::CheckedUnit() {
    for (int u = 0; u < 5; ++u)
        if (IsDlgButtonChecked(kUnitIds[u]) == BST_CHECKED)
            return u;
    return -1;
}

// Reads the radios, the check box and the tracker back instead of copying the record, since the
// page may show a corrected unit or no line at all. Copying the record would make such differences
// look like edits by the user.
void CHeightSetup::ShowRecorded() {
    m_shown.colour = IsDlgButtonChecked(IDC_WHITE) == BST_CHECKED;
    m_shown.unit = CheckedUnit();
    m_shown.drawLive = IsDlgButtonChecked(IDC_DRAW_LIVE) == BST_CHECKED ? 1 : 0;
    m_shown.start = m_strStart;
    m_shown.end = m_strEnd;
    m_pTool->GetPoints(m_shown.first, m_shown.second);
}

void CHeightSetup::OnNumberChange(int id) {
    if (m_bValidating)
        return;
    // The members still hold the last accepted texts, as they are refreshed only after a valid
    // change. That makes them the text to go back to when the new one is refused.
    const std::string before = id == IDC_START ? m_strStart : id == IDC_END ? m_strEnd : m_strDivision;
    std::string text;
    GetDlgItemText(id, text);
    if (analytics::ValidateNumber(text, id != IDC_DIVISION)) {
        ReadMembers();
        return;
    }
    // Putting the old text back raises EN_CHANGE again, and the flag stops the handler from
    // calling itself.
    m_bValidating = true;
    SetDlgItemText(id, before);
    m_bValidating = false;
}

void CHeightSetup::OnClear() {
    if (m_nCamera < 0)
        return;
    m_rulers.ResetRecord(m_nCamera);
    // Showing the reset record brings m_shown in line with it, so the apply below does not take
    // the old control values for edits. That apply then picks up the cleared points, refits the
    // division and saves.
    ExchangeRuler(m_nCamera, false);
    m_pTool->ClearPoints();
    ExchangeRuler(m_nCamera, true);
    const CRect box(8, 8, m_ptOrigin.x + m_box.cx + 2, m_ptOrigin.y + m_box.cy + 2);
    InvalidateRect(&box);
}

void CHeightSetup::OnSend() {
    if (RefuseEmergencySend())
        return;
    // Must come before the ownership test: the apply brings in pending edits and saves them, and
    // that save can itself make the file the page's own.
    ExchangeRuler(m_nCamera, true);
    // Only a file this page fetched or wrote goes up: a stale ruler.dat of an earlier visit, or of
    // a site this page never reached, stays where it is.
    if (m_bFileOwned)
        UploadFile(kRulerFile);
    Invalidate();
}

void CHeightSetup::InvalidateBox(int grow) {
    const CRect box(m_ptOrigin.x - grow, m_ptOrigin.y - grow, m_ptOrigin.x + m_box.cx + grow,
                    m_ptOrigin.y + m_box.cy + grow);
    InvalidateRect(&box);
}

// Moves each end into the box separately, so a line that sticks out changes its slope or length
// instead of being shifted as a whole. The edges count as inside.
void CHeightSetup::ClampRuler(CPoint origin, CSize size) {
    if (m_pTool->IsTooShort())
        return;
    CPoint first, second;
    m_pTool->GetPoints(first, second);
    for (CPoint* p : {&first, &second}) {
        // The inner maximum keeps the upper limit from falling below the lower one, which
        // std::clamp does not allow. A width of -20 would pin both ends to the origin's x.
        p->x = std::clamp<int>(p->x, origin.x, std::max<int>(origin.x, origin.x + size.cx));
        p->y = std::clamp<int>(p->y, origin.y, std::max<int>(origin.y, origin.y + size.cy));
    }
    m_pTool->SetPoints(first, second);
    Invalidate();
}

// Remembers whether the cursor is over the ruler, so that the next press moves the existing line
// instead of starting a new one.
BOOL CHeightSetup::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
    if (m_pTool->SetCursor(this, hitTest)) {
        m_bGrab = true;
        return TRUE;
    }
    m_bGrab = false;
    return CSetupPage::OnSetCursor(wnd, hitTest, message);
}

// A press on the ruler goes to the tracker at once. A press elsewhere in the picture only notes
// the point and sets m_bDrawing, leaving the new line to OnMouseMove.
void CHeightSetup::OnLButtonDown(UINT flags, CPoint point) {
    if (point.x < m_ptOrigin.x || point.y < m_ptOrigin.y || point.x > m_ptOrigin.x + m_box.cx ||
        point.y > m_ptOrigin.y + m_box.cy)
        return;
    m_ptDown = point;
    m_bDrawing = true;
    // The cursor handling marks a press over the ruler; the hit test answers the same for a press
    // that came without a cursor update.
    if (m_bGrab ||
        (!m_pTool->IsTooShort() && m_pTool->HitTest(point.x, point.y) != CRulerLineTracker::kHitNothing)) {
        m_bDrawing = false;
        if (m_pTool->Track(this, point.x, point.y)) {
            ClampRuler(m_ptOrigin, m_box);
            InvalidateBox(4);
        }
    }
    m_bGrab = false;
    CSetupPage::OnLButtonDown(flags, point);
}

// Starts a new ruler on the first move after a press beside the ruler. It does so only while the
// tracker has no usable line, so an existing ruler must be cleared before another can be drawn.
void CHeightSetup::OnMouseMove(UINT flags, CPoint point) {
    if (m_bDrawing && !m_bGrab) {
        m_bDrawing = false;
        if (m_pTool->IsTooShort()) {
            // The tracker gets a small line to pull at its second end: a press at 50, 60 starts
            // with 50, 60 to 58, 68.
            const CPoint second(m_ptDown.x + kRulerMinSize, m_ptDown.y + kRulerMinSize);
            m_pTool->SetPoints(m_ptDown, second);
            if (m_pTool->Track(this, second.x, second.y)) {
                ClampRuler(m_ptOrigin, m_box);
                InvalidateBox(4);
            }
            CPoint a, b;
            m_pTool->GetPoints(a, b);
            // Both distances must be short for the line to be dropped. From 50, 60 to 55, 63 it
            // goes, while 50, 60 to 90, 62 stays, so flat and upright rulers are possible.
            if (std::abs(b.x - a.x) < kRulerMinSize && std::abs(b.y - a.y) < kRulerMinSize)
                m_pTool->ClearPoints();
            if (!m_pTool->IsTooShort())
                ShowMembers();
        }
    }
    CSetupPage::OnMouseMove(flags, point);
}

void CHeightSetup::OnLButtonUp(UINT flags, CPoint point) {
    if (GetCapture() == this) {
        m_bDrawing = false;
        m_bGrab = false;
        Invalidate();
    }
    Invalidate();
    CSetupPage::OnLButtonUp(flags, point);
}

void CHeightSetup::OnPaint() {
    CPaintDC dc(this);
    if (m_nCamera >= 0)
        PaintStillPreview(&dc, m_preview, m_ptOrigin, IsUnit360(), PictureArea());
    // Drawn after the still so that the line lies on top of the picture.
    if (!m_pTool->IsTooShort())
        m_pTool->Draw(&dc);
}

// Timer 1 fires once for each time it is set: it repaints the picture and stops itself. Other
// timers go to the base class.
void CHeightSetup::OnTimer(UINT_PTR id) {
    if (id == 1) {
        const CRect box(m_ptOrigin, IsUnit360() ? CSize(360, 240) : CSize(320, 240));
        InvalidateRect(&box);
        KillTimer(1);
        return;
    }
    CSetupPage::OnTimer(id);
}
